/*
 * Computes the weighted sums for both passes of a resize: down the columns sixteen bytes at a
 * time, and across a row one target pixel at a time. Each pass has an SSE2 and a plain form,
 * listed together in a table from which a pointer is chosen, and the public functions only forward
 * through that pointer. The vector forms leave to the plain templates what they do not cover: the
 * last bytes of a row, and depths above 32 bits.
 */
#include "kit/sampling/FilterRows.h"

#include "kit/sampling/PixelLanes.h"

// All loops here rest on one instruction, which multiplies 16-bit lanes and adds them in pairs. Samples of
// two neighbouring taps are interleaved, so that it applies two weights at once.

namespace kit {
namespace {

__m128i Half()
{
    return _mm_set1_epi32(1 << (kWeightShift - 1));
}

// Reads two weights at once, so an odd last weight must be followed by a zero. The first weight
// lands in the low half of each lane, where the interleaving puts the first sample.
__m128i WeightPair(const Weight* weights)
{
    return _mm_set1_epi32(Load<int>(weights));
}

__m128i AddProducts(__m128i sums, __m128i samples, __m128i weights)
{
    return _mm_add_epi32(sums, _mm_madd_epi16(samples, weights));
}

// Saturation here and in the later packing to bytes does the work of the clamp in `RoundSum`: a
// result of 300 ends as 255, one of -5 as 0.
__m128i ToWords(__m128i low, __m128i high)
{
    return _mm_packs_epi32(_mm_srai_epi32(low, kWeightShift), _mm_srai_epi32(high, kWeightShift));
}

__m128i FilterSixteenDown(const BYTE* top, std::ptrdiff_t pitch, std::span<const Weight> weights)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i a = Half(), b = a, c = a, d = a;
    const int last = std::ssize(weights) - 1;
    for (int tap = 0; tap <= last; tap += 2) {
        const BYTE* row = top + tap * pitch;
        const __m128i upper = Load<__m128i>(row);
        // An odd last tap has no partner row, and the one below may lie outside the bitmap. With 3
        // weights, tap 2 loads its own row twice and the zero weight cancels the copy.
        const __m128i lower = Load<__m128i>(tap < last ? row + pitch : row);
        const __m128i pair = WeightPair(weights.data() + tap);
        const __m128i left = _mm_unpacklo_epi8(upper, lower);
        const __m128i right = _mm_unpackhi_epi8(upper, lower);
        a = AddProducts(a, _mm_unpacklo_epi8(left, zero), pair);
        b = AddProducts(b, _mm_unpackhi_epi8(left, zero), pair);
        c = AddProducts(c, _mm_unpacklo_epi8(right, zero), pair);
        d = AddProducts(d, _mm_unpackhi_epi8(right, zero), pair);
    }
    return _mm_packus_epi16(ToWords(a, b), ToWords(c, d));
}

/// The sums of one pixel's channels, in the lowest lanes.
template <int kChannels>
__m128i SumAcross(const BYTE* pixels, const Weight* weights, int count)
{
    __m128i sums = _mm_setzero_si128();
    if constexpr (kChannels == 1) {
        for (int tap = 0; tap < count; tap += kTapGroup)
            sums = AddProducts(sums, LoadEightWidened(pixels + tap), Load<__m128i>(weights + tap));
        // Folds the four partial sums into the lowest lane, first by halves and then by
        // neighbours.
        sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 8));
        return _mm_add_epi32(sums, _mm_srli_si128(sums, 4));
    } else {
        for (int tap = 0; tap < count; tap += 2) {
            const __m128i two = LoadEightWidened(pixels + tap * kChannels);
            sums = AddProducts(sums, InterleaveTwoPixels<kChannels>(two), WeightPair(weights + tap));
        }
        return sums;
    }
}

template <int kChannels>
void FilterBytesAcross(const BYTE* row, const Taps& taps, BYTE* target)
{
    // The same count for every pixel keeps the branches predictable.
    const int count = taps.Longest();
    const int first = taps.Reach().begin;
    for (int x = 0, end = taps.Targets(); x < end; ++x) {
        const BYTE* pixels = row + (taps.Sources(x).begin - first) * kChannels;
        // The half for rounding is added in here, which is why `SumAcross` starts from zero while
        // `FilterSixteenDown` starts from `Half`.
        StoreRounded<kChannels, kWeightShift>(target + x * kChannels,
                                              SumAcross<kChannels>(pixels, taps.Weights(x), count));
    }
}

void FilterDownSse2(const BYTE* top, std::ptrdiff_t pitch, std::span<const Weight> weights, BYTE* target,
                    int samples)
{
    constexpr int kStep = sizeof(__m128i);
    int x = 0;
    // Stops before a vector would pass the end: 40 samples take two vectors and leave 8 to the
    // plain form.
    for (; x + kStep <= samples; x += kStep)
        Store(target + x, FilterSixteenDown(top + x, pitch, weights));
    FilterDownPlain<BYTE>(top + x, pitch, weights, target + x, samples - x);
}

void FilterAcrossSse2(const BYTE* row, int bitsPerPixel, const Taps& taps, BYTE* target)
{
    // Samples of 16 bits reach 65535, too much for the signed lanes of the multiplication, so the
    // deeper formats take the plain form.
    WithDepth(bitsPerPixel, [&]<int kBits> {
        if constexpr (kBits > 32)
            FilterAcrossPlain<kBits>(row, taps, target);
        else if constexpr (SampledDepth<kBits>)
            FilterBytesAcross<kBits / 8>(row, taps, target);
    });
}

void FilterAcrossAtDepth(const BYTE* row, int bitsPerPixel, const Taps& taps, BYTE* target)
{
    WithDepth(bitsPerPixel, [&]<int kBits> {
        if constexpr (SampledDepth<kBits>)
            FilterAcrossPlain<kBits>(row, taps, target);
    });
}

} // namespace

constexpr Forms<FilterDownForm, 2> kFilterDownForms = {
    {{Isa::Sse2, FilterDownSse2}, {Isa::Plain, FilterDownPlain<BYTE>}}};
constexpr Forms<FilterAcrossForm, 2> kFilterAcrossForms = {
    {{Isa::Sse2, FilterAcrossSse2}, {Isa::Plain, FilterAcrossAtDepth}}};

namespace {
FilterDownForm* const filterDown = Choose(kFilterDownForms);
FilterAcrossForm* const filterAcross = Choose(kFilterAcrossForms);
} // namespace

void FilterDown(const BYTE* top, std::ptrdiff_t pitch, std::span<const Weight> weights, BYTE* target,
                int samples)
{
    filterDown(top, pitch, weights, target, samples);
}

void FilterAcross(const BYTE* row, int bitsPerPixel, const Taps& taps, BYTE* target)
{
    filterAcross(row, bitsPerPixel, taps, target);
}

} // namespace kit
