// The steps of the layout pass that the image classes share.

#include "framework/ComError.h"
#include "image/base/ImageBase.h"
#include "image/layout/ParseItem.h"

namespace qel {

namespace {

// Builds the parse item for one image and adds it to the request's collection. The item holds the
// frame and clip twice, as given and mapped to the device, while the position is stored mapped
// only.
ComPtr<IQelImageParseItem> AppendItem(const CQelImageBase& image, const LayoutRequest& request,
                                      const CQelFrame& frame, const CQelClip& clip,
                                      IQelImageCollection* children)
{
    // Placed against the frame the parent gave, not against the frame fitted for the image itself.
    const CQelPosition position = PlaceInParent(image.GetPosition(), request.frame);
    if (!request.collection)
        ThrowComError(E_POINTER);

    const ComPtr<CQelImageParseItem> item = MakeObject<CQelImageParseItem>();
    // A flat list has no nesting to show who belongs to whom, so the item names its parent
    // instead.
    if (request.flags & QelLayoutFlat)
        item->parent = request.parentItem;
    item->image = image.GetImageInterface();
    item->frame = frame;
    item->clip = clip;
    item->innerFrame = request.mapping.MapFrame(frame);
    item->innerClip = request.mapping.MapClip(clip);
    item->position = request.mapping.MapPosition(position);
    item->children = children;

    const ComPtr<IQelImageParseItem> entry = item->As<IQelImageParseItem>();
    // A failure of the host's collection ends the layout pass here.
    PassOnFailure(request.collection->Add(entry.Get()), request.collection);
    return entry;
}

} // namespace

bool CQelImageBase::IsAlreadyLaidOut(const LayoutRequest& request) const
{
    // Images are compared as COM objects, not by content. Without a collection the answer is no,
    // and AppendItem then raises E_POINTER.
    return (request.flags & QelLayoutSkipHeld) && request.collection &&
           AnyImageOf(*request.collection, [&](IQelImage* held) { return SameObject(held, m_interface); });
}

void CQelImageBase::LayOutLeaf(const LayoutRequest& request, const CQelClip& clip) const
{
    if (!IsAlreadyLaidOut(request))
        AppendItem(*this, request, request.frame, clip, nullptr);
}

LayoutBranch CQelImageBase::AppendBranch(const LayoutRequest& request, const CQelFrame& ownFrame) const
{
    // In a flat layout the children go into the same collection as their parent and follow it
    // there, since the parent is added first.
    if (request.flags & QelLayoutFlat)
        return {AppendItem(*this, request, ownFrame, request.clip, nullptr), request.collection};
    // The entry receives the collection while it is still empty; the caller fills it through the
    // returned branch.
    const ComPtr<IQelImageCollection> children = CreateCollection();
    return {AppendItem(*this, request, ownFrame, request.clip, children.Get()), children};
}

CQelFrame CQelImageBase::FrameByLayoutMode(const CQelFrame& parent)
{
    RequireAbsoluteUnits(parent);
    // GetLayoutMode is virtual, so a container in mode Fill is placed by its child's mode and
    // size. A mode other than Fit or Cover takes the parent's frame whole.
    switch (GetLayoutMode()) {
    case QelModeFit:
        return parent.FitSize(GetSize());
    case QelModeCover:
        return parent.CoverSize(GetSize());
    default:
        return parent;
    }
}

} // namespace qel
