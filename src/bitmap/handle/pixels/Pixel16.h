#pragma once

#include <cstdint>
#include <vector>

namespace qel {

class CQelMemoryDC;

/// The keying engine's pixel. In a buffer a colour byte is the high half of its component.
struct CQelPixel16
{
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    std::uint16_t alpha = 0; ///< the coverage of the foreground
};

/// Rows from the top, without padding.
using Pixels16 = std::vector<CQelPixel16>;

// Between a run of pixels and their blue, green and red bytes. Alpha is left alone.
void WidenRow(const std::uint8_t* bytes, CQelPixel16* pixels, int width);
void NarrowRow(const CQelPixel16* pixels, std::uint8_t* bytes, int width);

/// Turns the coverage of a run of pixels into a mask, where 0 keeps a pixel.
void MatteToMask(const CQelPixel16* matte, std::uint8_t* mask, int width);

/// Sizes the buffer to the surface and reads that.
void DibToPixels16(const CQelMemoryDC& surface, Pixels16& pixels);

} // namespace qel
