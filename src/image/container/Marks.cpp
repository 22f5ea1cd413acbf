/*
 * Draws the editing marks with GDI: a hatched frame that may be turned, an upright label box and a
 * plain outline. DrawEdges is the line drawing that they share. Pens, brushes and fonts are
 * declared before the object that selects them or saves the device context, so they are deselected
 * before they are deleted; keep that order.
 */
#include "image/container/Marks.h"

#include "foundation/Geometry.h"
#include "image/render/LabelStyle.h"

#include <algorithm>
#include <array>

namespace qel {

namespace {

constexpr COLORREF kHatchColor = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kLineColor = RGB(0x80, 0x80, 0x80);

using Quadrilateral = std::array<POINT, 4>;

void DrawEdges(HDC dc, const Quadrilateral& corners)
{
    const Pen pen(CreatePen(PS_SOLID, 1, kLineColor));
    const Selection selected(dc, pen);
    // Polyline does not close a figure, so the first corner is repeated. The corners must run
    // round the shape, or the lines cross.
    const POINT closed[] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    Polyline(dc, closed, std::size(closed));
}

} // namespace

void DrawHatchedFrame(HDC dc, const CQelFrame& frame)
{
    // Corner 4 comes before corner 3 to go round the frame.
    const Quadrilateral corners = {frame.GetCorner1().ToPoint(), frame.GetCorner2().ToPoint(),
                                   frame.GetCorner4().ToPoint(), frame.GetCorner3().ToPoint()};
    const Brush hatch(CreateHatchBrush(HS_DIAGCROSS, kHatchColor));
    const Region inside = FrameRegion(frame);

    // The pattern is anchored to the page, so that it runs on from one band into the next.
    POINT origin = {};
    // If the page's origin lies at device y = -200 in this band, the pattern starts there too and
    // not at the band's own top.
    LPtoDP(dc, &origin, 1);
    const SavedDC saved(dc);
    SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
    FillRgn(dc, inside, hatch);
    DrawEdges(dc, corners);
}

void DrawLabelBox(HDC dc, const std::string& label, const RECT& bounds, double room)
{
    if (label.empty())
        return;
    // The spaces keep the text off the box's edges.
    const std::string text = ' ' + label + ' ';
    const LabelStyle style;
    const SIZE margin = style.DialogUnits(2, 2);
    const Font font = style.MakeFont();
    const SavedDC saved(dc);
    SelectObject(dc, font);

    // Starts with no width; DT_CALCRECT extends the right side to fit the text and draws nothing.
    RECT measured = {bounds.left, bounds.top, bounds.left, bounds.bottom};
    const int textHeight =
        DrawTextA(dc, text.c_str(), -1, &measured, DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE);
    const int height = textHeight + margin.cy;
    // With a text 80 wide and a margin of 4, a room of 200 gives 84, and a room of 60 gives 56,
    // where the text is cut short. A room no wider than the margin gives no box.
    const int width = std::min<int>(Width(measured) + margin.cx, Truncate(room - margin.cx));
    if (width <= 0)
        return;

    // Bounds from 100 to 300 and a box 84 wide give 100 + (200 - 84) / 2 = 158. A box taller than
    // the bounds stands out above and below.
    const LONG left = bounds.left + (Width(bounds) - width) / 2;
    const LONG top = bounds.top + (Height(bounds) - height) / 2;
    RECT box = {left, top, left + width, top + height};
    FillRect(dc, &box, SolidBrush(LabelStyle::kFill).Get());
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), -1, &box,
              DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    DrawOutline(dc, box);
}

void DrawOutline(HDC dc, const RECT& rect)
{
    // A RECT excludes its right and bottom edges, so a right of 20 puts the line on pixel 19.
    const LONG right = rect.right - 1;
    const LONG bottom = rect.bottom - 1;
    DrawEdges(dc, {{{rect.left, rect.top}, {right, rect.top}, {right, bottom}, {rect.left, bottom}}});
}

} // namespace qel
