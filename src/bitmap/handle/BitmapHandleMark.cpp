/*
 * Marks an image with three horizontal bands across its full width, either brightened at fixed
 * heights or tinted at varying ones. Each band is cropped into a strip, balanced there and pasted
 * back over its own place.
 */
#include "bitmap/handle/BitmapHandle.h"
#include "framework/Numbers.h"

#include <qel/Bitmap.h>

namespace qel {

namespace {

struct MarkBand
{
    int top;
    int height;
    CQelBalanceParameters balance;
};

using MarkBands = std::array<MarkBand, 3>;

MarkBands BrightBands(int imageHeight)
{
    constexpr CQelBalanceParameters kBrighter{1, 1, 1, 2, 0};
    const int height = Truncate(imageHeight * 0.05);
    const auto around = [height, kBrighter](int centre) {
        return MarkBand{centre - height / 2, height, kBrighter};
    };
    // At 1000 rows each band is 50 high, with tops at 308, 475 and 641.
    return {around(imageHeight / 3), around(imageHeight / 2), around(Truncate(2.0 * imageHeight / 3))};
}

/// A red, a green and a blue band, each somewhere in its own third of the image.
MarkBands TintedBands(int imageHeight)
{
    const int height = imageHeight / 8;
    const int third = imageHeight / 3;
    // A generator of our own leaves the host's sequence of `rand` alone.
    auto top = [&, state = GetTickCount()](int index) mutable {
        constexpr int kLargestDraw = 32767;
        state = state * 1103515245 + 12345;
        const double draw = state >> 16 & kLargestDraw;
        // At 800 rows a band is 100 high and a third is 266, so the green top falls between 266
        // and 432 and the band ends within its third.
        return Truncate(index * third + draw * (1.0f / kLargestDraw) * (third - height));
    };
    return {{{top(0), height, {1.4f, 0.9f, 0.9f, 1, 0}},
             {top(1), height, {0.9f, 1.4f, 0.9f, 1, 0}},
             {top(2), height, {0.9f, 0.9f, 1.4f, 1, 0}}}};
}

} // namespace

void CQelBitmapHandle::Mark(std::uint32_t flags)
{
    const SIZE size = GetSize();
    const MarkBands bands = (flags & QelMarkTinted) != 0 ? TintedBands(size.cy) : BrightBands(size.cy);
    CQelBitmapHandle strip;
    for (const MarkBand& band : bands) {
        strip.CropFrom(*this, 0, band.top, size.cx, band.height);
        // The balance must keep the strip's size and depth, or Paste refuses it.
        strip.Balance(band.balance);
        Paste(strip, 0, band.top, size.cx, band.height);
    }
}

} // namespace qel
