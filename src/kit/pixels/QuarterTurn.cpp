#include "kit/pixels/QuarterTurn.h"

#include "kit/pixels/PixelAccess.h"

#include <algorithm>
#include <immintrin.h>

namespace kit {
namespace {

constexpr int kCacheLine = 64;

/// Copies the target pixels `columns` of the rows `rows` one by one.
template <int kBits>
void CopyPixels(const QuarterTurn& turn, Bitmap& target, Run rows, Run columns)
{
    for (int y = rows.begin; y < rows.end; ++y) {
        BYTE* const row = target.Row(y).data();
        const int column = turn.Column(y);
        for (int x = columns.begin; x < columns.end; ++x)
            CopyPixel<kBits>(turn.Row(x), column, row, x);
    }
}

// The vectorised form moves blocks of 16 target pixels by 4 target rows: 4 pixels of each of 16 source rows.
// Taking the blocks down a narrow column of the target, the band's source rows are read in runs of a few
// hundred bytes each, and each page of both bitmaps is visited few times. On a 6000 x 4000 photograph this
// took about 30 ms against 40 ms for 64 x 64 tiles of single pixels; non-temporal stores of the same blocks
// saved less than one run differed from the next.
constexpr int kBlockPixels = 16;
constexpr int kBlockRows = 4;

/// The 12 bytes of 4 pixels, in the low bytes of a vector; with `kWholeVector`, 16 bytes may be read.
template <bool kWholeVector>
[[gnu::target("avx2")]] inline __m128i LoadFour(const BYTE* pixels)
{
    if constexpr (kWholeVector)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    return _mm_insert_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels)), Load<int>(pixels + 8),
                            2);
}

/// Turns 4 by 4 pixels: `pixels[k]` holds 4 pixels of one source row, and answers pixel k of each row in
/// turn, as 12 bytes.
[[gnu::target("avx2")]] inline void TransposeFour(__m128i pixels[4])
{
    const __m128i widen = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i narrow = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    for (int k = 0; k < 4; ++k)
        pixels[k] = _mm_shuffle_epi8(pixels[k], widen);
    const __m128i low01 = _mm_unpacklo_epi32(pixels[0], pixels[1]);
    const __m128i high01 = _mm_unpackhi_epi32(pixels[0], pixels[1]);
    const __m128i low23 = _mm_unpacklo_epi32(pixels[2], pixels[3]);
    const __m128i high23 = _mm_unpackhi_epi32(pixels[2], pixels[3]);
    pixels[0] = _mm_shuffle_epi8(_mm_unpacklo_epi64(low01, low23), narrow);
    pixels[1] = _mm_shuffle_epi8(_mm_unpackhi_epi64(low01, low23), narrow);
    pixels[2] = _mm_shuffle_epi8(_mm_unpacklo_epi64(high01, high23), narrow);
    pixels[3] = _mm_shuffle_epi8(_mm_unpackhi_epi64(high01, high23), narrow);
}

/// One block: `from` is its first source row at the first of the block's 4 source columns, `to` its first
/// target row at its first pixel. Counter-clockwise the first target row takes the last column.
template <bool kWholeVector, bool kClockwise>
[[gnu::target("avx2")]] inline void TurnBlock(const BYTE* from, std::ptrdiff_t pitch, BYTE* to,
                                              std::ptrdiff_t targetPitch)
{
    __m128i rows[kBlockRows][kBlockPixels / 4];
    for (int quarter = 0; quarter < kBlockPixels / 4; ++quarter) {
        __m128i pixels[4];
        for (int k = 0; k < 4; ++k)
            pixels[k] = LoadFour<kWholeVector>(from + (4 * quarter + k) * pitch);
        TransposeFour(pixels);
        for (int k = 0; k < kBlockRows; ++k)
            rows[kClockwise ? k : kBlockRows - 1 - k][quarter] = pixels[k];
    }
    // Four runs of 12 bytes make three vectors of 16.
    for (int k = 0; k < kBlockRows; ++k) {
        auto* const row = reinterpret_cast<__m128i*>(to + k * targetPitch);
        const __m128i* const run = rows[k];
        _mm_storeu_si128(row, _mm_or_si128(run[0], _mm_slli_si128(run[1], 12)));
        _mm_storeu_si128(row + 1, _mm_or_si128(_mm_srli_si128(run[1], 4), _mm_slli_si128(run[2], 8)));
        _mm_storeu_si128(row + 2, _mm_or_si128(_mm_srli_si128(run[2], 8), _mm_slli_si128(run[3], 4)));
    }
}

