/*
 * Paints the target grey and centres a framed label on it that turns with the barcode. The font is
 * selected before the text is measured, and the box is worked out from that extent before anything
 * of the label is drawn.
 */
#include "content/barcode/Placeholder.h"

#include "content/barcode/Filler.h"
#include "content/barcode/Placement.h"
#include "image/render/LabelStyle.h"

namespace qel {

namespace {

constexpr COLORREF kBackground = RGB(194, 194, 194);

/// The corner of its rectangle at which a turned text begins.
POINT ReferenceCorner(const RECT& text, int quarterTurns)
{
    // Indexed by quarter turns against the clock. After one quarter the text runs upwards, so its
    // own top left corner lies at the lower left of the rectangle.
    const POINT corners[] = {
        {text.left, text.top}, {text.left, text.bottom}, {text.right, text.bottom}, {text.right, text.top}};
    return corners[quarterTurns];
}

/// With the device context's own pen.
void Outline(HDC dc, const RECT& box)
{
    // FillRect leaves out the right and bottom edges while Polyline paints on its points, so the
    // line is drawn one unit further in to lie on the filled box.
    const LONG right = box.right - 1;
    const LONG bottom = box.bottom - 1;
    const POINT closed[] = {
        {box.left, box.top}, {right, box.top}, {right, bottom}, {box.left, bottom}, {box.left, box.top}};
    Polyline(dc, closed, std::size(closed));
}

} // namespace

void DrawPlaceholder(HDC dc, const std::string& text, const RECT& target, float rotation)
{
    Filler(dc, kBackground)(target);

    const std::string label = ' ' + text + ' ';
    const LabelStyle style;
    const Font font = style.MakeFont(Truncate(rotation * kFullAngle));
    const SavedDC saved(dc);
    SelectObject(dc, font);
    SIZE extent = {};
    GetTextExtentPoint32A(dc, label.data(), label.size(), &extent);

    const int quarterTurns = QuarterTurns(rotation);
    const bool sideways = quarterTurns % 2 != 0;
    // Windows measures the text as if it were level, whatever the angle of the font.
    if (sideways)
        std::swap(extent.cx, extent.cy);
    const LONG left = target.left + Width(target) / 2 - extent.cx / 2;
    const LONG top = target.top + Height(target) / 2 - extent.cy / 2;
    const RECT labelRect = {left, top, left + extent.cx, top + extent.cy};

    const SIZE margin = sideways ? style.DialogUnits(1.5, 1) : style.DialogUnits(1, 1.5);
    RECT box = labelRect;
    InflateRect(&box, margin.cx, margin.cy);
    // PtInRect does not count the right and bottom edges as inside, so a box that just reaches
    // them is left out too.
    if (!PtInRect(&target, {box.left, box.top}) || !PtInRect(&target, {box.right, box.bottom}))
        return;

    Filler(dc, LabelStyle::kFill)(box);
    SetBkMode(dc, TRANSPARENT);
    const POINT corner = ReferenceCorner(labelRect, quarterTurns);
    TextOutA(dc, corner.x, corner.y, label.data(), label.size());
    Outline(dc, box);
}

} // namespace qel
