#include "content/text/layout/TextPen.h"

#include "content/text/layout/DeviceUnits.h"
#include "kit/Glyphs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qel {

TextPen::TextPen(HDC dc, UINT alignment)
    : m_dc(dc),
      m_previousAlignment(SetTextAlign(dc, alignment)),
      m_previousBackground(SetBkMode(dc, TRANSPARENT)),
      m_previousColor(GetTextColor(dc))
{
}

TextPen::~TextPen()
{
    if (m_previousFont)
        SelectObject(m_dc, m_previousFont);
    SetTextColor(m_dc, m_previousColor);
    SetBkMode(m_dc, m_previousBackground);
    SetTextAlign(m_dc, m_previousAlignment);
}

namespace {

/// The system scales a font with a width of its own by the height that the font realises without it, and
/// divides by that height: a font whose cell is several ems tall, at a cell of a pixel or two, realises none.
/// Huge fonts are dealt with where they are painted.
bool RealisesNoHeight(HDC dc, LOGFONTA font)
{
    if (font.lfWidth == 0 || std::abs(font.lfHeight) > kit::kLargestRasteredGlyph)
        return false;
    font.lfWidth = 0;
    const Font natural(CreateFontIndirectA(&font));
    if (!natural)
        return false;
    const Selection selected(dc, natural);
    TEXTMETRICA metrics;
    return GetTextMetricsA(dc, &metrics) && metrics.tmHeight == 0;
}

} // namespace

void TextPen::Use(LOGFONTA font, int angle, COLORREF color)
{
    SetTextColor(m_dc, color);
    font.lfEscapement = font.lfOrientation = NormalAngle(angle);
    if (std::memcmp(&font, &m_description, sizeof(font)) == 0)
        return;

    // Such a font has no height to draw at, so its width makes no difference.
    LOGFONTA shape = font;
    if (RealisesNoHeight(m_dc, shape))
        shape.lfWidth = 0;
    Font made(CreateFontIndirectA(&shape));
    if (!made)
        return;
    const HGDIOBJ replaced = SelectObject(m_dc, made);
    if (!m_font)
        m_previousFont = replaced;
    m_font = std::move(made);
    m_description = font;
}

void TextPen::Paint(POINT start, std::wstring_view units, const int* advances) const
{
    // Heights count the em when negative and the cell when positive, as on a path; a width is its own.
    const LONG largest = std::max(std::abs(m_description.lfHeight), std::abs(m_description.lfWidth));
    // Beyond what a font can be scaled to, the outlines are nonsense and filling them may crash. A font with
    // a width of its own the system then even divides by the height it realised, which is 0, so its glyphs
    // are left out; the others are written into a path that is dropped, which moves the current position.
    constexpr LONG kLargestScaled = 0xFFFF;
    if (largest > kLargestScaled && m_description.lfWidth != 0)
        return;
    if (largest <= kit::kLargestRasteredGlyph || !BeginPath(m_dc))
        return Write(start, units, advances);

    Write(start, units, advances);
    if (largest > kLargestScaled) {
        AbortPath(m_dc);
        return;
    }
    EndPath(m_dc);
    const Brush brush = SolidBrush(GetTextColor(m_dc));
    const Selection selected(m_dc, brush);
    const int fillMode = SetPolyFillMode(m_dc, WINDING);
    FillPath(m_dc);
    SetPolyFillMode(m_dc, fillMode);
}

void TextPen::Write(POINT start, std::wstring_view units, const int* advances) const
{
    ExtTextOutW(m_dc, start.x, start.y, 0, nullptr, units.data(), units.size(), advances);
}

} // namespace qel
