#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/pixels/UnsharpMask.h"
#include "framework/Numbers.h"

#include <cmath>

namespace qel {

namespace {

constexpr std::uint32_t kMarkAtRandom = 0x100;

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
        return Truncate(index * third + draw * (1.0f / kLargestDraw) * (third - height));
    };
    return {{{top(0), height, {1.4f, 0.9f, 0.9f, 1, 0}},
             {top(1), height, {0.9f, 1.4f, 0.9f, 1, 0}},
             {top(2), height, {0.9f, 0.9f, 1.4f, 1, 0}}}};
}

} // namespace

void CQelBitmapHandle::Rotate(float turns, bool growCanvas, COLORREF fill)
{
    // The kit turns the other way round.
    const double reversed = kit::kFullTurn - std::trunc(double{turns} * kit::kFullTurn);
    const int angle = Truncate(std::fmod(reversed, kit::kFullTurn));
    const bool grow = growCanvas || angle % kit::kQuarterTurn == 0;
    Check(RotateKit(GetBitmap(), m_bitmap, {.angle = angle, .grow = grow, .resample = true, .fill = fill}));
}

void CQelBitmapHandle::Invert()
{
    Check(kit::Invert(GetBitmap()));
}

void CQelBitmapHandle::GreyScale()
{
    Check(kit::GreyScale(GetBitmap()));
}

void CQelBitmapHandle::FlipVertical()
{
    Check(kit::FlipVertical(GetBitmap()));
}

void CQelBitmapHandle::FlipHorizontal()
{
    Check(kit::FlipHorizontal(GetBitmap()));
}

void CQelBitmapHandle::Mark(std::uint32_t flags)
{
    const SIZE size = GetSize();
    CQelBitmapHandle strip;
    for (const MarkBand& band : flags& kMarkAtRandom ? TintedBands(size.cy) : BrightBands(size.cy)) {
        strip.CropFrom(*this, 0, band.top, size.cx, band.height);
        strip.Balance(band.balance);
        Paste(strip, 0, band.top, size.cx, band.height);
    }
}

void CQelBitmapHandle::UnsharpMask(int size, int amount)
{
    Sharpen(GetTrueColor(), size, amount);
}

} // namespace qel
