/*
 * Edits the geometry and the tones of the picture, either at once or by recording a task. A
 * recorded task changes the draft right away and leaves the final image for later. Under a keyed
 * Primatte mask the tone methods touch no pixels: they store their values in the mask adjustments,
 * which painting and saving take up. Rotations also carry along the remembered sizes and the
 * sample regions of the mask.
 */
#include "bitmap/Bitmap.h"

#include "bitmap/object/BitmapData.h"
#include "bitmap/tasks/Tasks.h"
#include "foundation/ComClass.h"
#include "foundation/Geometry.h"
#include "framework/SafeArray.h"

#include <cmath>

namespace qel {

namespace {

constexpr std::size_t kChannels = 3;

// True for an odd number of quarter turns in either direction: three quarter turns leave one after
// the half turn is taken off, and two leave none.
bool SwapsSides(float turns)
{
    return std::fmod(std::fabs(turns), kHalfTurn) == kQuarterTurn;
}

void RotateAtOnce(MaskedImage& target, const MaskParameters& mask, float turns, bool grow, COLORREF fill)
{
    if (!target.image.IsValid())
        return;
    target.image.Rotate(turns, grow, fill);
    // A keyed mask is made afresh when it is next needed.
    if (mask.enabled && mask.type == QelMaskPrimatte)
        target.mask.Reset();
    else if (target.mask.IsValid())
        target.mask.Rotate(turns, grow, kRotationFill);
}

// The pointer must lead to at least kLevels bytes, since nothing here can check it.
CQelToneTable TableAt(const BYTE* levels)
{
    return CQelToneTable(std::span<const BYTE, CQelToneTable::kLevels>(levels, CQelToneTable::kLevels));
}

// Builds a new table object and leaves the old one untouched, because another copy of the
// adjustments may still share it.
void Compose(CQelBitmapAdjustments& adjustments, const LookupTables& tables)
{
    // Tables that are not present are identities.
    auto composed =
        std::make_shared<CQelToneTables>(adjustments.tables ? *adjustments.tables : CQelToneTables());
    composed->red *= tables.red;
    composed->green *= tables.green;
    composed->blue *= tables.blue;
    if (tables.all)
        composed->all *= *tables.all;
    adjustments.tables = std::move(composed);
}

SAFEARRAY& TwoDimensionalArray(const VARIANT& value)
{
    if (!V_ISARRAY(&value))
        throw CQelOleException(DISP_E_BADVARTYPE);
    SAFEARRAY* array = ArrayOf(value);
    if (SafeArrayGetDim(&Out(array)) != 2)
        throw CQelOleException(E_INVALIDARG);
    return *array;
}

struct Bounds
{
    Bounds(SAFEARRAY& array, UINT dimension)
    {
        DescribeFailure(SafeArrayGetLBound(&array, dimension, &lower));
        DescribeFailure(SafeArrayGetUBound(&array, dimension, &upper));
    }

    // Counted in 64 bits, as the full range of LONG would overflow 32. Bounds of 0 and 255 give
    // 256, and an empty dimension gives 0.
    std::int64_t Count() const { return std::int64_t{upper} - lower + 1; }

