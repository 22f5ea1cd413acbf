#pragma once

// What the layout passes of all image classes work with.

#include "framework/Com.h"

#include <qel/ImageLayout.h>

#include <functional>

namespace qel {

/// The arguments of a layout pass. Either pointer may be null; appending to no collection fails.
struct LayoutRequest
{
    IQelImageCollection* collection;
    IQelImageParseItem* parentItem;
    const CQelDeviceMapping& mapping;
    const CQelFrame& frame;
    const CQelClip& clip;
    DWORD flags;
};

/// The item of an image with children, and the collection that takes theirs.
struct LayoutBranch
{
    ComPtr<IQelImageParseItem> item;
    ComPtr<IQelImageCollection> children;

    /// A child that fails keeps what it has appended, and does not stop its parent.
    void LayOutChild(IQelImage& child, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                     const CQelClip& clip, DWORD flags) const
    {
        child.Layout(children.Get(), item.Get(), &mapping, &frame, &clip, flags);
    }
};

/// Raises IllegalParentFrameUnits for a frame that is itself only a fraction of something.
void RequireAbsoluteUnits(const CQelFrame& frame);

/// Where a position, measured from the top-left corner of `parent`, lies once `parent` is turned.
CQelPosition PlaceInParent(const CQelPosition& position, const CQelFrame& parent);

ComPtr<IQelImageCollection> CreateCollection();

/// Whether the image of any parse item passes a test. Any other entry, and an item without an image, raises.
bool AnyImageOf(IQelImageCollection& collection, const std::function<bool(IQelImage*)>& test);

} // namespace qel
