/*
 * Orders the corners of a rectangle and fills it with FillRect, or as a polygon when the world
 * transform rotates or shears. The transform is examined once, in the constructor, so a filler
 * must be made after the transform is set.
 */
#include "content/barcode/Filler.h"

#include <algorithm>
#include <iterator>

namespace qel {

namespace {

bool IsTurned(HDC dc)
{
    XFORM transform;
    return GetWorldTransform(dc, &transform) && (transform.eM12 != 0 || transform.eM21 != 0);
}

} // namespace

Filler::Filler(HDC dc, COLORREF color) : m_dc(dc), m_brush(SolidBrush(color)), m_turned(IsTurned(dc)) {}

void Filler::operator()(const RECT& rect) const
{
    const auto [left, right] = std::minmax(rect.left, rect.right);
    const auto [top, bottom] = std::minmax(rect.top, rect.bottom);
    if (!m_turned) {
        const RECT ordered = {left, top, right, bottom};
        FillRect(m_dc, &ordered, m_brush);
        return;
    }
    POINT corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    // A polygon costs time for every row it spans, seen or not.
    constexpr LONG kFurthest = 1 << 19;
    for (POINT& corner : corners)
        corner = {std::clamp(corner.x, -kFurthest, kFurthest), std::clamp(corner.y, -kFurthest, kFurthest)};
    const Selection brush(m_dc, m_brush);
    // The null pen keeps the polygon from getting an outline in whatever pen the device context
    // holds.
    const Selection pen(m_dc, GetStockObject(NULL_PEN));
    Polygon(m_dc, corners, std::size(corners));
}

} // namespace qel
