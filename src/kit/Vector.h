#pragma once

// Vector drawings: metafiles made from outside bytes, and their painting at any angle.

#include "framework/Handles.h"
#include "kit/Result.h"

#include <span>

namespace kit {

/// Both answer null for broken framing. The records of a Windows metafile that break a rule are left out
/// before the system converts them, and those of an enhanced one when it is painted. An enhanced one whose
/// header counts fewer objects than its records make is held with a table for all of them.
qel::EnhancedMetafile MakeEnhancedMetafile(std::span<const BYTE> bits);
/// The bits of a Windows metafile, converted. `mapMode` and `extent` are those of a METAFILEPICT.
qel::EnhancedMetafile ConvertMetafile(std::span<const BYTE> bits, LONG mapMode, LONG extent);

/// Stretches a drawing to a rectangle and turns it about the centre, counter-clockwise. In the second and the
/// fourth quadrant its width and height are exchanged first, so that every quarter turn fills the rectangle.
Result PaintVector(HDC dc, HENHMETAFILE drawing, const RECT& destination, double turns);

} // namespace kit
