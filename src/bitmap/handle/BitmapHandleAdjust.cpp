#include "bitmap/handle/Adjustments.h"
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/pixels/Toning.h"
#include "framework/Numbers.h"

#include <numeric>

namespace qel {

namespace {

int KitChange(float amount)
{
    return Truncate(double{amount} * kit::kFullChange);
}

} // namespace

void CQelBitmapHandle::BrightnessContrast(float brightness, float contrast)
{
    const auto change = [&](kit::Bitmap& bitmap) {
        Check(kit::ChangeBrightness(bitmap, KitChange(brightness)));
        Check(kit::ChangeContrast(bitmap, KitChange(contrast)));
    };
    if (GetBitmap().BitsPerPixel() != kTrueColorBits)
        return change(m_bitmap);

    // Both changes treat every byte alike, so what they make of a ramp is a table that does both in one pass.
    kit::Bitmap ramp;
    Check(ramp.Create(CQelToneTable::kLevels, 1, kit::kGreyDepth));
    std::iota(ramp.Pixels().begin(), ramp.Pixels().end(), 0);
    change(ramp);
    const CQelToneTable table(ramp.Pixels().first<CQelToneTable::kLevels>());
    if (!table.IsIdentity())
        ApplyLUT(table, table, table);
}

void CQelBitmapHandle::Saturation(float saturation)
{
    Check(kit::ChangeSaturation(GetBitmap(), KitChange(saturation)));
}

void CQelBitmapHandle::MonoTone(const CQelMonoToneParameters& parameters)
{
    GreyScale();
    kit::Bitmap& bitmap = GetTrueColor();
    const MonoToning toning(parameters);
    for (int row = 0; row < bitmap.Height(); ++row) {
        CheckNotCancelled();
        toning.Apply(TrueColorRow(bitmap, bitmap.StoredRowNumber(row)));
    }
}

void CQelBitmapHandle::Balance(const CQelBalanceParameters& parameters)
{
    kit::Bitmap& bitmap = GetTrueColor();
    const ColorBalance balance(parameters);
    for (int row = 0; row < bitmap.Height(); ++row)
        balance.Apply(TrueColorRow(bitmap, bitmap.StoredRowNumber(row)));
}

void CQelBitmapHandle::ApplyLUT(const CQelToneTable& red, const CQelToneTable& green,
                                const CQelToneTable& blue, const CQelToneTable* all)
{
    if (all)
        return ApplyLUT(red * *all, green * *all, blue * *all);
    kit::Bitmap& bitmap = GetTrueColor();
    for (int row = 0; row < bitmap.Height(); ++row)
        LookUpRow(TrueColorRow(bitmap, bitmap.StoredRowNumber(row)), red, green, blue);
}

void CQelBitmapHandle::ApplyAdjustments(const CQelBitmapAdjustments& adjustments)
{
    if (adjustments.tablesPresent)
        ApplyLUT(adjustments.red, adjustments.green, adjustments.blue, &adjustments.all);
    if (adjustments.HasBrightnessOrContrast())
        BrightnessContrast(adjustments.brightness, adjustments.contrast);
    if (adjustments.HasSaturation())
        Saturation(adjustments.saturation);
}

} // namespace qel
