#include "keyer/Chroma.h"

#include "keyer/Bits.h"
#include "keyer/Forms.h"

#include <array>
#include <cstdint>
#include <functional>

namespace keyer {
namespace {

/// Halved colour keeps less than a tenth as much of the alternating pattern as brightness has, and full
/// colour about half as much or more even on a grey subject, since the sensor's noise is in each channel
/// alone. This lies between.
constexpr double kMostSubsampled = 0.2;
/// A picture with less alternating brightness than this per block tells nothing either way.
constexpr double kLeastPattern = 1.0;

/// Blurred brightness that varies less than this, in squared levels, is noise.
constexpr float kFlat = 2;
/// The size of the tiles rebuilt at a time, which bounds the memory beside the image. Tiles with no soft
/// pixel near are left as they are.
constexpr int kTileRows = 64;
constexpr int kTileColumns = 64;

/// Weights of the pixel itself and of those one and two pixels away on either side, summing to 1.
using Taps = std::array<float, 3>;
constexpr Taps kBox = {0.2f, 0.2f, 0.2f};
constexpr int kTapReach = 2;
/// As the halving and the decoder's smoothing blur colour at a pixel, along a row or a column, by its place
/// in its pair of pixels: the halving averages the pair, and the decoder takes 3/4 of the pair's average and
/// 1/4 of the nearer neighbouring pair's. Weights of the pixels from two before to two after.
using PlacedTaps = std::array<float, 2 * kTapReach + 1>;
constexpr std::array<PlacedTaps, 2> kBlurAsColor = {
    PlacedTaps{1 / 8.0f, 1 / 8.0f, 3 / 8.0f, 3 / 8.0f, 0},
    PlacedTaps{0, 3 / 8.0f, 3 / 8.0f, 1 / 8.0f, 1 / 8.0f},
};
/// Brightness is blurred, fitted in windows, and the windows' slopes are averaged: three filters deep.
static_assert(3 * kTapReach <= kColorReach);

/// Filters a plane both ways, the sides repeating, through two buffers: one of the plane's size and a line.
/// `across(at, x)` filters the line `at` at `x`, and `down(rows, y, out, width)` the five rows from two above
/// row `y` to two below into the row `out`.
template <class Across, class Down>
[[gnu::always_inline]] inline void Filter(std::vector<float>& plane, std::vector<float>& scratch,
                                          std::vector<float>& line, int width, int height,
                                          const Across& across, const Down& down)
{
    line.resize(width + 2 * kTapReach);
    scratch.resize(plane.size());
    for (int y = 0; y < height; ++y) {
        float* const row = &plane[static_cast<std::size_t>(y) * width];
        std::copy(row, row + width, line.begin() + kTapReach);
        std::fill_n(line.begin(), kTapReach, row[0]);
        std::fill_n(line.end() - kTapReach, kTapReach, row[width - 1]);
        const float* const at = line.data() + kTapReach;
        for (int x = 0; x < width; ++x)
            row[x] = across(at, x);
    }
    for (int y = 0; y < height; ++y) {
        std::array<const float*, 2 * kTapReach + 1> rows;
        for (int offset = -kTapReach; offset <= kTapReach; ++offset)
            rows[offset + kTapReach] =
                &plane[static_cast<std::size_t>(std::clamp(y + offset, 0, height - 1)) * width];
        float* const out = &scratch[static_cast<std::size_t>(y) * width];
        down(rows, y, out, width);
    }
    plane.swap(scratch);
}

/// Filters a plane both ways by weights that are the same on either side of a pixel.
[[gnu::always_inline]] inline void Filter(std::vector<float>& plane, std::vector<float>& scratch,
                                          std::vector<float>& line, int width, int height, const Taps& taps)
{
    Filter(
        plane, scratch, line, width, height,
        [&](const float* at, int x) {
            return taps[0] * at[x] + taps[1] * (at[x - 1] + at[x + 1]) + taps[2] * (at[x - 2] + at[x + 2]);
        },
        [&](const auto& rows, int, float* out, int columns) {
            const float *const above2 = rows[0], *const above = rows[1], *const centre = rows[2],
                               *const below = rows[3], *const below2 = rows[4];
            for (int x = 0; x < columns; ++x)
                out[x] =
                    taps[0] * centre[x] + taps[1] * (above[x] + below[x]) + taps[2] * (above2[x] + below2[x]);
        });
}

/// Blurs a plane as its colour was blurred, whose first column and row have the places `placeX` and
/// `placeY` in their pairs, with `weights` as room for the weights of a row's pixels.
[[gnu::always_inline]] inline void BlurAsColor(std::vector<float>& plane, std::vector<float>& scratch,
                                               std::vector<float>& line, std::vector<float>& weights,
                                               int width, int height, int placeX, int placeY)
{
    // The weights of each tap along a row, one after the other, so that a row is filtered in a loop that
    // vectorises.
    weights.resize(static_cast<std::size_t>(kBlurAsColor[0].size()) * width);
    for (std::size_t tap = 0; tap < kBlurAsColor[0].size(); ++tap) {
        for (int x = 0; x < width; ++x)
            weights[tap * width + x] = kBlurAsColor[(placeX + x) & 1][tap];
    }
    const float* const w = weights.data();
    const std::size_t w1 = width, w2 = 2 * w1, w3 = 3 * w1, w4 = 4 * w1;
    Filter(
        plane, scratch, line, width, height,
        [&](const float* at, int x) {
            return w[x] * at[x - 2] + w[w1 + x] * at[x - 1] + w[w2 + x] * at[x] + w[w3 + x] * at[x + 1] +
                   w[w4 + x] * at[x + 2];
        },
        [&](const auto& rows, int y, float* out, int columns) {
            // Of the five rows, the four with weights.
            const PlacedTaps& taps = kBlurAsColor[(placeY + y) & 1];
            const int first = taps[0] == 0;
            const float *const a = rows[first], *const b = rows[first + 1], *const c = rows[first + 2],
                               *const d = rows[first + 3];
            const float ta = taps[first], tb = taps[first + 1], tc = taps[first + 2], td = taps[first + 3];
            for (int x = 0; x < columns; ++x)
                out[x] = ta * a[x] + tb * b[x] + tc * c[x] + td * d[x];
        });
}

/// The rebuilt level as a channel's high byte, beside the low byte that keeps the level as it came.
std::uint16_t ToWide(float value, std::uint16_t original)
{
    return static_cast<std::uint16_t>(std::clamp(static_cast<int>(value + 0.5f), 0, 255) << 8 |
                                      (original & 0xff));
}

} // namespace

ColorPattern ColorPatternOf(const Image& image)
{
    ColorPattern pattern;
    for (int y = 0; y + 1 < image.height; y += 2) {
        pattern.AddRows(image.width, y, [&](int row, int x) { return ColorOf(image.Row(y + row)[x]); });
    }
    return pattern;
}

void ColorPattern::Add(const ColorPattern& other)
{
    luma += other.luma;
    color += other.color;
    blocks += other.blocks;
    for (int way = 0; way < 2; ++way) {
        inBlocks[way] += other.inBlocks[way];
        betweenBlocks[way] += other.betweenBlocks[way];
    }
}

bool ColorPattern::IsSubsampled() const
{
    return luma / std::max(blocks, 1.0) >= kLeastPattern && color < kMostSubsampled * luma;
}

void ColorRebuilder::Rebuild(Pixel* pixels, int width, int height, std::span<const std::uint8_t> alpha,
                             int placeX, int placeY)
{
    m_imagePlaceX = placeX;
    m_imagePlaceY = placeY;
    const Image image = {pixels, width, height};
    m_tiles.clear();
    FindSoftPixels(image, alpha);
    for (int first = 0; first < image.height; first += kTileRows) {
        for (int left = 0; left < image.width; left += kTileColumns) {
            const Tile tile = {left, std::min(left + kTileColumns, image.width), first,
                               std::min(first + kTileRows, image.height)};
            if (NearSoft(tile)) {
                RebuildTile(pixels, image, tile);
                m_tiles.push_back(tile);
            }
        }
    }
}

// As the edges of the matte are found: the marks are written a reach to the right of and below their pixels,
// and then spread left and up by two.
void ColorRebuilder::FindSoftPixels(const Image& image, std::span<const std::uint8_t> alpha)
{
    m_nearStride = image.width + kColorReach;
    m_near.assign(static_cast<std::size_t>(m_nearStride) * (image.height + kColorReach), 0);
    const int width = image.width;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* const row = &alpha[static_cast<std::size_t>(y) * width];
        std::uint8_t* const marks = &m_near[(y + kColorReach) * m_nearStride + kColorReach];
#pragma GCC ivdep
        for (int x = 0; x < width; ++x)
            marks[x] = row[x] != 0 && row[x] != kOpaque;
    }
    SpreadBits(m_near, 1, 2 * kColorReach + 1);
    SpreadBits(m_near, m_nearStride, 2 * kColorReach + 1);
}

