#include "keyer/Tiles.h"

#include "keyer/Chroma.h"
#include "keyer/Matte.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace keyer {
namespace {

/// The side of a tile's own pixels. With a reach of 16 around it, its buffers come to about 30 bytes a pixel
/// (9 MB), and the pixels keyed twice to an eighth more.
constexpr int kTileSide = 512;
/// The colour test reads this many rows at a time; an even number, so that its blocks are the picture's.
constexpr int kPatternRows = 64;
/// A 32-bit host has little room: this many tiles at a time at most.
constexpr unsigned kMostThreads = 8;

/// With the byte in both halves of its channel, as the matte's padded copy wants it.
Pixel PixelOf(const std::uint8_t* bytes)
{
    return {static_cast<std::uint16_t>(bytes[2] * 257), static_cast<std::uint16_t>(bytes[1] * 257),
            static_cast<std::uint16_t>(bytes[0] * 257), 0};
}

/// Runs `job(state, i)` for every i below `count` on up to `threads` threads, the calling one among them,
/// each with a `State` of its own; all have ended when it returns. False if any job failed.
template <class State, class Job>
bool Share(int count, unsigned threads, const Job& job)
{
    std::atomic<int> next = 0;
    std::atomic<bool> failed = false;
    const auto work = [&] {
        try {
            State state{};
            for (int i = next++; i < count && !failed; i = next++)
                job(state, i);
        } catch (const std::exception&) {
            failed = true;
        }
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(threads - 1);
        while (helpers.size() + 1 < threads)
            helpers.emplace_back(work);
    } catch (const std::exception&) {
        // Fewer threads do the same work.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return !failed;
}

struct Tile
{
    Matte matte;
    std::vector<std::uint8_t> alpha;
};

/// Whether the picture's colour was subsampled, judged over the whole of it as `Process` judges a band: with
/// the margin's rows repeated above and below, whose pattern is nil but whose blocks count.
bool IsSubsampled(const PictureRows& picture, int margin, unsigned threads, bool& subsampled)
{
    const int rows = picture.height + 2 * margin;
    const int bands = (rows / 2 * 2 + kPatternRows - 1) / kPatternRows;
    std::vector<ColorPattern> patterns(bands);
    const auto row = [&](int y) { return picture.Row(std::clamp(y - margin, 0, picture.height - 1)); };
    const bool done = Share<int>(bands, threads, [&](int, int band) {
        ColorPattern pattern;
        const int end = std::min((band + 1) * kPatternRows, rows / 2 * 2);
        for (int y = band * kPatternRows; y < end; y += 2) {
            const std::uint8_t* const top = row(y);
            const std::uint8_t* const bottom = row(y + 1);
            for (int x = 0; x + 1 < picture.width; x += 2) {
                pattern.Add(ColorOf(PixelOf(top + 3 * x)), ColorOf(PixelOf(top + 3 * x + 3)),
                            ColorOf(PixelOf(bottom + 3 * x)), ColorOf(PixelOf(bottom + 3 * x + 3)));
            }
        }
        patterns[band] = pattern;
    });
    ColorPattern whole;
    for (const ColorPattern& pattern : patterns)
        whole.Add(pattern);
    subsampled = whole.IsSubsampled();
    return done;
}

} // namespace

bool KeyInTiles(const Settings& settings, const PictureRows& picture, const MaskRows& mask)
{
    const int width = picture.width;
    const int height = picture.height;
    if (width <= 0 || height <= 0)
        return true;
    const int margin = settings.mode == QelKeyByNeighbourhood ? settings.reach : 0;
    const int across = (width + kTileSide - 1) / kTileSide;
    const int down = (height + kTileSide - 1) / kTileSide;
    const unsigned threads = std::clamp(std::min(std::thread::hardware_concurrency(), kMostThreads), 1u,
                                        static_cast<unsigned>(across * down));

    bool subsampled = false;
    if (margin >= 2 * kColorReach && !IsSubsampled(picture, margin, threads, subsampled))
        return false;

    return Share<Tile>(across * down, threads, [&](Tile& tile, int index) {
        const int left = index % across * kTileSide;
        const int top = index / across * kTileSide;
        const int right = std::min(left + kTileSide, width);
        const int bottom = std::min(top + kTileSide, height);
        // Above and below the picture its outermost rows repeat, as they do in bands; beyond its left and
        // right sides the engine repeats the outermost pixels itself. The rebuilt colour differs between the
        // two, for its filters repeat what they have filtered.
        const int readLeft = std::max(left - margin, 0);
        const int readTop = top - margin;
        const int columns = std::min(right + margin, width) - readLeft;
        const int rows = bottom + margin - readTop;

        tile.matte.Prepare(settings, columns, rows, subsampled, [&](int y, Pixel* pixels) {
            const std::uint8_t* const bytes =
                picture.Row(std::clamp(readTop + y, 0, height - 1)) + 3 * readLeft;
            for (int x = 0; x < columns; ++x)
                pixels[x] = PixelOf(bytes + 3 * x);
        });
        tile.alpha.resize(right - left);
        for (int y = top; y < bottom; ++y) {
            tile.matte.SolveRow(y - readTop, left - readLeft, right - readLeft, tile.alpha.data());
            std::uint8_t* const out = mask.Row(y) + left;
            // The mask is the host's and the opacities the tile's own, which the compiler cannot know.
#pragma GCC ivdep
            for (int x = 0; x < right - left; ++x)
                out[x] = static_cast<std::uint8_t>(kOpaque - tile.alpha[x]);
        }
    });
}

} // namespace keyer
