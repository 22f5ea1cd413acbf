/*
 * Turns the lengths of an effect into device pixels and carries out its painting. `Paint` finds
 * the area that the effect can reach, has the image's coverage rendered into a mask, lets the
 * effect reshape it, and blends the colour through the result.
 */
#include "effects/layer/EffectPass.h"

#include "effects/Rewrite.h"
#include "foundation/Exception.h"
#include "foundation/Geometry.h"
#include "framework/ComError.h"
#include "image/layout/Layout.h"

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

/// Short enough for a few of them to be added to a device coordinate.
constexpr double kLongestLength = 1 << 20;

double ExactPixels(double length, QelUnit unit, const CQelDeviceMapping& mapping, const RECT& bounds)
{
    switch (unit) {
    case QelUnit::Pixels:
        return length;
    case QelUnit::Fraction:
        return std::min(Width(bounds), Height(bounds)) * length;
    case QelUnit::Inches:
    case QelUnit::Millimetres:
    case QelUnit::Twips:
        // One factor serves both axes, the mean of the two scales, so a length is the same across
        // and down.
        return ConvertUnitValue(length, unit, mapping.unit) / ((mapping.scaleX + mapping.scaleY) / 2);
    default:
        throw IllegalChildFrameUnits();
    }
}

} // namespace

int EffectLengthToPixels(float length, long units, const CQelDeviceMapping& mapping, const RECT& bounds)
{
    RequireAbsoluteUnits(mapping.parentFrame);
    const double pixels = ExactPixels(length, static_cast<QelUnit>(units), mapping, bounds);
    // Written as a negation so that NaN, for which every comparison is false, is refused too.
    // Negative lengths pass, and the effects test for them.
    if (!(std::abs(pixels) <= kLongestLength))
        throw CQelOleException(E_INVALIDARG);
    return Truncate(pixels);
}

CQelMaskBitmap RenderImageMask(IQelBitmap& coverage, SIZE size, int inset)
{
    // The mask starts at 255, and `Print` replaces only the inner rectangle. An image of 100 by 50
    // at an inset of 8 gives 116 by 66.
    CQelMaskBitmap mask(size.cx + 2 * inset, size.cy + 2 * inset);
    mask.Print(coverage, {inset, inset, size.cx + inset, size.cy + inset});
    return mask;
}

void EffectPass::Paint(COLORREF color, float opacity, int margin, BorrowedWork<CQelMaskBitmap&> shape,
                       POINT shift) const
{
    if (!coverage)
        ThrowComError(E_POINTER);
    // Only this rectangle is shifted; the mask is built from the unshifted size and placed at its
    // corner. Bounds at (10, 10) with the shift {7, -7} and a margin of 8 put the corner at (9,
    // -5).
    RECT reach = bounds;
    OffsetRect(&reach, shift.x, shift.y);
    // A margin gives even empty bounds an area, so they are tested separately below.
    InflateRect(&reach, margin, margin);
    // Most bands of a page are not reached at all.
    if (const RECT visible = VisiblePart(target, reach); IsRectEmpty(&bounds) || IsRectEmpty(&visible))
        return;

    // Covers the whole reach and not just the visible part, so that the levels do not depend on
    // the band being drawn.
    CQelMaskBitmap mask = RenderImageMask(*coverage, {Width(bounds), Height(bounds)}, margin);
    shape(mask);
    BlendColorThroughMask(target, {reach.left, reach.top}, mask, color, opacity);
}

} // namespace qel
