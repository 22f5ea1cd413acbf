#pragma once

// A camera's JPEG keeps colour at half the resolution of brightness, and its decoder smooths the colour back
// up, so the colour of a strand one or two pixels wide is spread over four pixels and fades. Keying goes by
// colour, so such strands fade from the matte too. Brightness keeps them; and where one colour mixes with
// another, as a strand does with the backdrop, colour changes with brightness along a line. So a local fit
// of colour against brightness, blurred as the colour was, gives the colour back at brightness's resolution.

#include "keyer/Color.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace keyer {

/// Brightness, with the weights of JPEG's colour transform.
inline float LumaOf(Color color)
{
    return 0.299f * color.red + 0.587f * color.green + 0.114f * color.blue;
}

/// The square of a colour difference's part that is not brightness.
inline float ChromaSquared(Color difference)
{
    const float brightness = LumaOf(difference);
    return (difference.red - brightness) * (difference.red - brightness) +
           (difference.blue - brightness) * (difference.blue - brightness);
}

/// The steps of `ColorPattern` count on the first pair of each this many rows (one pair in 32), which tells
/// plainly enough.
constexpr int kStepRows = 64;

/// What tells whether a picture's colour was halved, summed over 2 x 2 blocks of pixels from its first, so
/// that parts of a picture can be summed apart: the colour's pattern that alternates from pixel to pixel both
/// ways, which a decoder of halved colour cannot make, beside that of brightness. And where the pairs of
/// pixels lie that the colour was halved over: the decoder blends each pair's colour with its neighbours',
/// so the colour steps less between the pixels of a pair than from one pair to the next.
struct ColorPattern
{
    double luma = 0;
    double color = 0;
    double blocks = 0;
    /// The squared steps of colour, along rows and down columns, from the first pixel of each block to the
    /// next one in the block and to the last one of the block before.
    std::array<double, 2> inBlocks = {};
    std::array<double, 2> betweenBlocks = {};

    /// The blocks of the two rows from `y`, an even row, whose colours `at(row, x)` gives for the rows from
    /// one above `y` (-1) to one below it (1). Rows and columns before the first count for nothing.
    template <class ColorAt>
    [[gnu::always_inline]] void AddRows(int width, int y, const ColorAt& at)
    {
        for (int x = 0; x + 1 < width; x += 2) {
            const Color pattern = at(0, x) - at(0, x + 1) - at(1, x) + at(1, x + 1);
            const float brightness = LumaOf(pattern);
            luma += brightness * brightness;
            color += ChromaSquared(pattern);
            ++blocks;
        }
        if (y % kStepRows != 0)
            return;
        for (int x = 0; x + 1 < width; x += 2) {
            const Color first = at(0, x);
            inBlocks[0] += ChromaSquared(at(0, x + 1) - first);
            inBlocks[1] += ChromaSquared(at(1, x) - first);
            if (x > 0)
                betweenBlocks[0] += ChromaSquared(at(0, x - 1) - first);
            if (y > 0)
                betweenBlocks[1] += ChromaSquared(at(-1, x) - first);
        }
    }
    void Add(const ColorPattern& other);
    /// Whether the colour has lost what only full resolution holds.
    bool IsSubsampled() const;
    /// The places of the first column and row in the pairs that the colour was halved over: 0 where they
    /// begin a pair, 1 where they end one.
    int PlaceX() const { return inBlocks[0] > betweenBlocks[0]; }
    int PlaceY() const { return inBlocks[1] > betweenBlocks[1]; }
};

ColorPattern ColorPatternOf(const Image& image);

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
    /// and a rebuilt pixel does not change what its neighbours are rebuilt from. `placeX` and `placeY` are
    /// the places of the image's first column and row in the pairs of pixels that its colour was halved over.
    void Rebuild(Pixel* pixels, int width, int height, std::span<const std::uint8_t> alpha, int placeX,
                 int placeY);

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
    /// The places of the image's and of the tile's first column and row in their pairs.
    int m_imagePlaceX = 0;
    int m_imagePlaceY = 0;
    int m_placeX = 0;
    int m_placeY = 0;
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
    std::vector<float> m_weights;
};

/// How far the rebuilt colour reaches; the neighbourhood gives this up of its reach.
constexpr int kColorReach = 6;

} // namespace keyer
