#include "bitmap/handle/Adjustments.h"
#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/SampleRegions.h"
#include "bitmap/keying/PrimatteLoader.h"

#include <algorithm>

namespace qel {
namespace {

/// A pixel takes 16 bytes in the engine's two buffers, and a 32-bit host has little room in one piece.
constexpr int kBandPixels = 2 * 1024 * 1024;
/// The margins are keyed twice, so a band is at least this many of them high.
constexpr int kLeastMarginsPerBand = 4;

/// Beyond the image's first and last row those rows repeat, which is what the engine assumes at its edges.
void ReadBand(const kit::Bitmap& image, int firstRow, int rows, Pixels16& pixels)
{
    const int width = image.Width();
    pixels.resize(static_cast<std::size_t>(width) * rows);
    for (int row = 0; row < rows; ++row) {
        const int y = std::clamp(firstRow + row, 0, image.Height() - 1);
        WidenRow(image.Row(y).data(), &pixels[row * width], width);
    }
}

/// Lets the sample regions overrule the engine.
void ApplyRegions(const CQelSampleRegions& regions, kit::Bitmap& mask)
{
    CQelBitmapHandle regionMask;
    regionMask.CreateRegionMask(regions, {mask.Width(), mask.Height()});
    regionMask.GreyScale();
    for (int y = 0; y < mask.Height(); ++y) {
        const auto levels = regionMask.GetBitmap().Row(y);
        const auto row = mask.Row(y);
        for (int x = 0; x < mask.Width(); ++x) {
            if (levels[x] > CQelBitmapHandle::kUndecidedLevel)
                row[x] = CQelBitmapHandle::kKeptLevel;
            else if (levels[x] < CQelBitmapHandle::kUndecidedLevel)
                row[x] = CQelBitmapHandle::kRemovedLevel;
        }
    }
}

} // namespace

void CQelBitmapHandle::BuildPrimatteMask(CQelBitmapHandle& image, const CQelBitmapAdjustments& adjustments,
                                         const CQelSampleRegions& regions)
{
    kit::Bitmap converted;
    const Picture picture = WorkingImage(image, converted);
    const kit::Bitmap& working = *picture;
    const int width = working.Width();
    const int height = working.Height();

    // A mask is built only while there is none, so one left by a failure would pass for a finished one.
    // Both ways of keying write every byte, so a reused block is not cleared first.
    CQelBitmapHandle built;
    kit::Bitmap allocated;
    built.Check(allocated.Allocate(width, height, kit::kGreyDepth, kit::RowOrder::BottomUp, {},
                                   kit::PixelMemory::Contents::Any));
    built.Adopt(std::move(allocated));
    kit::Bitmap& mask = built.GetBitmap();

    const PrimatteEngine engine = RequirePrimatteEngine(adjustments.settings);
    if (KeyMaskAtOnce(*engine, working, mask)) {
        if (!regions.IsEmpty())
            ApplyRegions(regions, mask);
        *this = std::move(built);
        return;
    }
    // An engine that cannot key 8-bit pictures, or that ran out of memory, keys bands of 16-bit pixels.
    const int margin = GetKeyingMargin(*engine);
    const int bandRows = std::max({kBandPixels / width, kLeastMarginsPerBand * margin, 1});
    Pixels16 pixels;
    Pixels16 matte;
    for (int top = 0, rows = 0; top < height; top += rows) {
        rows = std::min(bandRows, height - top);
        ReadBand(working, top - margin, rows + 2 * margin, pixels);
        matte.resize(pixels.size());
        engine.Get()->Process(width, rows + 2 * margin, pixels.data(), matte.data(), nullptr, nullptr,
                              nullptr, nullptr);
        for (int row = 0; row < rows; ++row)
            MatteToMask(&matte[(margin + row) * width], mask.Row(top + row).data(), width);
    }
    if (!regions.IsEmpty())
        ApplyRegions(regions, mask);
    *this = std::move(built);
}

} // namespace qel
