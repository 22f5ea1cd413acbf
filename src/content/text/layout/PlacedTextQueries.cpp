/*
 * Answers where lines, carets and characters of a laid-out text lie on the device. Layout
 * positions are relative to the box, whose corner is added last. HitTest finds the line, then the
 * character, and takes its cell from GetCaretRect; both sum the advances with the same limit, so
 * they agree.
 */
#include "content/text/layout/PlacedText.h"

#include "content/text/layout/DeviceUnits.h"
#include "content/text/layout/TextFonts.h"

namespace qel {

namespace {

TEXTMETRICW MetricsOf(HDC target, const LOGFONTA& description)
{
    const ScreenDC screen;
    const HDC dc = MeasuringDC(target, screen);
    const Font font(CreateFontIndirectA(&description));
    // Declared after the font, so it is destroyed first and the font is out of the DC before it is
    // deleted.
    const Selection selected(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    return metrics;
}

} // namespace

RECT PlacedText::InBox(RECT rect) const
{
    OffsetRect(&rect, m_box.left, m_box.top);
    return rect;
}

RECT PlacedText::GetLineRect(std::size_t number) const
{
    return number >= 1 && number <= GetLineCount() ? InBox(m_layout.lines[number - 1].Rect()) : RECT{};
}

RECT PlacedText::GetCaretRect(TextIndex index) const
{
    index = m_document.Clamp(index);
    const CQelTextLine& line = m_layout.lines[m_layout.FindLine(index)];
    LONG x = line.x;
    for (TextIndex unit = line.start; unit < index; ++unit)
        x = Limited(x + m_layout.advances[unit]);
    const LONG width = m_document.IsMark(index) ? 0 : m_layout.advances[index];

    const auto& formats = m_document.Formats();
    const TEXTMETRICW font = MetricsOf(m_dc, m_layout.fonts[formats.Slot(formats.Find(index))]);
    // Puts the caret on the line's baseline: line top 100, line ascent 20 and font ascent 12 give
    // 108.
    const LONG top = line.top + line.ascent - std::min(font.tmAscent, line.ascent);
    return InBox({x, top, x + width, top + std::min(font.tmHeight, line.Height())});
}

TextHit PlacedText::HitTest(POINT point) const
{
    const auto& lines = m_layout.lines;
    // The search leaves out the last line, which therefore catches points below the text. It needs
    // at least one line.
    const CQelTextLine& line =
        *std::partition_point(lines.begin(), lines.end() - 1, [&](const CQelTextLine& candidate) {
            return m_box.top + candidate.Rect().bottom <= point.y;
        });

    TextIndex index = line.start;
    // Stops at the line's last character, which catches points further right.
    for (LONG right = line.x; index + 1 < line.end; ++index) {
        right = Limited(right + m_layout.advances[index]);
        if (m_box.left + right > point.x)
            break;
    }
    return {index, GetCaretRect(index)};
}

} // namespace qel
