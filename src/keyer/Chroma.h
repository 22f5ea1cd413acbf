#pragma once

// A camera's JPEG keeps colour at half the resolution of brightness, and its decoder smooths the colour back
// up, so the colour of a strand one or two pixels wide is spread over four pixels and fades. Keying goes by
// colour, so such strands fade from the matte too. Brightness keeps them; and where one colour mixes with
// another, as a strand does with the backdrop, colour changes with brightness along a line. So a local fit
// of colour against brightness, blurred as the colour was, gives the colour back at brightness's resolution.

#include "keyer/Color.h"

#include <cstdint>
#include <span>
#include <vector>

namespace keyer {

/// Whether the colour has lost what only full resolution holds: its pattern that alternates from pixel to
/// pixel both ways, which a decoder of halved colour cannot make, is faint beside that of brightness.
bool ColorIsSubsampled(const Image& image);

/// Brightness, with the weights of JPEG's colour transform.
inline float LumaOf(Color color)
{
    return 0.299f * color.red + 0.587f * color.green + 0.114f * color.blue;
}

/// That pattern summed over 2 x 2 blocks of pixels, so that parts of a picture can be summed apart.
struct ColorPattern
{
    double luma = 0;
    double color = 0;
    double blocks = 0;

    /// A block of `a` and `b` above `c` and `d`.
    void Add(Color a, Color b, Color c, Color d)
    {
        const Color pattern = a - b - c + d;
        const float brightness = LumaOf(pattern);
        luma += brightness * brightness;
        color += (pattern.red - brightness) * (pattern.red - brightness) +
                 (pattern.blue - brightness) * (pattern.blue - brightness);
        ++blocks;
    }
    void Add(const ColorPattern& other);
    bool IsSubsampled() const;
};

/// The colour of a pixel as it came, which an image whose colour is rebuilt keeps in its pixels' low bytes:
/// only the high bytes count for keying, and they take the rebuilt colour.
inline Color OriginalOf(Pixel pixel)
{
    return {pixel.red & 0xff, pixel.green & 0xff, pixel.blue & 0xff};
}

/// The pixel with its high bytes in its low bytes too, as `OriginalOf` reads them.
inline Pixel WithOriginal(Pixel pixel)
{
    const auto both = [](std::uint16_t channel) {
        return static_cast<std::uint16_t>((channel & 0xff00) | channel >> 8);
    };
    return {both(pixel.red), both(pixel.green), both(pixel.blue), pixel.alpha};
}

/// Rebuilds the colour of images from their brightness. Each pixel depends on those within `kColorReach`.
/// Its buffers are kept from one image to the next, since fresh memory is slow to come by.
class ColorRebuilder
{
public:
    /// Columns from `left` to before `right`, rows from `top` to before `bottom`.
    struct Tile
    {
        int left;
        int right;
        int top;
        int bottom;
    };

    /// Rebuilds the colour of the image's pixels in place where a pixel within `kColorReach` is neither
    /// wholly backdrop nor wholly subject by the opacity `alpha` that its colour gives. It reads the colour
    /// as it came with `OriginalOf` and writes the high bytes alone, so the pixels keep it for other readers
    /// and a rebuilt pixel does not change what its neighbours are rebuilt from.
    void Rebuild(Pixel* pixels, int width, int height, std::span<const std::uint8_t> alpha);

    /// Where the last `Rebuild` may have changed the colour; elsewhere the pixels are the image's.
    std::span<const Tile> Rebuilt() const { return m_tiles; }

private:
    void FindSoftPixels(const Image& image, std::span<const std::uint8_t> alpha);
    bool NearSoft(const Tile& tile) const;
    void RebuildTile(Pixel* pixels, const Image& image, const Tile& tile);
    /// Fits both colour differences of the tile's planes, in one of two forms that give the same bytes.
    void FitTile();
    void FitTileAvx2();
    [[gnu::always_inline]] inline void FitPlanes();
    /// Gives a colour difference the detail that the blur took from brightness, in proportion.
    [[gnu::always_inline]] inline void Fit(std::vector<float>& plane);

    std::vector<Tile> m_tiles;
    /// Whether a pixel lies near a soft one, in rows of `m_nearStride`.
    std::vector<std::uint8_t> m_near;
    int m_nearStride = 0;
    // One tile's planes, with its margin: brightness sharp and blurred, the blurred brightness's local mean
    // and variance, the two colour differences, and room for the filters.
    int m_columns = 0;
    int m_rows = 0;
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

/// How far the rebuilt colour reaches; the neighbourhood gives this up of its reach.
constexpr int kColorReach = 6;

} // namespace keyer
