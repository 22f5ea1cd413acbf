#include "foundation/Geometry.h"

#include "foundation/Exception.h"

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

// Stored documents were measured with this figure, which differs from 1440 / 25.4 in the last digit.
constexpr double kTwipsPerMillimetre = 56.69291338582677;

/// Sheds the noise of sines, cosines and scales, which would push a corner that lies on a pixel's edge over
/// it.
double WithoutNoise(double value)
{
    constexpr double kStepsPerUnit = 100000;
    return std::round(value * kStepsPerUnit) / kStepsPerUnit;
}

double WithinLimit(double coordinate)
{
    return std::clamp<double>(coordinate, -kCoordinateLimit, kCoordinateLimit);
}

struct Edges
{
    LONG low;
    LONG high;
};

/// Rounds the edges of an extent. Where that changes its rounded length, the edge that strayed further moves
/// by a pixel; of two that strayed alike the move goes toward the high end or the low end.
Edges RoundEdges(double centre, double extent, bool tiesGoHigh)
{
    const double low = centre - extent / 2;
    const double high = low + extent;
    Edges edges{Round(WithinLimit(low)), Round(WithinLimit(high))};

    int wanted = Round(extent);
    if (wanted == 0)
        wanted = (high > low) - (high < low);

    const double lowShortfall = low - edges.low;
    const double highExcess = edges.high - high;
    const bool goHigh = tiesGoHigh ? !(highExcess > lowShortfall) : highExcess < lowShortfall;
    if (edges.high - edges.low > wanted)
        goHigh ? ++edges.low : --edges.high;
    else if (edges.high - edges.low < wanted)
        goHigh ? ++edges.high : --edges.low;
    return edges;
}

CQelPosition Corner(const CQelFrame& frame, int xSide, int ySide)
{
    const PointF upright{frame.x + xSide * frame.width / 2, frame.y + ySide * frame.height / 2};
    const PointF turned = RotatePoint(upright, {frame.x, frame.y}, frame.rotation);
    return {frame.unit, turned.x, turned.y};
}

/// The size scaled evenly by the width's ratio when `prefer` ranks that first, else by the height's.
template <class Prefer>
CQelFrame ScaleToFrame(const CQelFrame& frame, const CQelSize& size, Prefer prefer)
{
    if (frame.unit == QelUnit::Fraction)
        throw IllegalParentFrameUnits();
    const CQelSize absolute = size.unit == QelUnit::Fraction
                                  ? CQelSize{frame.unit, size.width * frame.width, size.height * frame.height}
                                  : size.ConvertUnits(frame.unit);
    const double byWidth = frame.width / absolute.width;
    const double byHeight = frame.height / absolute.height;
    const double scale = prefer(byWidth, byHeight) ? byWidth : byHeight;
    return {frame.unit, frame.x, frame.y, scale * absolute.width, scale * absolute.height, frame.rotation};
}

} // namespace

bool IsFinite(const CQelFrame& frame)
{
    return std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
           std::isfinite(frame.height) && std::isfinite(frame.rotation);
}

double ConvertUnitValue(double value, QelUnit from, QelUnit to)
{
    using enum QelUnit;
    if (from == Inches)
        return to == Millimetres ? value * kMillimetresPerInch : to == Twips ? value * kTwipsPerInch : value;
    if (from == Millimetres)
        return to == Inches ? value / kMillimetresPerInch : to == Twips ? value * kTwipsPerMillimetre : value;
    if (from == Twips)
        return to == Inches ? value / kTwipsPerInch : to == Millimetres ? value / kTwipsPerMillimetre : value;
    return value;
}

bool ConvertsTo(QelUnit from, QelUnit to)
{
    const auto physical = [](QelUnit unit) { return unit >= QelUnit::Inches && unit <= QelUnit::Twips; };
    return from == to || (physical(from) && physical(to));
}

