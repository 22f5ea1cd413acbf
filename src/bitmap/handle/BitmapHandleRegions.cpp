#include "bitmap/handle/BitmapHandle.h"
#include "bitmap/handle/PaintArea.h"
#include "bitmap/handle/SampleRegions.h"
#include "framework/Numbers.h"
#include "kit/BitmapDC.h"

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

constexpr BYTE kUndecided = CQelBitmapHandle::kUndecidedLevel;
constexpr COLORREF kUndecidedColor = RGB(kUndecided, kUndecided, kUndecided);
constexpr COLORREF kKeepColor = RGB(255, 255, 255);
constexpr COLORREF kRemoveColor = RGB(0, 0, 0);

/// Whether a rectangle of that size can have been turned into the canvas. Around an eighth of a turn the
/// canvas says next to nothing about it.
bool IsPlausible(SIZE unrotated, SIZE canvas)
{
    return std::min(unrotated.cx, unrotated.cy) > 0 &&
           std::max(unrotated.cx, unrotated.cy) <= std::hypot(canvas.cx, canvas.cy);
}

void FillRegions(HDC dc, const std::vector<CQelSampleRegion>& regions, SIZE size, COLORREF color)
{
    // An elliptic region takes memory for each of its rows, so a damaged record must not choose their count.
    constexpr double kFurthestFraction = 16;
    const auto scaled = [&](LONG side, double fraction) {
        return Truncate<LONG>(side * std::clamp(fraction, -kFurthestFraction, kFurthestFraction));
    };
    const Brush brush = SolidBrush(color);
    for (const CQelSampleRegion& region : regions) {
        const RECT rect{scaled(size.cx, region.left), scaled(size.cy, region.top),
                        scaled(size.cx, region.right), scaled(size.cy, region.bottom)};
        if (region.kind == RegionKind::Rectangle)
            FillRect(dc, &rect, brush);
        else if (region.kind == RegionKind::Ellipse)
            FillRgn(dc, Region(CreateEllipticRgnIndirect(&rect)).Get(), brush);
    }
}

} // namespace

void CQelBitmapHandle::CreateRegionMask(const CQelSampleRegions& regions, SIZE size)
{
    const double turn = regions.rotation - std::floor(regions.rotation);
    const SIZE unrotated = UnrotatedSize(size, turn);
    const SIZE drawn = IsPlausible(unrotated, size) ? unrotated : size;

    Create(drawn.cx, drawn.cy, kTrueColorBits);
    Check(kit::Fill(m_bitmap, kUndecidedColor));
    kit::BitmapDC dc;
    Check(dc.Open(m_bitmap));
    FillRegions(dc, regions.keep, drawn, kKeepColor);
    FillRegions(dc, regions.remove, drawn, kRemoveColor);
    dc.Close();

    if (turn != 0)
        Rotate(static_cast<float>(turn), true, kUndecidedColor);
    // Rounding leaves the grown canvas a pixel or two off.
    const SIZE grown = GetSize();
    if (grown.cx != size.cx || grown.cy != size.cy)
        CopyRectFrom(*this, (grown.cx - size.cx) / 2, (grown.cy - size.cy) / 2, size.cx, size.cy,
                     kUndecidedColor);
}

} // namespace qel
