#include "content/text/layout/PlacedText.h"

#include "content/text/layout/DeviceUnits.h"
#include "content/text/layout/TextPen.h"

namespace qel {

namespace {

/// The most that ExtTextOut promises to take.
constexpr TextIndex kLongestPiece = 8192;

POINT CurrentPosition(HDC dc)
{
    POINT position = {};
    GetCurrentPositionEx(dc, &position);
    return {Limited(position.x), Limited(position.y)};
}

/// The area of the selected pieces of text, gathered as they are drawn.
class SelectedArea
{
public:
    SelectedArea(const RECT& box, int angle) : m_box(box), m_angle(NormalAngle(angle)) {}

    /// `from` and `to` are the ends of the piece's baseline.
    void Add(POINT from, POINT to, const CQelTextLine& line)
    {
        Region piece(MakeRegion(from, to, line.ascent, line.descent));
        if (m_region)
            CombineRgn(m_region, m_region, piece, RGN_OR);
        else
            m_region = std::move(piece);
    }

    void Show(HDC dc, QelSelectionMode mode) const
    {
        if (m_region && mode == QelSelectionMode::Inverted) {
            InvertRgn(dc, m_region);
        } else if (m_region && mode == QelSelectionMode::Framed) {
            const int previousMix = SetROP2(dc, R2_NOT);
            FrameRgn(dc, m_region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1);
            SetROP2(dc, previousMix);
        }
    }

private:
    /// The baseline is the lowest row of the ascent, hence the offsets of one.
    HRGN MakeRegion(POINT from, POINT to, LONG ascent, LONG descent) const
    {
        switch (m_angle) {
        case 0:
            return CreateRectRgn(from.x, from.y - ascent + 1, to.x, to.y + descent + 1);
        case kRightAngle:
            return CreateRectRgn(from.x - ascent + 1, from.y, to.x + descent + 1, to.y);
        case 2 * kRightAngle:
            return CreateRectRgn(to.x, to.y - descent - 1, from.x, from.y + ascent - 1);
        case 3 * kRightAngle:
            return CreateRectRgn(from.x - descent, from.y, to.x + ascent, to.y);
        }
        const POINT start = TurnWithBox(from, m_box, -m_angle);
        const LONG right = TurnWithBox(to, m_box, -m_angle).x;
        const LONG top = start.y - ascent + 1;
        const LONG bottom = start.y + descent + 1;
        POINT corners[] = {{start.x, top}, {right, top}, {right, bottom}, {start.x, bottom}};
        for (POINT& corner : corners)
            corner = TurnWithBox(corner, m_box, m_angle);
        return CreatePolygonRgn(corners, std::size(corners), WINDING);
    }

    RECT m_box;
    int m_angle;
    Region m_region;
};

/// Where a piece that starts at a position ends at the latest, if it is to be selected whole or not at all.
TextIndex PieceLimit(TextIndex position, TextSelection selection)
{
    const TextIndex longest = position + kLongestPiece;
    const TextIndex edge = position < selection.first ? selection.first : selection.last;
    return position < edge ? std::min(edge, longest) : longest;
}

} // namespace

void PlacedText::Draw(int angle, TextSelection selection, CQelTextOutputSink* sink) const
{
    // A selection that does not show must not cut the text, which on a slant could move it by a pixel.
    if (selection.mode <= QelSelectionMode::Hidden || selection.first == selection.last)
        selection = {};

    const auto& formats = m_document.Formats();
    SelectedArea area(m_box, angle);
    TextPen pen(m_dc, TA_BASELINE | TA_UPDATECP);
    for (const CQelTextLine& line : m_layout.lines) {
        const POINT origin =
            TurnWithBox({m_box.left + line.x, m_box.top + line.top + line.ascent - 1}, m_box, angle);
        MoveToEx(m_dc, origin.x, origin.y, nullptr);

        const TextIndex lineEnd = line.end - m_document.IsMark(line.end - 1);
        for (TextIndex start = line.start, end; start < lineEnd; start = end) {
            const std::size_t run = formats.Find(start);
            end = std::min({lineEnd, formats.End(run), PieceLimit(start, selection)});
            const COLORREF color = formats[run].ShownColor();
            pen.Use(m_layout.fonts[formats.Slot(run)], angle, color);
            if (sink)
                sink->OnColor(color);

            const POINT from = CurrentPosition(m_dc);
            ExtTextOutW(m_dc, 0, 0, 0, nullptr, &m_document.Text()[start], end - start,
                        &m_layout.advances[start]);
            if (start >= selection.first && start < selection.last)
                area.Add(from, CurrentPosition(m_dc), line);
        }
    }
    area.Show(m_dc, selection.mode);
}

} // namespace qel
