#include "keyer/Tiles.h"

#include "keyer/Chroma.h"
#include "keyer/Forms.h"
#include "keyer/Matte.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace keyer {
namespace {

/// The side of a tile's own pixels. With a reach of 16 around it, its buffers come to about 22 bytes a pixel
/// (6.5 MB), and the pixels keyed twice to an eighth more.
constexpr int kTileSide = 512;
/// The colour test reads this many rows at a time; a multiple of `kStepRows`, so that its blocks and steps
/// are the picture's.
constexpr int kPatternRows = 64;
static_assert(kPatternRows % kStepRows == 0);
/// A 32-bit host has little room: this many tiles at a time at most.
constexpr unsigned kMostThreads = 8;

/// With the byte in both halves of its channel, as the matte's padded copy wants it.
Pixel PixelOf(const std::uint8_t* bytes)
{
    return {static_cast<std::uint16_t>(bytes[2] * 257), static_cast<std::uint16_t>(bytes[1] * 257),
            static_cast<std::uint16_t>(bytes[0] * 257), 0};
}

void WidenPixels(const std::uint8_t* bytes, Pixel* pixels, int from, int count)
{
    for (int x = from; x < count; ++x)
        pixels[x] = PixelOf(bytes + 3 * x);
}

void WidenRowPlain(const std::uint8_t* bytes, Pixel* pixels, int count)
{
    WidenPixels(bytes, pixels, 0, count);
}

// Eight pixels at a time: each half of the register takes four of them, and a shuffle puts two of those
// into the channels of two pixels, each byte twice, with 0 for the opacity.
[[gnu::target("avx2")]] void WidenRowAvx2(const std::uint8_t* bytes, Pixel* pixels, int count)
{
    static_assert(sizeof(Pixel) == 8);
    constexpr int kStep = 8;
    // The halves are read 16 bytes at a time, four beyond their own twelve.
    constexpr int kReadBeyond = 2;
    const __m256i firstTwo =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(2, 2, 1, 1, 0, 0, -1, -1, 5, 5, 4, 4, 3, 3, -1, -1));
    const __m256i lastTwo =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(8, 8, 7, 7, 6, 6, -1, -1, 11, 11, 10, 10, 9, 9, -1, -1));
    int x = 0;
    for (; x + kStep + kReadBeyond <= count; x += kStep) {
        const std::uint8_t* const from = bytes + 3 * x;
        const __m256i read = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(from + 12),
                                                 reinterpret_cast<const __m128i*>(from));
        const __m256i first = _mm256_shuffle_epi8(read, firstTwo);
        const __m256i last = _mm256_shuffle_epi8(read, lastTwo);
        auto* const to = reinterpret_cast<__m256i*>(pixels + x);
        _mm256_storeu_si256(to, _mm256_permute2x128_si256(first, last, 0x20));
        _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(first, last, 0x31));
    }
    WidenPixels(bytes, pixels, x, count);
}

/// Runs `stage(i)` for every i below `staged`, then, once all of those have ended, `between()` on one thread
/// and `job(state, j)` for every j below `count`: on up to `threads` threads, the calling one among them,
/// each with a `State` of its own that it keeps for all its jobs. The same threads serve both, since Wine
/// takes milliseconds to start them. All have ended when it returns. False if any job failed.
template <class State, class Stage, class Between, class Job>
bool Share(unsigned threads, int staged, const Stage& stage, const Between& between, int count,
           const Job& job)
{
    std::atomic<int> nextStaged = 0;
    std::atomic<int> next = 0;
    std::atomic<bool> failed = false;
    std::mutex lock;
    std::condition_variable changed;
    int stagedDone = 0;
    bool ready = staged == 0;
    if (ready)
        between();
    const auto work = [&] {
        for (int i = nextStaged++; i < staged; i = nextStaged++) {
            try {
                if (!failed)
                    stage(i);
            } catch (const std::exception&) {
                failed = true;
            }
            const std::scoped_lock hold(lock);
            if (++stagedDone == staged) {
                between();
                ready = true;
                changed.notify_all();
            }
        }
        {
            std::unique_lock hold(lock);
            changed.wait(hold, [&] { return ready; });
        }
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

/// The colour's pattern of band `band` of the picture, which is judged over the whole of it as `Process`
/// judges a band: with the margin's rows repeated above and below, whose pattern is nil but whose blocks
/// count.
ColorPattern PatternOf(const PictureRows& picture, int margin, int band)
{
    const int rows = (picture.height + 2 * margin) / 2 * 2;
    const auto row = [&](int y) { return picture.Row(std::clamp(y - margin, 0, picture.height - 1)); };
    ColorPattern pattern;
    const int end = std::min((band + 1) * kPatternRows, rows);
    for (int y = band * kPatternRows; y < end; y += 2) {
        const std::array<const std::uint8_t*, 3> around = {y > 0 ? row(y - 1) : nullptr, row(y), row(y + 1)};
        pattern.AddRows(picture.width, y,
                        [&](int at, int x) { return ColorOf(PixelOf(around[at + 1] + 3 * x)); });
    }
    return pattern;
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

    // Whether the colour was subsampled counts only where it would be rebuilt.
    const int bands =
        margin >= 2 * kColorReach ? ((height + 2 * margin) / 2 * 2 + kPatternRows - 1) / kPatternRows : 0;
    std::vector<ColorPattern> patterns(bands);
    ColorPattern whole;
    const auto judge = [&] {
        for (const ColorPattern& pattern : patterns)
            whole.Add(pattern);
    };
    const auto keyTile = [&](Tile& tile, int index) {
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

        const auto widen = g_forms.avx2 ? WidenRowAvx2 : WidenRowPlain;
        // The pattern counts its rows from the margin above the picture, as a band does.
        tile.matte.Prepare(settings, columns, rows, whole.IsSubsampled(), (whole.PlaceX() + readLeft) & 1,
                           (whole.PlaceY() + readTop + margin) & 1, [&](int y, Pixel* pixels) {
                               widen(picture.Row(std::clamp(readTop + y, 0, height - 1)) + 3 * readLeft,
                                     pixels, columns);
                           });
        const int count = right - left;
        tile.alpha.resize(count);
        // Held apart from the vector, whose own pointer the compiler would otherwise read again after
        // every byte written: the mask could be anywhere.
        const std::uint8_t* const alpha = tile.alpha.data();
        for (int y = top; y < bottom; ++y) {
            tile.matte.SolveRow(y - readTop, left - readLeft, right - readLeft, tile.alpha.data());
            std::uint8_t* const out = mask.Row(y) + left;
            // The mask is the host's and the opacities the tile's own, which the compiler cannot know.
#pragma GCC ivdep
            for (int x = 0; x < count; ++x)
                out[x] = static_cast<std::uint8_t>(kOpaque - alpha[x]);
        }
    };
    const auto pattern = [&](int band) { patterns[band] = PatternOf(picture, margin, band); };
    return Share<Tile>(threads, bands, pattern, judge, across * down, keyTile);
}

} // namespace keyer
