#include "foundation/Geometry.h"

#include <algorithm>
#include <span>

using namespace qel;

namespace {

bool IsOneUprightFrame(const CQelClip& clip)
{
    return clip.kind == QelClipKind::OneFrame && IsAxisAligned(clip.frame.rotation);
}

std::span<const CQelFrame> FramesOf(const CQelClip& clip)
{
    return clip.kind == QelClipKind::Intersection ? std::span(clip.frames, clip.FrameCount())
                                                  : std::span(&clip.frame, 1);
}

struct Extent
{
    double centre;
    double length;
};

Extent Overlap(Extent a, Extent b)
{
    const double lowA = a.centre - a.length / 2;
    const double lowB = b.centre - b.length / 2;
    const double low = std::max(lowA, lowB);
    const double length = std::min(lowA + a.length, lowB + b.length) - low;
    return {low + length / 2, length};
}

} // namespace

CQelFrame CQelClip::IntersectFrames(const CQelFrame& first, const CQelFrame& second)
{
    const CQelFrame a = first.GetBounds();
    const CQelFrame b = second.ConvertUnits(a.unit).GetBounds();
    const Extent across = Overlap({a.x, a.width}, {b.x, b.width});
    const Extent down = Overlap({a.y, a.height}, {b.y, b.height});
    if (across.length > 0 && down.length > 0)
        return {a.unit, across.centre, down.centre, across.length, down.length};
    return {a.unit, 0, 0, 0, 0};
}

CQelClip CQelClip::Combine(const CQelClip& inner) const
{
    if (inner.kind == QelClipKind::WholeParent)
        return kind == QelClipKind::WholeParent ? CQelClip{} : *this;
    if (kind == QelClipKind::WholeParent)
        return inner;
    if (IsOneUprightFrame(*this) && IsOneUprightFrame(inner))
        return {QelClipKind::OneFrame, IntersectFrames(frame, inner.frame)};

    const auto own = FramesOf(*this);
    const auto added = FramesOf(inner);
    CQelClip combined = *this;
    if (own.size() + added.size() < kMaxFrames) {
        combined.kind = QelClipKind::Intersection;
        combined.count = own.size() + added.size();
        std::ranges::copy(added, std::ranges::copy(own, combined.frames).out);
    }
    return combined;
}
