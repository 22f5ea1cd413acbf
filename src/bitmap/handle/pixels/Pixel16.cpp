/*
 * Moves colour between 24-bit rows and 16-bit components, a surface being widened row by row, and
 * turns alpha into 8-bit masks.
 */
#include "bitmap/handle/pixels/Pixel16.h"

#include "bitmap/handle/MemoryDC.h"

namespace qel {

void WidenRow(const std::uint8_t* bytes, CQelPixel16* pixels, int width)
{
    for (CQelPixel16& pixel : std::span(pixels, width)) {
        // The low half stays zero, so 255 becomes 65280, and NarrowRow returns the same byte.
        pixel.blue = *bytes++ << 8;
        pixel.green = *bytes++ << 8;
        pixel.red = *bytes++ << 8;
    }
}

void NarrowRow(const CQelPixel16* pixels, std::uint8_t* bytes, int width)
{
    for (const CQelPixel16& pixel : std::span(pixels, width)) {
        *bytes++ = HIBYTE(pixel.blue);
        *bytes++ = HIBYTE(pixel.green);
        *bytes++ = HIBYTE(pixel.red);
    }
}

void MatteToMask(const CQelPixel16* matte, std::uint8_t* mask, int width)
{
    // Alpha from 65280 up gives 0, alpha below 256 gives 255.
    for (const CQelPixel16& pixel : std::span(matte, width))
        *mask++ = UINT8_MAX - HIBYTE(pixel.alpha);
}

void DibToPixels16(const CQelMemoryDC& surface, Pixels16& pixels)
{
    const std::size_t width = surface.Width();
    // Elements that a reused buffer already holds keep their alpha.
    pixels.resize(width * surface.Height());
    for (int y = 0; y < surface.Height(); ++y)
        WidenRow(surface.Row(y).data(), &pixels[y * width], surface.Width());
}

} // namespace qel
