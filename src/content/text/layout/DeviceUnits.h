#pragma once

// Sizes and scales come from outside, so every length on the device is held within kCoordinateLimit.

#include "foundation/Geometry.h"

#include <algorithm>

namespace qel {

inline LONG Limited(LONG coordinate)
{
    return std::clamp(coordinate, -kCoordinateLimit, kCoordinateLimit);
}

/// Adds a half and truncates toward zero.
inline LONG ToDevice(double length)
{
    return Limited(Truncate(length + 0.5));
}

inline constexpr int kRightAngle = kFullAngle / 4;

/// The same direction, from 0 up to kFullAngle.
constexpr int NormalAngle(int angle)
{
    return (angle % kFullAngle + kFullAngle) % kFullAngle;
}

/// Where a point of a box comes to lie when the box is turned about its centre.
inline POINT TurnWithBox(POINT point, const RECT& box, int angle)
{
    const PointF centre{double(box.left + Width(box) / 2), double(box.top + Height(box) / 2)};
    const PointF turned =
        RotatePoint({double(point.x), double(point.y)}, centre, double(NormalAngle(angle)) / kFullAngle);
    return {Limited(Round(turned.x)), Limited(Round(turned.y))};
}

} // namespace qel
