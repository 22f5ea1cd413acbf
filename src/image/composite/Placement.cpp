/*
 * Carries an item's frame or clip from a composite's own space onto the frame where the composite
 * lies. SpaceIn restates the size of the space in the item's unit, EvaluateItemMapping turns the
 * item's place and size into shares of it and applies them to the composite's frame, and
 * ComputeItemFrame repeats this for the frames of a clip. RequireItemUnits is a separate, earlier
 * check of the unit alone.
 */
#include "image/composite/Placement.h"

#include "foundation/Exception.h"
#include "foundation/Geometry.h"

#include <cmath>

namespace qel {

namespace {

/// The composite's space, measured in the unit of one of its items.
CQelSize SpaceIn(QelUnit unit, const CQelSize& space)
{
    using enum QelUnit;
    switch (unit) {
    case Fraction:
        return {Fraction, 1, 1};
    case Inches:
    case Millimetres:
    case Twips:
        // No resolution is at hand here, so a physical length cannot be set against pixels or
        // fractions.
        if (space.unit == Pixels || space.unit == Fraction)
            throw IllegalParentFrameUnits();
        return space.ConvertUnits(unit);
    case Device:
    case Pixels:
        if (space.unit == unit)
            return space;
    }
    throw IllegalChildFrameUnits();
}

} // namespace

void RequireItemUnits(const CQelFrame& frame)
{
    // Takes Twips as the highest known unit, so a unit added after it is refused until this bound
    // moves.
    if (frame.unit > QelUnit::Twips)
        throw CQelDescribedException(E_UNEXPECTED,
                                     "An item's frame or clip is in no unit that the library knows");
}

void RequireItemUnits(const CQelClip& clip)
{
    if (clip.kind == QelClipKind::OneFrame)
        RequireItemUnits(clip.frame);
    for (int i = 0; clip.kind == QelClipKind::Intersection && i < clip.FrameCount(); ++i)
        RequireItemUnits(clip.frames[i]);
}

CQelFrame EvaluateItemMapping(const CQelFrame& item, const CQelSize& space, const CQelFrame& composite)
{
    // Both sizes are divisors below.
    if (space.width == 0 || space.height == 0)
        return {};

    const CQelSize whole = SpaceIn(item.unit, space);
    // Frames are placed by their centre. With a space 200 wide and a composite 400 wide centred on
    // 300, x = 50 gives (50 - 100) / 200 * 400 + 300 = 200.
    const PointF upright{(item.x - whole.width / 2) / whole.width * composite.width + composite.x,
                         (item.y - whole.height / 2) / whole.height * composite.height + composite.y};
    const PointF centre = RotatePoint(upright, {composite.x, composite.y}, composite.rotation);
    const double rotation = item.rotation + composite.rotation;
    // Whole turns are dropped and the sign is kept: 0.75 + 0.5 gives 0.25.
    return {composite.unit,
            centre.x,
            centre.y,
            item.width / whole.width * composite.width,
            item.height / whole.height * composite.height,
            rotation - std::trunc(rotation)};
}

CQelClip ComputeItemFrame(const CQelClip& clip, const CQelSize& space, const CQelFrame& composite)
{
    if (clip.kind == QelClipKind::OneFrame)
        return {clip.kind, EvaluateItemMapping(clip.frame, space, composite)};
    if (clip.kind != QelClipKind::Intersection)
        return {};

    // The copy keeps the kind and the number of frames, so that only the frames need replacing.
    CQelClip carried = clip;
    for (int i = 0; i < clip.FrameCount(); ++i)
        carried.frames[i] = EvaluateItemMapping(clip.frames[i], space, composite);
    return carried;
}

} // namespace qel