bool ColorRebuilder::NearSoft(const Tile& tile) const
{
    for (int y = tile.top; y < tile.bottom; ++y) {
        const std::uint8_t* const marks = &m_near[y * m_nearStride];
        if (std::any_of(marks + tile.left, marks + tile.right, [](std::uint8_t mark) { return mark != 0; }))
            return true;
    }
    return false;
}

void ColorRebuilder::RebuildTile(Pixel* pixels, const Image& image, const Tile& tile)
{
    const int top = std::max(tile.top - kColorReach, 0);
    const int left = std::max(tile.left - kColorReach, 0);
    m_rows = std::min(tile.bottom + kColorReach, image.height) - top;
    m_columns = std::min(tile.right + kColorReach, image.width) - left;
    m_placeX = (m_imagePlaceX + left) & 1;
    m_placeY = (m_imagePlaceY + top) & 1;
    const std::size_t count = static_cast<std::size_t>(m_columns) * m_rows;
    for (auto* plane : {&m_luma, &m_red, &m_blue, &m_lumaVariance})
        plane->resize(count);
    for (int y = 0; y < m_rows; ++y) {
        const Pixel* const came = image.Row(top + y) + left;
        const std::size_t row = static_cast<std::size_t>(y) * m_columns;
        float* const luma = &m_luma[row];
        float* const red = &m_red[row];
        float* const blue = &m_blue[row];
#pragma GCC ivdep
        for (int x = 0; x < m_columns; ++x) {
            const Color color = OriginalOf(came[x]);
            luma[x] = LumaOf(color);
            red[x] = color.red - luma[x];
            blue[x] = color.blue - luma[x];
        }
    }

    if (g_forms.avx2)
        FitTileAvx2();
    else
        FitTile();

    // Only pixels near soft ones take the rebuilt colour, which keeps the rest free of its noise and makes
    // the result independent of the tiles.
    for (int y = tile.top; y < tile.bottom; ++y) {
        const std::uint8_t* const marks = &m_near[y * m_nearStride];
        Pixel* const out = &pixels[static_cast<std::size_t>(y) * image.width];
        const std::size_t row = static_cast<std::size_t>(y - top) * m_columns - left;
        for (int x = tile.left; x < tile.right; ++x) {
            if (!marks[x])
                continue;
            const float luma = m_luma[row + x];
            const float red = luma + m_red[row + x];
            const float blue = luma + m_blue[row + x];
            const float green = (luma - 0.299f * red - 0.114f * blue) / 0.587f;
            out[x] = {ToWide(red, out[x].red), ToWide(green, out[x].green), ToWide(blue, out[x].blue),
                      out[x].alpha};
        }
    }
}

