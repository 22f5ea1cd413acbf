#include "foundation/Exception.h"
#include "foundation/Geometry.h"
#include "framework/Handles.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qel {

namespace {

using Outline = std::vector<CQelPosition>;

// A region costs time and memory for every row it spans, so outlines are cut off this far from the origin:
// 22 metres at 600 dpi.
constexpr double kRegionLimit = 1 << 19;

/// The part of a convex outline on the near side of the line where `side` * `axis` is the limit.
Outline CutAtLimit(const Outline& outline, double CQelPosition::*axis, int side)
{
    Outline kept;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const CQelPosition& from = outline[i];
        const CQelPosition& to = outline[(i + 1) % outline.size()];
        const double fromBeyond = side * (from.*axis) - kRegionLimit;
        const double toBeyond = side * (to.*axis) - kRegionLimit;
        if (fromBeyond <= 0)
            kept.push_back(from);
        if ((fromBeyond <= 0) != (toBeyond <= 0)) {
            const double share = fromBeyond / (fromBeyond - toBeyond);
            kept.push_back({from.unit, std::lerp(from.x, to.x, share), std::lerp(from.y, to.y, share)});
            kept.back().*axis = side * kRegionLimit;
        }
    }
    return kept;
}

Region RectRegion(POINT corner, POINT opposite)
{
    return CheckGdi(Region(CreateRectRgn(corner.x, corner.y, opposite.x, opposite.y)), "CreateRectRgn");
}

} // namespace

Region FrameRegion(const CQelFrame& frame)
{
    if (IsAxisAligned(frame.rotation))
        return RectRegion(frame.GetCorner1().ToPoint(), frame.GetCorner4().ToPoint());

    Outline outline = {frame.GetCorner1(), frame.GetCorner2(), frame.GetCorner4(), frame.GetCorner3()};
    for (const int side : {-1, 1})
        outline = CutAtLimit(CutAtLimit(outline, &CQelPosition::x, side), &CQelPosition::y, side);
    if (outline.empty())
        return RectRegion({}, {});

    std::vector<POINT> points(outline.size());
    std::ranges::transform(outline, points.begin(), &CQelPosition::ToPoint);
    return CheckGdi(Region(CreatePolygonRgn(points.data(), points.size(), WINDING)), "CreatePolygonRgn");
}

void OffsetRegionToDevice(HDC dc, HRGN region)
{
    POINT window = {};
    POINT viewport = {};
    GetWindowOrgEx(dc, &window);
    GetViewportOrgEx(dc, &viewport);
    OffsetRgn(region, viewport.x - window.x, viewport.y - window.y);
}

} // namespace qel

HRGN CQelClip::CreateRegion(HDC dc, const CQelDeviceMapping& mapping) const
{
    using namespace qel;

    Region region;
    if (kind == QelClipKind::OneFrame)
        region = FrameRegion(mapping.MapFrame(frame));
    for (int i = 0; kind == QelClipKind::Intersection && i < FrameCount(); ++i) {
        Region next = FrameRegion(mapping.MapFrame(frames[i]));
        if (region)
            CheckGdi(CombineRgn(next, next, region, RGN_AND), "CombineRgn");
        region = std::move(next);
    }
    if (region)
        OffsetRegionToDevice(dc, region);
    return region.Release();
}
