/*
 * Turns GDI paths into page description text by walking the point types, and appends to one output
 * string that grows from call to call. Operands come before their operator, so each step writes
 * its points first, then the operator, then any closing of the figure.
 */
#include "content/text/outline/PathWriter.h"

#include <charconv>
#include <cmath>

namespace qel {

namespace {

constexpr std::size_t kCurvePoints = 3;

// A curve takes three points in a row, of which only the last may carry the flag that closes the
// figure.
bool IsCurve(const std::vector<BYTE>& types, std::size_t first)
{
    return types.size() - first >= kCurvePoints && types[first] == PT_BEZIERTO &&
           types[first + 1] == PT_BEZIERTO && (types[first + 2] & ~PT_CLOSEFIGURE) == PT_BEZIERTO;
}

} // namespace

bool CQelPathWriter::Write(const GdiPath& path, COLORREF color)
{
    const std::vector<BYTE>& types = path.types;
    if (types.empty() || types.front() != PT_MOVETO)
        return false;

    m_output += m_operators.newPath;
    for (std::size_t next = 0; next < types.size();) {
        const bool moves = types[next] == PT_MOVETO;
        const bool curves = IsCurve(types, next);
        if (!moves && !curves && (types[next] & ~PT_CLOSEFIGURE) != PT_LINETO)
            return false;
        for (const std::size_t end = next + (curves ? kCurvePoints : 1); next < end; ++next)
            WritePoint(path.points[next]);
        m_output += moves ? m_operators.moveTo : curves ? m_operators.curveTo : m_operators.lineTo;
        if (types[next - 1] & PT_CLOSEFIGURE)
            m_output += m_operators.closeFigure;
    }

    for (const double component : {GetRValue(color), GetGValue(color), GetBValue(color)})
        WriteNumber(component / UINT8_MAX);
    m_output += m_operators.fill;
    return true;
}

void CQelPathWriter::WritePoint(POINT point)
{
    // Coordinates are written in single precision.
    WriteNumber(static_cast<float>((static_cast<double>(point.x) + m_origin.x) / m_scale));
    // The y axis is turned over: with height 100, origin 0 and scale 2, a y of 20 becomes (100 -
    // 20) / 2 = 40.
    WriteNumber(static_cast<float>((std::trunc(m_height - point.y) + m_origin.y) / m_scale));
}

void CQelPathWriter::WriteNumber(double number)
{
    constexpr int kDecimals = 6;
    // Holds the longest number in the range of a float, so numbers passed in must stay within that
    // range.
    char digits[sizeof("-340282346638528859811704183484516925440.000000")];
    const auto written = std::to_chars(digits, std::end(digits), number, std::chars_format::fixed, kDecimals);
    m_output.append(digits, written.ptr).push_back(' ');
}

} // namespace qel
