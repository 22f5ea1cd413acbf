#pragma once

#include "kit/Bitmap.h"

namespace kit {

/// The entries of a palette at that depth; 0 above 8 bits.
constexpr std::size_t PaletteSize(int bitsPerPixel)
{
    return bitsPerPixel >= 1 && bitsPerPixel <= 8 ? std::size_t{1} << bitsPerPixel : 0;
}

/// The 256 greys, ascending.
Colors GreyPalette();
bool IsGreyPalette(Colors palette);

/// Black and white, the 16 colours of Windows, or a colour cube with greys; none above 8 bits.
Colors StandardPalette(int bitsPerPixel);

/// The index of the entry that is closest to a colour.
BYTE NearestEntry(Colors palette, RGBQUAD color);

} // namespace kit