    LONG lower = 0;
    LONG upper = 0;
};

// One table each for red, green and blue, with or without one more for all channels.
bool IsTableCount(std::int64_t count)
{
    return count == kChannels || count == kChannels + 1;
}

} // namespace

void CQelBitmap::RecordTask(SharedTask task)
{
    Edit()->Record(std::move(task));
}

void CQelBitmap::Mark(std::uint32_t flags)
{
    // The draft never shows the mark.
    Edit()->AddTask(std::make_shared<CQelBitmapMarkTask>(flags));
}

void CQelBitmap::Rotate(float turns)
{
    if (turns == 0)
        return;
    const Access data = Edit();
    auto task = std::make_shared<CQelBitmapRotateTask>(turns);
    if (data->GetDraft().IsValid())
        task->Apply(data->Draft(), *data);
    // Sizes are remembered as they will be after the waiting tasks, so they turn now, although the
    // final image turns later.
    if (SwapsSides(turns)) {
        for (SIZE* size : {&data->rememberedDraftSize, &data->rememberedFinalSize})
            std::swap(size->cx, size->cy);
    }
    data->mask.samples.AddRotation(turns);
    data->AddTask(std::move(task));
}

void CQelBitmap::RotateNow(float turns, bool grow, COLORREF fill)
{
    if (turns == 0)
        return;
    const Access data = Edit();
    // Runs the waiting tasks first, so that earlier edits are not applied after this rotation.
    MaskedImage& full = data->Final();
    MaskedImage& draft = data->Draft();
    RotateAtOnce(draft, data->mask, turns, grow, fill);
    RotateAtOnce(full, data->mask, turns, grow, fill);
    // Each size falls back to the other image when its own is absent.
    data->rememberedDraftSize = (draft.image.IsValid() ? draft : full).image.GetSize();
    data->rememberedFinalSize = (full.image.IsValid() ? full : draft).image.GetSize();
    data->mask.samples.AddRotation(turns);
}

void CQelBitmap::BrightnessContrast(float brightness, float contrast)
{
    const Access data = Edit();
    // Values in the adjustments replace the previous ones, whereas recorded edits add up: two
    // calls with the same brightness leave it set once here, but change the pixels twice below.
    if (data->mask.type == QelMaskPrimatte) {
        data->mask.adjustments.brightness = brightness;
        data->mask.adjustments.contrast = contrast;
    } else {
        using Task = EditOf<&CQelBitmapHandle::BrightnessContrast>;
        data->Record(std::make_shared<Task>(Task::Values(brightness, contrast)));
    }
}

void CQelBitmap::Saturation(float saturation)
{
    const Access data = Edit();
    if (data->mask.type == QelMaskPrimatte)
        data->mask.adjustments.saturation = saturation;
    else
        data->Record(std::make_shared<EditOf<&CQelBitmapHandle::Saturation>>(saturation));
}

void CQelBitmap::ApplyLUT(std::int64_t entries, std::span<const BYTE* const> tables)
{
    if (entries != CQelToneTable::kLevels || !IsTableCount(tables.size()))
        throw CQelOleException(E_FAIL);
    // The table for all channels comes first when there is one. Of four tables, number 0 is for
    // all and 1 to 3 are red, green and blue; of three, 0 to 2 are the colors.
    const auto channels = tables.last<kChannels>();
    LookupTables lookup{TableAt(channels[0]), TableAt(channels[1]), TableAt(channels[2])};
    if (tables.size() > kChannels)
        lookup.all = TableAt(tables.front());

    const Access data = Edit();
    if (data->mask.type == QelMaskPrimatte)
        Compose(data->mask.adjustments, lookup);
    else
        data->Record(std::make_shared<CQelBitmapApplyLUTTask>(lookup));
}

// Takes a two-dimensional array whose first dimension runs over the entries and whose second runs
// over the tables. The first dimension varies fastest in memory, so each table is one unbroken run
// of bytes and a pointer to its start is enough.
void CQelBitmap::ApplyLUT(const VARIANT& tables)
{
    SAFEARRAY& array = TwoDimensionalArray(tables);
    const Bounds tableNumbers(array, 2);
    if ((tableNumbers.lower != 0 && tableNumbers.lower != 1) || !IsTableCount(tableNumbers.Count()))
        throw CQelOleException(E_INVALIDARG);
    const Bounds entries(array, 1);
    if (entries.Count() < 1)
        throw CQelOleException(E_INVALIDARG);

    DescribeFailure(SafeArrayLock(&array));
    // The collected pointers hold only while the array is locked, so the lock lasts until the
    // other overload has copied the tables.
    const ScopeExit unlock([&] { SafeArrayUnlock(&array); });
    std::vector<const BYTE*> starts;
    for (LONG number = tableNumbers.lower; number <= tableNumbers.upper; ++number) {
        LONG index[] = {entries.lower, number};
        void* start = nullptr;
        DescribeFailure(SafeArrayPtrOfIndex(&array, index, &start));
        starts.push_back(static_cast<const BYTE*>(start));
    }

    if (IsByteType(tables.vt & VT_TYPEMASK) && SafeArrayGetElemsize(&array) == 1)
        ApplyLUT(entries.Count(), starts);
}

} // namespace qel
