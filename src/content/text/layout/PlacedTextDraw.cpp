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

using Corners = std::array<POINT, 4>;

Corners CornersOf(LONG left, LONG top, LONG right, LONG bottom)
{
    return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
}

/// The area of the selected pieces of text, gathered as they are drawn. It follows the world transform by
/// itself, because not every system turns a region.
class SelectedArea
{
public:
    SelectedArea(HDC dc, const RECT& box, int angle) : m_dc(dc), m_box(box), m_angle(NormalAngle(angle))
    {
        GetWorldTransform(dc, &m_world);
    }

    /// `from` and `to` are the ends of the piece's baseline.
    void Add(POINT from, POINT to, const CQelTextLine& line)
    {
        Corners corners = CornersOfPiece(from, to, line.ascent, line.descent);
        for (POINT& corner : corners) {
            const double x = corner.x, y = corner.y;
            corner = {Limited(Round(x * m_world.eM11 + y * m_world.eM21 + m_world.eDx)),
                      Limited(Round(x * m_world.eM12 + y * m_world.eM22 + m_world.eDy))};
        }
        Region piece(CreatePolygonRgn(corners.data(), corners.size(), WINDING));
        if (m_region)
            CombineRgn(m_region, m_region, piece, RGN_OR);
        else
            m_region = std::move(piece);
    }

    void Show(QelSelectionMode mode) const
    {
        if (!m_region)
            return;
        const SavedDC saved(m_dc);
        if (GetGraphicsMode(m_dc) == GM_ADVANCED)
            ModifyWorldTransform(m_dc, nullptr, MWT_IDENTITY);
        SetROP2(m_dc, R2_NOT);
        if (mode == QelSelectionMode::Inverted)
            InvertRgn(m_dc, m_region);
        else if (mode == QelSelectionMode::Framed)
            FrameRgn(m_dc, m_region, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1);
    }

private:
    /// The baseline is the lowest row of the ascent, hence the offsets of one.
    Corners CornersOfPiece(POINT from, POINT to, LONG ascent, LONG descent) const
    {
        switch (m_angle) {
        case kRightAngle:
            return CornersOf(from.x - ascent + 1, from.y, to.x + descent + 1, to.y);
        case 2 * kRightAngle:
            return CornersOf(to.x, to.y - descent - 1, from.x, from.y + ascent - 1);
        case 3 * kRightAngle:
            return CornersOf(from.x - descent, from.y, to.x + ascent, to.y);
        }
        const POINT start = TurnWithBox(from, m_box, -m_angle);
        const POINT end = TurnWithBox(to, m_box, -m_angle);
        Corners corners = CornersOf(start.x, start.y - ascent + 1, end.x, start.y + descent + 1);
        for (POINT& corner : corners)
            corner = TurnWithBox(corner, m_box, m_angle);
        return corners;
    }

    HDC m_dc;
    RECT m_box;
    int m_angle;
    XFORM m_world = {1, 0, 0, 1, 0, 0};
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
    SelectedArea area(m_dc, m_box, angle);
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
            const std::wstring_view piece(&m_document.Text()[start], end - start);
            if (sink)
                pen.Write({}, piece, &m_layout.advances[start]);
            else
                pen.Paint({}, piece, &m_layout.advances[start]);
            if (start >= selection.first && start < selection.last)
                area.Add(from, CurrentPosition(m_dc), line);
        }
    }
    area.Show(selection.mode);
}

} // namespace qel
