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

/// The corners of a turned frame, cut off where a region would grow too large.
std::vector<POINT> CornersOf(const CQelFrame& frame)
{
    Outline outline = {frame.GetCorner1(), frame.GetCorner2(), frame.GetCorner4(), frame.GetCorner3()};
    for (const int side : {-1, 1})
        outline = CutAtLimit(CutAtLimit(outline, &CQelPosition::x, side), &CQelPosition::y, side);
    std::vector<POINT> points(outline.size());
    std::ranges::transform(outline, points.begin(), &CQelPosition::ToPoint);
    return points;
}

Region PolygonRegion(const std::vector<POINT>& points)
{
    if (points.empty())
        return RectRegion({}, {});
    return CheckGdi(Region(CreatePolygonRgn(points.data(), points.size(), WINDING)), "CreatePolygonRgn");
}

/// Whether the context's logical coordinates are its device pixels, only moved.
bool IsMovedOnly(HDC dc)
{
    XFORM world = {};
    return GetMapMode(dc) == MM_TEXT && !(GetLayout(dc) & LAYOUT_RTL) && GetWorldTransform(dc, &world) &&
           world.eM11 == 1 && world.eM12 == 0 && world.eM21 == 0 && world.eM22 == 1 && world.eDx == 0 &&
           world.eDy == 0;
}

/// The pixels inside a frame in the logical coordinates of `dc`, as a region of its device coordinates, where
/// clip regions live. A mapping mode or a world transform of the host's scales, flips or turns them.
Region DeviceRegion(HDC dc, const CQelFrame& frame)
{
    if (IsMovedOnly(dc)) {
        Region region = FrameRegion(frame);
        OffsetRegionToDevice(dc, region);
        return region;
    }
    std::vector<POINT> points = CornersOf(frame);
    if (!points.empty())
        CheckGdi(LPtoDP(dc, points.data(), static_cast<int>(points.size())), "LPtoDP");
    return PolygonRegion(points);
}

} // namespace

Region FrameRegion(const CQelFrame& frame)
{
    if (IsAxisAligned(frame.rotation))
        return RectRegion(frame.GetCorner1().ToPoint(), frame.GetCorner4().ToPoint());
    return PolygonRegion(CornersOf(frame));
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
        region = DeviceRegion(dc, mapping.MapFrame(frame));
    for (int i = 0; kind == QelClipKind::Intersection && i < FrameCount(); ++i) {
        Region next = DeviceRegion(dc, mapping.MapFrame(frames[i]));
        if (region)
            CheckGdi(CombineRgn(next, next, region, RGN_AND), "CombineRgn");
        region = std::move(next);
    }
    return region.Release();
}
