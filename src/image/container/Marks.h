#pragma once

// What an editor sees of a container that has nothing to show. Marks are only an aid, so a graphics call that
// fails is passed over. Frames are in device units, and the device context is left as it was.

#include <qel/Geometry.h>

#include <string>

namespace qel {

/// A grey, cross-hatched quadrilateral that follows the turned frame.
void DrawHatchedFrame(HDC dc, const CQelFrame& frame);

/// An upright box with a label in the middle of `bounds`. It stays a margin narrower than `room`, and a label
/// that does not fit ends in an ellipsis. An empty label has no box.
void DrawLabelBox(HDC dc, const std::string& label, const RECT& bounds, double room);

/// A grey line along the outermost pixels of a rectangle.
void DrawOutline(HDC dc, const RECT& rect);

} // namespace qel
