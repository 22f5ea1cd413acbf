#include "effects/Rewrite.h"

#include "bitmap/handle/MemoryDC.h"
#include "foundation/Geometry.h"
#include "image/render/OffscreenDC.h"

#include <algorithm>

namespace qel {

namespace {

/// Few enough for a strip to stay in the processor's cache from its reading to its writing.
constexpr LONG kStripPixels = 1 << 17;

} // namespace

RECT VisiblePart(HDC target, const RECT& area)
{
    RECT visible = area;
    RECT box;
    if (CQelOffscreenDC::CanReadBack(target) && GetClipBox(target, &box) != ERROR) {
        // The box of a mapping mode whose axes run the other way comes with its sides exchanged.
        const auto [left, right] = std::minmax(box.left, box.right);
        const auto [top, bottom] = std::minmax(box.top, box.bottom);
        const RECT ordered = {left, top, right, bottom};
        IntersectRect(&visible, &area, &ordered);
    }
    return visible;
}

void RewriteRows(HDC target, const RECT& area, BorrowedWork<std::span<BYTE>, LONG> change)
{
    // Some such targets let the copy succeed, and deliver a blank.
    if (!CQelOffscreenDC::CanReadBack(target))
        throw CQelGdiException("BitBlt", Where::current(), ERROR_NOT_SUPPORTED);
    if (IsRectEmpty(&area))
        return;

    const LONG rows = std::clamp(kStripPixels / Width(area), 1L, Height(area));
    const CQelMemoryDC copy(target, Width(area), rows);
    for (LONG top = area.top; top < area.bottom; top += rows) {
        const RECT strip = {area.left, top, area.right, std::min(top + rows, area.bottom)};
        copy.CopyFrom(target, strip);
        for (LONG y = strip.top; y < strip.bottom; ++y)
            change(copy.Row(y - top), y);
        copy.CopyTo(target, strip);
    }
}

} // namespace qel
