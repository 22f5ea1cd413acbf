#include "bitmap/handle/PaintArea.h"

#include "foundation/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qel {

namespace {

struct Line
{
    double slope;
    double intercept;
};

Line LineThrough(PointF first, PointF second)
{
    const double slope = (second.y - first.y) / (second.x - first.x);
    return {slope, first.y - slope * first.x};
}

} // namespace

RECT TurnedDestination(const RECT& destination, float rotation)
{
    if (!IsSideways(rotation))
        return destination;
    const double width = 1.0 * destination.right - destination.left;
    const double height = 1.0 * destination.bottom - destination.top;
    const double centreX = destination.left + width / 2;
    const double centreY = static_cast<float>(destination.top + height / 2);
    const LONG left = Truncate(centreX - centreY + destination.top);
    const LONG top = Truncate(centreY + centreX - destination.right);
    return {left, top, Truncate(left + height), Truncate(top + width)};
}

RECT VisibleArea(HDC target, const RECT& destination, float rotation)
{
    RECT clip{};
    if (GetClipBox(target, &clip) == ERROR)
        clip = {-kCoordinateLimit, -kCoordinateLimit, kCoordinateLimit, kCoordinateLimit};
    const RECT turned = TurnedDestination(destination, rotation);
    RECT area{};
    IntersectRect(&area, &clip, &turned);
    return area;
}

SIZE UnrotatedSize(SIZE size, double rotation)
{
    if (rotation == 0 || rotation == kHalfTurn)
        return size;
    if (IsSideways(rotation))
        return {size.cy, size.cx};
    if (size.cx == 0 || size.cy == 0)
        return {};

    // Turned back, the canvas has one corner of the upright rectangle on each of its sides. Two of those
    // corners mirror each other in each axis, which fixes where they lie.
    const double x = size.cx / 2.0;
    const double y = size.cy / 2.0;
    std::array<PointF, 4> corners{{{-x, y}, {x, y}, {x, -y}, {-x, -y}}};
    for (PointF& corner : corners)
        corner = RotatePoint(corner, {0, 0}, rotation - std::trunc(rotation));
    std::ranges::rotate(corners, std::ranges::max_element(corners, {}, &PointF::y));

    const Line a = LineThrough(corners[0], corners[1]);
    const Line b = LineThrough(corners[1], corners[2]);
    const Line d = LineThrough(corners[3], corners[0]);
    return {Truncate(-2 * (a.intercept + b.intercept) / (a.slope + b.slope)),
            Truncate(2 * (a.slope * d.intercept + d.slope * a.intercept) / (a.slope + d.slope))};
}

} // namespace qel