// The filters are most of the rebuild's time; the wider form computes each float as the narrower does, since
// neither fuses a multiply with an add.
void ColorRebuilder::FitTile()
{
    FitPlanes();
}

[[gnu::target("avx2")]] void ColorRebuilder::FitTileAvx2()
{
    FitPlanes();
}

void ColorRebuilder::FitPlanes()
{
    const std::size_t count = m_luma.size();
    m_blurred = m_luma;
    BlurAsColor(m_blurred, m_scratch, m_line, m_weights, m_columns, m_rows, m_placeX, m_placeY);
    m_meanLuma = m_blurred;
    Filter(m_meanLuma, m_scratch, m_line, m_columns, m_rows, kBox);
    std::ranges::transform(m_blurred, m_lumaVariance.begin(), [](float luma) { return luma * luma; });
    Filter(m_lumaVariance, m_scratch, m_line, m_columns, m_rows, kBox);
    for (std::size_t i = 0; i < count; ++i)
        m_lumaVariance[i] -= m_meanLuma[i] * m_meanLuma[i];
    Fit(m_red);
    Fit(m_blue);
}

// After the guided filter of He, Sun and Tang: in each window the colour difference is fitted as a linear
// function of the blurred brightness, and the slopes of the windows over a pixel are averaged. The detail
// that the blur took from brightness, times that slope, is what the colour lost. Where brightness does not
// follow colour, as between a dark strand and a blue screen of its brightness, the slope is 0 and the colour
// stays as it came.
[[gnu::always_inline]] inline void ColorRebuilder::Fit(std::vector<float>& plane)
{
    m_meanPlane = plane;
    Filter(m_meanPlane, m_scratch, m_line, m_columns, m_rows, kBox);
    m_slope.resize(plane.size());
    std::ranges::transform(m_blurred, plane, m_slope.begin(), std::multiplies());
    Filter(m_slope, m_scratch, m_line, m_columns, m_rows, kBox);
    for (std::size_t i = 0; i < plane.size(); ++i)
        m_slope[i] = (m_slope[i] - m_meanLuma[i] * m_meanPlane[i]) / (m_lumaVariance[i] + kFlat);
    Filter(m_slope, m_scratch, m_line, m_columns, m_rows, kBox);
    for (std::size_t i = 0; i < plane.size(); ++i)
        plane[i] += m_slope[i] * (m_luma[i] - m_blurred[i]);
}

} // namespace keyer
