/*
 * Lays out and draws a composite by walking its items and handing each child a frame and a clip.
 * CalcFrame and DrawItems both turn the parent's frame into the composite's own through OwnFrame
 * and leave the walk to ForEachChild, so both place a child by the same sums. Lookups take part in
 * layout alone.
 */
#include "image/composite/CompositeImage.h"
#include "image/composite/Placement.h"
#include "image/render/Drawing.h"

#include <climits>

namespace qel {

namespace {

constexpr RECT kUnbounded = {LONG_MIN, LONG_MIN, LONG_MAX, LONG_MAX};

/// Lookups have no place. They are laid out only so that a host finds them with the rest of the tree.
constexpr CQelFrame kLookupFrame = {QelUnit::Pixels, 0, 0, 1, 1};

} // namespace

void CQelCompositeImage::CalcFrame(const LayoutRequest& request)
{
    RequireAbsoluteUnits(request.frame);
    if (IsAlreadyLaidOut(request))
        return;

    const CQelFrame ownFrame = OwnFrame(request.frame);
    const LayoutBranch branch = AppendBranch(request, ownFrame);
    CQelDeviceMapping mapping = request.mapping;
    mapping.target = kUnbounded;
    DWORD flags = request.flags;
    // Only the flags passed on gain this one. The test below reads request.flags, so the children
    // are still laid out, but their own children are not.
    if (flags & QelLayoutOneLevel)
        flags |= QelLayoutNoDescent;

    if (!(request.flags & QelLayoutNoDescent)) {
        ForEachChild(ownFrame, request.clip,
                     [&](IQelImage& child, const CQelFrame& frame, const CQelClip& clip) {
                         branch.LayOutChild(child, mapping, frame, clip, flags);
                     });
    }
    // This does not depend on descent: lookups are laid out even under QelLayoutNoDescent, and
    // with an empty clip instead of the request's.
    if (flags & QelLayoutLookups && !(flags & QelLayoutNoLookups)) {
        for (const auto& lookup : m_lookups.Snapshot()) {
            if (const ComPtr<IQelImage> object = lookup->image)
                branch.LayOutChild(*object, mapping, kLookupFrame, {}, flags);
        }
    }
}

void CQelCompositeImage::DrawItems(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                                   const CQelClip& clip, DWORD flags, CQelDrawCallback* callback)
{
    RequireAbsoluteUnits(frame);
    const CQelFrame ownFrame = OwnFrame(frame);
    if (!MeetsTarget(mapping, ownFrame))
        return;
    ForEachChild(ownFrame, clip,
                 [&](IQelImage& child, const CQelFrame& childFrame, const CQelClip& childClip) {
                     DrawChild(child, dc, mapping, childFrame, childClip, flags, callback);
                 });
}

// Pixels have no length of their own, so they are scaled to the parent. Any other size is taken at its word.
CQelFrame CQelCompositeImage::OwnFrame(const CQelFrame& parent)
{
    if (m_size.unit == QelUnit::Pixels)
        return FrameByLayoutMode(parent);
    CQelFrame frame = parent.ConvertUnits(m_size.unit);
    // The size is set after the conversion because m_size is already in that unit. Position and
    // rotation still come from the parent.
    frame.width = m_size.width;
    frame.height = m_size.height;
    return frame;
}

void CQelCompositeImage::ForEachChild(const CQelFrame& ownFrame, const CQelClip& clip,
                                      BorrowedWork<IQelImage&, const CQelFrame&, const CQelClip&> visit) const
{
    // The snapshot fixes which items are visited but shares their records, so a frame or clip
    // edited during the walk counts for the items still to come.
    for (const auto& item : m_items.Snapshot()) {
        if (const ComPtr<IQelImage> child = item->image) {
            const CQelFrame frame = EvaluateItemMapping(item->frame, m_size, ownFrame);
            visit(*child, frame, clip.Combine(ComputeItemFrame(item->clip, m_size, ownFrame)));
        }
    }
}

} // namespace qel
