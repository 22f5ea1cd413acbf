#pragma once

// A camera's JPEG keeps colour at half the resolution of brightness, and its decoder smooths the colour back
// up, so the colour of a strand one or two pixels wide is spread over four pixels and fades. Keying goes by
// colour, so such strands fade from the matte too. Brightness keeps them; and where one colour mixes with
// another, as a strand does with the backdrop, colour changes with brightness along a line. So a local fit
// of colour against brightness, blurred as the colour was, gives the colour back at brightness's resolution.

#include "keyer/Color.h"

#include <vector>

namespace keyer {

/// Whether the colour has lost what only full resolution holds: its pattern that alternates from pixel to
/// pixel both ways, which a decoder of halved colour cannot make, is faint beside that of brightness.
bool ColorIsSubsampled(const Image& image);

/// Rebuilds the colour of images from their brightness. Each pixel depends on those within `kColorReach`.
/// Its buffers are kept from one image to the next, since fresh memory is slow to come by.
class ColorRebuilder
{
public:
    /// The image's pixels with their colour rebuilt, valid until the next call.
    const Pixel* Rebuild(const Image& image);

private:
    void RebuildStrip(const Image& image, int first, int last);
    /// Gives a colour difference the detail that the blur took from brightness, in proportion.
    void Fit(std::vector<float>& plane);

    std::vector<Pixel> m_rebuilt;
    int m_width = 0;
    int m_rows = 0;
    // One strip's planes: brightness sharp and blurred, the blurred brightness's local mean and variance,
    // the two colour differences, and room for the filters.
    std::vector<float> m_luma;
    std::vector<float> m_blurred;
    std::vector<float> m_meanLuma;
    std::vector<float> m_lumaVariance;
    std::vector<float> m_red;
    std::vector<float> m_blue;
    std::vector<float> m_meanPlane;
    std::vector<float> m_slope;
    std::vector<float> m_scratch;
    std::vector<float> m_line;
};

/// Within a reach of 16 pixels, the default, by some margin.
constexpr int kColorReach = 6;

} // namespace keyer
