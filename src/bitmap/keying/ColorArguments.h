#pragma once

// The colours that a host passes to the keying engine: one COLORREF, or a two-dimensional array of them.
// Anything else raises E_INVALIDARG.

#include "bitmap/handle/pixels/Pixel16.h"

#include <oaidl.h>

namespace qel {

Pixels16 VariantToColors16(const VARIANT& colors);

/// An array gives the mean of its colours.
CQelPixel16 VariantToColor16(const VARIANT& color);

} // namespace qel
