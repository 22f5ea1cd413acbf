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

} // namespace qel
