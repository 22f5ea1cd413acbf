#pragma once

#include "kit/Bitmap.h"

namespace kit {

/// How `Paint` scales.
enum class DisplayMode
{
    Plain = 0,
    Resample = 0x200,
    Bicubic = 0x400,
};

/// Sets the calling thread's display mode, at first `Plain`, and answers the one it replaces.
DisplayMode SetDisplayMode(DisplayMode mode);

/// Paints the part `source` of a bitmap onto the logical rectangle `destination`, through the context's
/// mapping, world transform and clip, without reading the target. Alpha plays no part.
///
/// `source` counts rows from the top of the picture whatever the row order; where it reaches beyond the
/// bitmap nothing is painted. A rectangle whose sides are exchanged mirrors, and an empty one paints nothing.
Result Paint(HDC dc, const Bitmap& bitmap, const RECT& source, const RECT& destination,
             DWORD rasterOperation = SRCCOPY);

} // namespace kit