PointF RotatePoint(PointF point, PointF centre, double rotation)
{
    const auto [x, y] = point;
    const auto [cx, cy] = centre;
    if (rotation == 0)
        return point;
    if (rotation == kQuarterTurn)
        return {cx - cy + y, cx + cy - x};
    if (rotation == kHalfTurn)
        return {2 * cx - x, 2 * cy - y};
    if (rotation == kThreeQuarterTurn)
        return {cx + cy - y, cy - cx + x};

    const double angle = kRadiansPerTurn * (rotation - std::trunc(rotation));
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    return {WithoutNoise(cx + sine * (y - cy) + cosine * (x - cx)),
            WithoutNoise(cy + cosine * (y - cy) - sine * (x - cx))};
}

} // namespace qel

using namespace qel;

CQelSize CQelSize::ConvertUnits(QelUnit to) const
{
    return {to, ConvertUnitValue(width, unit, to), ConvertUnitValue(height, unit, to), rotation};
}

POINT CQelPosition::ToPoint() const
{
    return {Truncate(WithoutNoise(WithinLimit(x))), Truncate(WithoutNoise(WithinLimit(y)))};
}

CQelFrame CQelFrame::ConvertUnits(QelUnit to) const
{
    const CQelSize size = GetSize().ConvertUnits(to);
    return {to,      ConvertUnitValue(x, unit, to), ConvertUnitValue(y, unit, to), size.width, size.height,
            rotation};
}

CQelPosition CQelFrame::GetCorner1() const
{
    return Corner(*this, -1, -1);
}

CQelPosition CQelFrame::GetCorner2() const
{
    return Corner(*this, 1, -1);
}

CQelPosition CQelFrame::GetCorner3() const
{
    return Corner(*this, -1, 1);
}

CQelPosition CQelFrame::GetCorner4() const
{
    return Corner(*this, 1, 1);
}

CQelFrame CQelFrame::GetBounds() const
{
    if (rotation == 0 || rotation == kHalfTurn)
        return {unit, x, y, width, height};
    if (IsSideways(rotation))
        return {unit, x, y, height, width};

    const CQelPosition a = GetCorner1(), b = GetCorner2(), c = GetCorner3(), d = GetCorner4();
    const auto [left, right] = std::minmax({a.x, b.x, c.x, d.x});
    const auto [top, bottom] = std::minmax({a.y, b.y, c.y, d.y});
    return {unit, x, y, right - left, bottom - top};
}

RECT CQelFrame::ToDeviceRect() const
{
    const Edges across = RoundEdges(x, width, false);
    const Edges down = RoundEdges(y, height, true);
    return {across.low, down.low, across.high, down.high};
}

CQelFrame CQelFrame::FitSize(const CQelSize& size) const
{
    return ScaleToFrame(*this, size, std::less());
}

CQelFrame CQelFrame::CoverSize(const CQelSize& size) const
{
    return ScaleToFrame(*this, size, std::greater());
}

CQelSize CQelDeviceMapping::MapSize(const CQelSize& size) const
{
    const CQelSize converted = size.ConvertUnits(unit);
    const bool sideways = IsSideways(size.rotation);
    return {QelUnit::Device, converted.width / (sideways ? scaleY : scaleX),
            converted.height / (sideways ? scaleX : scaleY), size.rotation};
}

CQelPosition CQelDeviceMapping::MapPosition(const CQelPosition& position) const
{
    return {QelUnit::Device, (ConvertUnitValue(position.x, position.unit, unit) - originX) / scaleX + offsetX,
            (ConvertUnitValue(position.y, position.unit, unit) - originY) / scaleY + offsetY};
}

CQelFrame CQelDeviceMapping::MapFrame(const CQelFrame& frame) const
{
    const CQelPosition centre = MapPosition(frame.GetPosition());
    const CQelSize size = MapSize(frame.GetSize());
    return {QelUnit::Device, centre.x, centre.y, size.width, size.height, frame.rotation};
}

CQelClip CQelDeviceMapping::MapClip(const CQelClip& clip) const
{
    if (clip.kind == QelClipKind::WholeParent)
        return clip;
    return clip.kind == QelClipKind::OneFrame ? CQelClip{clip.kind, MapFrame(clip.frame)} : CQelClip{};
}
