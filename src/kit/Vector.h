#pragma once

// Vector drawings: metafiles made from outside bytes, and their painting at any angle.

#include "framework/Handles.h"
#include "kit/Result.h"

#include <span>

namespace kit {

/// Both answer null unless every length in the bits lies within them: the system's players trust those.
qel::EnhancedMetafile MakeEnhancedMetafile(std::span<const BYTE> bits);
/// The bits of a Windows metafile, converted. `mapMode` and `extent` are those of a METAFILEPICT.
qel::EnhancedMetafile ConvertMetafile(std::span<const BYTE> bits, LONG mapMode, LONG extent);

/// Stretches a drawing to a rectangle and turns it about the centre, counter-clockwise. In the second and the
/// fourth quadrant its width and height are exchanged first, so that every quarter turn fills the rectangle.
Result PaintVector(HDC dc, HENHMETAFILE drawing, const RECT& destination, double turns);

} // namespace kit
