#pragma once

// The geometry that belongs to no record of <qel/Geometry.h>.

#include "framework/Handles.h"
#include "framework/Numbers.h"

#include <qel/Geometry.h>

#include <algorithm>
#include <numbers>

namespace qel {

inline constexpr double kQuarterTurn = 0.25;
inline constexpr double kHalfTurn = 0.5;
inline constexpr double kThreeQuarterTurn = 0.75;
inline constexpr double kRadiansPerTurn = 2 * std::numbers::pi;
/// A whole turn in GDI's angles of text, which are tenths of a degree.
inline constexpr int kFullAngle = 3600;

inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kTwipsPerInch = 1440;

/// Device coordinates are held within this distance of the origin, so that sums and differences of a few of
/// them cannot overflow. GDI itself gives up earlier.
inline constexpr LONG kCoordinateLimit = 1 << 28;

struct PointF
{
    double x;
    double y;
};

/// Whether a rotation exchanges width and height.
constexpr bool IsSideways(double rotation)
{
    return rotation == kQuarterTurn || rotation == kThreeQuarterTurn;
}

/// Whether a rotation leaves the sides of a frame along the axes.
constexpr bool IsAxisAligned(double rotation)
{
    return rotation == 0 || rotation == kHalfTurn || IsSideways(rotation);
}

constexpr LONG Width(const RECT& rect)
{
    return rect.right - rect.left;
}

constexpr LONG Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

/// The same pixels with left above right and top above bottom: where a host's y axis points up, its
/// rectangles run from the top down to smaller numbers.
constexpr RECT Normalized(const RECT& rect)
{
    return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
            std::max(rect.top, rect.bottom)};
}

bool IsFinite(const CQelFrame& frame);

/// Converts among inches, millimetres and twips; any other pair leaves the value as it is.
double ConvertUnitValue(double value, QelUnit from, QelUnit to);
/// Whether a length in one unit can be told in the other: the same unit, or two of those three.
bool ConvertsTo(QelUnit from, QelUnit to);

/// Quarter turns are exact; other results are rounded to 0.00001.
PointF RotatePoint(PointF point, PointF centre, double rotation);

/// The pixels inside a turned frame in device units.
Region FrameRegion(const CQelFrame& frame);

/// Moves a region from a device context's logical coordinates to its device coordinates.
void OffsetRegionToDevice(HDC dc, HRGN region);

} // namespace qel
