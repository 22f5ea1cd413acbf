#pragma once

// A drawing can be cut into horizontal bands, which bounds the memory of its offscreen copies.

#include <windows.h>

namespace qel {

/// Whether a rectangle has pixels, and few enough along each side to be cut up and copied. A host that does
/// not care passes one that spans all coordinates.
bool IsBounded(const RECT& rect);

/// As the registry asks: at least one band, and none without a row.
int GetRenderBandCount(const RECT& target);

RECT BandRect(const RECT& target, int index, int count);

} // namespace qel
