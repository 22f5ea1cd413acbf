/*
 * Changes an image's colours in place, through the kit or by rewriting its 24-bit rows; either way
 * a pending source is decoded first. `ApplyLUT` does the table work, and `BrightnessContrast`
 * reduces itself to one table for a 24-bit image. `ApplyAdjustments` runs stored changes in a
 * fixed order, each step working on the pixels that the one before it left.
 */
#include "bitmap/handle/Adjustments.h"
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/pixels/LookUp.h"
#include "bitmap/handle/pixels/Toning.h"
#include "bitmap/handle/pixels/UnsharpMask.h"
#include "framework/Numbers.h"

#include <numeric>

namespace qel {

namespace {

int KitChange(float amount)
{
    return Truncate(double{amount} * kit::kFullChange);
}

/// Visits the rows of a 24-bit bitmap in the order in which they lie in memory.
template <class Visit>
void ForEachRow(kit::Bitmap& bitmap, Visit visit)
{
    for (int row = 0; row < bitmap.Height(); ++row)
        visit(TrueColorRow(bitmap, bitmap.StoredRowNumber(row)));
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
    // The ramp holds each level once, in order. If both changes turn its byte 100 into 130, entry
    // 100 of the table is 130, and so every channel byte of 100 in the image becomes 130.
    Check(ramp.Create(CQelToneTable::kLevels, 1, kit::kGreyDepth));
    std::iota(ramp.Pixels().begin(), ramp.Pixels().end(), 0);
    change(ramp);
    const CQelToneTable table(ramp.Pixels().first<CQelToneTable::kLevels>());
    // A table that changes nothing spares the pass over the image.
    if (!table.IsIdentity())
        ApplyLUT(table, table, table);
}

void CQelBitmapHandle::Saturation(float saturation)
{
    Check(kit::ChangeSaturation(GetBitmap(), KitChange(saturation)));
}

void CQelBitmapHandle::MonoTone(const CQelMonoToneParameters& parameters)
{
    // Grey comes first, so that the toning starts from equal channels; `GetTrueColor` then
    // provides the three bytes per pixel that the rows need.
    GreyScale();
    const MonoToning toning(parameters);
    ForEachRow(GetTrueColor(), [&](std::span<BYTE> row) {
        CheckNotCancelled();
        toning.Apply(row);
    });
}

void CQelBitmapHandle::Balance(const CQelBalanceParameters& parameters)
{
    const ColorBalance balance(parameters);
    ForEachRow(GetTrueColor(), [&](std::span<BYTE> row) { balance.Apply(row); });
}

void CQelBitmapHandle::ApplyLUT(const CQelToneTable& red, const CQelToneTable& green,
                                const CQelToneTable& blue, const CQelToneTable* all)
{
    // Folding `all` into each table keeps it to one pass: where red maps 10 to 20 and `all` maps
    // 20 to 50, the product maps 10 to 50. The inner call passes no `all`, so this recurses once.
    if (all)
        return ApplyLUT(red * *all, green * *all, blue * *all);
    ForEachRow(GetTrueColor(), [&](std::span<BYTE> row) { LookUpRow(row, red, green, blue); });
}

void CQelBitmapHandle::UnsharpMask(int size, int amount)
{
    Sharpen(GetTrueColor(), size, amount);
}

void CQelBitmapHandle::ApplyAdjustments(const CQelBitmapAdjustments& adjustments)
{
    // Neutral settings reach none of the three calls, so a pending source then stays pending.
    if (const CQelToneTables* tables = adjustments.tables.get())
        ApplyLUT(tables->red, tables->green, tables->blue, &tables->all);
    if (adjustments.HasBrightnessOrContrast())
        BrightnessContrast(adjustments.brightness, adjustments.contrast);
    if (adjustments.HasSaturation())
        Saturation(adjustments.saturation);
}

} // namespace qel
