#include "effects/layer/MaskBitmap.h"

#include "bitmap/handle/KitServices.h"
#include "bitmap/handle/pixels/Blend.h"
#include "bitmap/handle/pixels/ToneTable.h"
#include "effects/Rewrite.h"
#include "foundation/Geometry.h"
#include "framework/ComError.h"
#include "kit/BitmapDC.h"

#include <qel/Bitmap.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace qel {

namespace {

// A stored length can be anything. These admit a poster at 600 dpi, and keep the rest to a few seconds.
constexpr double kMostPixels = 1 << 28;
constexpr double kMostBlurredPixels = 1LL << 35;

constexpr BYTE kFull = 255;

BYTE Saturate(int sum)
{
    return static_cast<BYTE>(std::min<int>(sum, kFull));
}

/// 1 2 1 along a row, for each level but the first and the last.
void WeighAcross(const BYTE* __restrict levels, WORD* __restrict sums, int count)
{
    for (int x = 0; x < count; ++x)
        sums[x] = levels[x] + 2 * levels[x + 1] + levels[x + 2];
}

void WeighDown(const WORD* above, const WORD* here, const WORD* below, BYTE* __restrict levels, int count)
{
    for (int x = 0; x < count; ++x)
        levels[x] = static_cast<WORD>(above[x] + 2 * here[x] + below[x]) / 16;
}

void Add(const BYTE* __restrict levels, int* __restrict sums, int count)
{
    for (int x = 0; x < count; ++x)
        sums[x] += levels[x];
}

/// Writes the sums of a window, and takes the row that is about to leave it out of them.
void WriteAndLeave(int* __restrict sums, const BYTE* __restrict leaving, BYTE* __restrict levels, int count)
{
    for (int x = 0; x < count; ++x) {
        levels[x] = Saturate(sums[x]);
        sums[x] -= leaving[x];
    }
}

} // namespace

CQelMaskBitmap::CQelMaskBitmap(int width, int height)
{
    // Beyond the bound the effect is refused as too long, which draws the image without it; a lack of memory
    // within it fails the drawing.
    if (double(width) * height > kMostPixels)
        throw CQelOleException(E_INVALIDARG);
    CheckKit(m_levels.Allocate(width, height, kit::kGreyDepth));
    std::ranges::fill(m_levels.Pixels(), kFull);
}

CQelMaskBitmap::CQelMaskBitmap(const CQelMaskBitmap& other)
{
    CheckKit(m_levels.CopyFrom(other.m_levels));
}

void CQelMaskBitmap::Print(IQelBitmap& coverage, const RECT& destination)
{
    kit::BitmapDC dc;
    CheckKit(dc.Open(m_levels));
    const RECT source = {0, 0, qel::Width(destination), qel::Height(destination)};
    PassOnFailure(coverage.Print(dc, &destination, &source, SRCCOPY), coverage);
}

void CQelMaskBitmap::Invert()
{
    for (BYTE& level : m_levels.Pixels())
        level = kFull - level;
}

void CQelMaskBitmap::Spread(int n)
{
    const int reach = n / 2;
    if (reach <= 0 || std::min(Width(), Height()) <= 2 * reach)
        return;
    ConvolveColumns(reach);
    ConvolveRows(reach);
}

void CQelMaskBitmap::Shrink(int n)
{
    Invert();
    Spread(n);
    Invert();
}

void CQelMaskBitmap::Blur(int n)
{
    if (n < 3 || std::min(Width(), Height()) < 3)
        return;
    const int passes = (n - 1) / 2;
    if (double(passes) * Width() * Height() > kMostBlurredPixels)
        throw CQelOleException(E_INVALIDARG);
    for (int pass = 0; pass < passes; ++pass)
        GaussianBlur3x3();
}

void CQelMaskBitmap::FillWhere(const CQelMaskBitmap& other, BYTE level)
{
    const std::span<BYTE> levels = m_levels.Pixels();
    std::ranges::transform(levels, other.m_levels.Pixels(), levels.begin(),
                           [level](BYTE own, BYTE others) { return others == kFull ? level : own; });
}

// The kernel is 1 2 1 across times 1 2 1 down, and nothing is rounded in between.
void CQelMaskBitmap::GaussianBlur3x3()
{
    const int count = Width() - 2;
    std::vector<WORD> above(count), here(count), below(count);
    WeighAcross(Row(0).data(), here.data(), count);
    WeighAcross(Row(1).data(), below.data(), count);
    for (int y = 1; y < Height() - 1; ++y) {
        std::swap(above, here);
        std::swap(here, below);
        WeighAcross(Row(y + 1).data(), below.data(), count);
        WeighDown(above.data(), here.data(), below.data(), &Row(y)[1], count);
    }
}

void CQelMaskBitmap::ConvolveColumns(int reach)
{
    const int count = Width() - 2 * reach;
    const auto inner = [&](int y) { return &Row(y)[reach]; };
    // The rows of the window's upper half have been overwritten by the time they leave it.
    std::vector<BYTE> ring((reach + 1) * count);
    const auto kept = [&](int y) { return &ring[y % (reach + 1) * count]; };

    std::vector<int> sums(count);
    for (int y = 0; y < 2 * reach; ++y)
        Add(inner(y), sums.data(), count);
    for (int y = 0; y < reach; ++y)
        std::copy_n(inner(y), count, kept(y));
    for (int y = reach; y < Height() - reach; ++y) {
        Add(inner(y + reach), sums.data(), count);
        std::copy_n(inner(y), count, kept(y));
        WriteAndLeave(sums.data(), kept(y - reach), inner(y), count);
    }
}

void CQelMaskBitmap::ConvolveRows(int reach)
{
    // The sum of the levels to the left of each column.
    std::vector<int> before(Width() + 1);
    for (int y = reach; y < Height() - reach; ++y) {
        const std::span<BYTE> row = Row(y);
        std::inclusive_scan(row.begin(), row.end(), before.begin() + 1, std::plus(), 0);
        std::transform(before.begin() + 2 * reach + 1, before.end(), before.begin(), row.begin() + reach,
                       [](int last, int first) { return Saturate(last - first); });
    }
}

void BlendColorThroughMask(HDC target, POINT corner, const CQelMaskBitmap& mask, COLORREF color,
                           float opacity)
{
    // `Blend` weighs the background, so this is what each level leaves of it.
    CQelToneTable remainder;
    for (BYTE& level : remainder.Levels())
        level = kFull - Truncate<BYTE>(level * std::clamp<double>(opacity, 0, 1));

    const RECT area =
        VisiblePart(target, {corner.x, corner.y, corner.x + mask.Width(), corner.y + mask.Height()});
    const std::vector<RGBTRIPLE> paint(Width(area), {GetBValue(color), GetGValue(color), GetRValue(color)});
    std::vector<BYTE> weights(paint.size());
    RewriteRows(target, area, [&](std::span<BYTE> pixels, LONG y) {
        std::ranges::transform(mask.Row(y - corner.y).subspan(area.left - corner.x, weights.size()),
                               weights.begin(), [&](BYTE level) { return remainder[level]; });
        BlendRowByPixel(pixels, reinterpret_cast<const BYTE*>(paint.data()), weights.data());
    });
}

} // namespace qel