/// Moves the whole blocks of the rows `rows`, whose number is a multiple of the block's.
template <bool kClockwise>
[[gnu::target("avx2")]] void TurnBlocks(const QuarterTurn& turn, Bitmap& target, Run rows, int blockPixels)
{
    // A whole vector reads 4 bytes beyond the 4 pixels, which must still lie in the source row.
    constexpr int kReadBeyond = 2;
    const auto firstColumn = [&](int y) { return kClockwise ? y : turn.width - kBlockRows - y; };
    const std::ptrdiff_t targetPitch = target.Pitch();
    // The next blocks' source rows lie a row apart each, too many streams for the processor to foresee, so
    // they are asked for while these are moved.
    const int runStart = 3 * (kClockwise ? rows.begin : turn.width - rows.end);
    const int runBytes = 3 * rows.Length();
    for (int x = 0; x < blockPixels; x += kBlockPixels) {
        for (int next = x + kBlockPixels; next < std::min(x + 2 * kBlockPixels, target.Width()); ++next) {
            const BYTE* const run = turn.Row(next) + runStart;
            for (int at = 0; at < runBytes; at += kCacheLine)
                __builtin_prefetch(run + at);
            __builtin_prefetch(run + runBytes - 1);
        }
        const BYTE* const from = turn.Row(x);
        BYTE* to = target.Row(rows.begin).data() + 3 * x;
        for (int y = rows.begin; y < rows.end; y += kBlockRows, to += kBlockRows * targetPitch) {
            const int column = firstColumn(y);
            if (column + kBlockRows - 1 + kReadBeyond < turn.width)
                TurnBlock<true, kClockwise>(from + 3 * column, turn.pitch, to, targetPitch);
            else
                TurnBlock<false, kClockwise>(from + 3 * column, turn.pitch, to, targetPitch);
        }
    }
}

[[gnu::target("avx2")]] void TurnQuarterRowsAvx2(const QuarterTurn& turn, Bitmap& target, Run rows)
{
    const Run blockRows{rows.begin, rows.begin + rows.Length() / kBlockRows * kBlockRows};
    const int blockPixels = target.Width() / kBlockPixels * kBlockPixels;
    if (turn.clockwise)
        TurnBlocks<true>(turn, target, blockRows, blockPixels);
    else
        TurnBlocks<false>(turn, target, blockRows, blockPixels);
    CopyPixels<24>(turn, target, blockRows, {blockPixels, target.Width()});
    CopyPixels<24>(turn, target, {blockRows.end, rows.end}, {0, target.Width()});
}

} // namespace

QuarterTurn::QuarterTurn(const Bitmap& source, bool clockwise)
    : from(source.Row(clockwise ? source.Height() - 1 : 0).data()),
      pitch(clockwise ? -source.Pitch() : source.Pitch()),
      width(source.Width()),
      bitsPerPixel(source.BitsPerPixel()),
      clockwise(clockwise)
{
}

void TurnQuarterRowsPlain(const QuarterTurn& turn, Bitmap& target, Run rows)
{
    // Tiles of 64 x 64 pixels. A target row crosses as many source rows, few enough to stay in the cache
    // until the next row needs them.
    constexpr int kTile = 64;
    const int bits = turn.bitsPerPixel;
    for (int top = rows.begin; top < rows.end; top += kTile) {
        const Run tileRows = Run{top, top + kTile}.Within(rows);
        for (int left = 0; left < target.Width(); left += kTile) {
            // The next tile's source rows lie a row apart each, too many streams for the processor to
            // foresee, so they are asked for while this tile is copied. Measured on a 6000 x 4000 photograph:
            // about 5% off.
            const int first = turn.clockwise ? tileRows.begin : turn.width - tileRows.end;
            const std::ptrdiff_t begin = first * bits / 8, end = (first + tileRows.Length()) * bits / 8 + 1;
            for (int x = left + kTile; x < std::min(left + 2 * kTile, target.Width()); ++x)
                for (std::ptrdiff_t at = begin; at < end; at += kCacheLine)
                    __builtin_prefetch(turn.Row(x) + at);
            const Run columns = Run{left, left + kTile}.Within({0, target.Width()});
            WithDepth(bits, [&]<int kBits> { CopyPixels<kBits>(turn, target, tileRows, columns); });
        }
    }
}

constexpr Forms<QuarterTurnForm, 2> kQuarterTurn24Forms = {
    {{Isa::Avx2, TurnQuarterRowsAvx2}, {Isa::Plain, TurnQuarterRowsPlain}}};

namespace {
QuarterTurnForm* const turnQuarter24 = Choose(kQuarterTurn24Forms);
} // namespace

void TurnQuarterRows(const QuarterTurn& turn, Bitmap& target, Run rows)
{
    (turn.bitsPerPixel == 24 ? turnQuarter24 : TurnQuarterRowsPlain)(turn, target, rows);
}

} // namespace kit
