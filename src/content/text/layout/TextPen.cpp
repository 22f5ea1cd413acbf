#include "content/text/layout/TextPen.h"

#include "content/text/layout/DeviceUnits.h"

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

void TextPen::Use(LOGFONTA font, int angle, COLORREF color)
{
    SetTextColor(m_dc, color);
    font.lfEscapement = font.lfOrientation = NormalAngle(angle);
    if (std::memcmp(&font, &m_description, sizeof(font)) == 0)
        return;

    Font made(CreateFontIndirectA(&font));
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
    // A system may make a bitmap of every glyph, however little of it shows: gigabytes at the largest sizes.
    constexpr LONG kTallestRastered = 4096;
    if (-m_description.lfHeight <= kTallestRastered || !BeginPath(m_dc))
        return Write(start, units, advances);

    Write(start, units, advances);
    // Beyond what a font can be scaled to, the outlines are nonsense, and filling them may crash.
    constexpr LONG kTallestScaled = 0xFFFF;
    if (-m_description.lfHeight > kTallestScaled) {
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
