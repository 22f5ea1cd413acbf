/*
 * Thins GreyPalette evenly: a ramp of 16 entries takes its entries 0, 17, 34 and so on to 255.
 */
#include "kit/codecs/formats/Formats.h"

#include "kit/Palette.h"

namespace kit {

std::vector<RGBQUAD> GreyRamp(int bitsPerSample)
{
    std::vector<RGBQUAD> ramp(PaletteSize(bitsPerSample));
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = GreyPalette()[i * 255 / (ramp.size() - 1)];
    return ramp;
}

} // namespace kit
