#include "content/text/path/TextPathWalker.h"

#include "content/text/layout/DeviceUnits.h"
#include "content/text/outline/GdiPath.h"
#include "foundation/Exception.h"
#include "framework/Handles.h"

#include <cfloat>
#include <cmath>
#include <numeric>

namespace qel {

namespace {

/// GDI flattens to whole units, so the arc is recorded larger than it is walked.
constexpr double kMagnification = 10;
constexpr double kReduction = 0.1;

bool DrawArc(HDC dc, const RECT& rect)
{
    const auto [left, top, right, bottom] = rect;
    return Arc(dc, left, top - Height(rect), right, bottom, left, top, right, top);
}

/// In a device context of its own, where the host's arc direction, transform and open path have no say.
std::vector<POINT> FlattenArc(LONG width, LONG height)
{
    const OwnedDC dc(CheckGdi(CreateCompatibleDC(nullptr), "CreateCompatibleDC"));
    CheckGdi(BeginPath(dc), "BeginPath");
    CheckGdi(DrawArc(dc, {0, 0, width, height}), "StrokePath");
    CheckGdi(EndPath(dc), "EndPath");
    CheckGdi(FlattenPath(dc), "FlattenPath");

    GdiPath path = ReadPath(dc);
    const std::vector<BYTE>& types = path.types;
    const bool oneOpenFigure =
        types.size() >= 2 && types.front() == PT_MOVETO &&
        std::all_of(types.begin() + 1, types.end(), [](BYTE type) { return type == PT_LINETO; });
    CheckGdi(oneOpenFigure, "GetPath");
    return std::move(path.points);
}

} // namespace

CQelArcPathWalker::CQelArcPathWalker(const RECT& target)
    : m_target(target),
      m_points(FlattenArc(Limited(Truncate(kMagnification * Width(target))),
                          Limited(Truncate(kMagnification * Height(target))))),
      m_lengths(m_points.size())
{
    for (std::size_t i = 0; i + 1 < m_points.size(); ++i)
        m_lengths[i] = std::hypot(m_points[i + 1].x - m_points[i].x, m_points[i + 1].y - m_points[i].y);
}

void CQelArcPathWalker::StrokePath(HDC dc) const
{
    const SavedDC saved(dc);
    SetArcDirection(dc, AD_COUNTERCLOCKWISE);
    DrawArc(dc, m_target);
}

double CQelArcPathWalker::GetPosition() const
{
    return m_cursor * kReduction;
}

void CQelArcPathWalker::SetPosition(double position)
{
    m_cursor = std::max(position * kMagnification, 0.0);
}

double CQelArcPathWalker::GetLength() const
{
    return std::accumulate(m_lengths.begin(), m_lengths.end(), 0.0) * kReduction;
}

PathPoint CQelArcPathWalker::GetPoint() const
{
    const auto cursor = static_cast<float>(m_cursor);
    const auto segment = Truncate<std::size_t>(cursor);
    const POINT from = m_points[std::min(segment, m_points.size() - 1)];
    const POINT to = m_points[std::min(segment + 1, m_points.size() - 1)];
    const float share = cursor - segment;
    const auto between = [share](LONG origin, float a, float b) {
        return static_cast<float>(origin + (a + (b - a) * share) * kReduction);
    };
    return {between(m_target.left, from.x, to.x), between(m_target.top, from.y, to.y)};
}

bool CQelArcPathWalker::Advance(double distance)
{
    if (distance < 0)
        return false;
    distance *= kMagnification;
    for (auto segment = Truncate<std::size_t>(m_cursor); distance >= DBL_MIN && segment < m_lengths.size();) {
        const double length = m_lengths[segment];
        const double rest = length - length * (m_cursor - segment);
        if (distance <= rest) {
            m_cursor += distance / length;
            break;
        }
        distance -= rest;
        m_cursor = ++segment;
    }
    return true;
}

} // namespace qel
