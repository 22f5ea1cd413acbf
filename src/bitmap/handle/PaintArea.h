#pragma once

#include <windows.h>

namespace qel {

/// Where an image lands: after a quarter or three-quarter turn the destination has the same centre, and its
/// width and height exchanged.
RECT TurnedDestination(const RECT& destination, float rotation);

/// The part of the turned destination that the target's clip box lets through; all 0 when there is none.
RECT VisibleArea(HDC target, const RECT& destination, float rotation);

/// The size that an image had before a rotation grew its canvas to `size`. Meaningless when no rectangle
/// turned by that much has such a canvas.
SIZE UnrotatedSize(SIZE size, double rotation);

} // namespace qel
