#pragma once

// An item states its frame and clip in the composite's own space: a rectangle of the composite's size with
// the origin in its top-left corner. These carry them onto the frame where the composite has come to lie, so
// that they are scaled, moved and turned with it. Units that do not go together raise a layout error.

#include <qel/Geometry.h>

namespace qel {

/// Refuses, with a cause for the host, a unit that the library does not know. Whether a unit goes with the
/// composite's size is told when it is drawn, since the size may change before that.
void RequireItemUnits(const CQelFrame& frame);
void RequireItemUnits(const CQelClip& clip);

/// A space without width or height gives the default frame.
CQelFrame EvaluateItemMapping(const CQelFrame& item, const CQelSize& space, const CQelFrame& composite);
CQelClip ComputeItemFrame(const CQelClip& clip, const CQelSize& space, const CQelFrame& composite);

} // namespace qel
