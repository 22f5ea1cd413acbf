// Three vectors hold a whole number of pixels, and at any one position they hold three different channels. So
// both vector forms weave such a block into one vector for each channel without moving a byte sideways, look
// those up, and weave them back.

#include "bitmap/handle/pixels/LookUp.h"

#include "bitmap/handle/KitServices.h"

#include <immintrin.h>

namespace qel {

namespace {

using Pixels = std::span<std::uint8_t>;

namespace shuffles {

constexpr std::size_t kLanes = sizeof(__m256i);
constexpr int kSliceLevels = sizeof(__m128i);
constexpr int kSlices = CQelToneTable::kLevels / kSliceLevels;
constexpr int kHalfSlices = kSlices / 2;

/// A shuffle reads only a slice of 16 entries, and gives 0 for a negative index. So each half of a table is
/// kept as eight steps, every one the exclusive or of a slice and the slice before it. With the index lowered
/// by 16 from step to step, the steps up to a level's own slice answer, and together they leave its entry.
struct SteppedTable
{
    explicit SteppedTable(const CQelToneTable& table)
    {
        const auto slice = [&](int i) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&table.Levels()[i * kSliceLevels]));
        };
        for (int i = 0; i < kSlices; ++i)
            steps[i] = i % kHalfSlices == 0 ? slice(i) : slice(i) ^ slice(i - 1);
    }

    __m128i steps[kSlices];
};

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Load(const std::uint8_t* bytes)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void Store(std::uint8_t* bytes, __m256i vector)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), vector);
}

/// A level's top bit chooses the half of the table.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i LookUp(__m256i levels, const SteppedTable& table)
{
    __m256i index = levels & _mm256_set1_epi8(INT8_MAX);
    __m256i low{}, high{};
    // Unrolled further, it runs out of registers.
#pragma GCC unroll 4
    for (int i = 0; i < kHalfSlices; ++i) {
        low ^= _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(table.steps[i]), index);
        high ^= _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(table.steps[kHalfSlices + i]), index);
        index = _mm256_sub_epi8(index, _mm256_set1_epi8(kSliceLevels));
    }
    return _mm256_blendv_epi8(low, high, levels);
}

/// Takes its bytes from the three vectors in turn.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Weave(__m256i first, __m256i second, __m256i third)
{
    static constexpr auto kEveryThird = [] {
        std::array<std::uint8_t, kLanes + kTrueColorBytes> mask{};
        for (std::size_t i = 0; i < mask.size(); i += kTrueColorBytes)
            mask[i] = UINT8_MAX;
        return mask;
    }();
    const __m256i firstTwo = _mm256_blendv_epi8(first, second, Load(&kEveryThird[2]));
    return _mm256_blendv_epi8(firstTwo, third, Load(&kEveryThird[1]));
}

/// Looks up the pixels that fill whole blocks and answers the rest.
[[gnu::target("avx2")]] Pixels LookUpBlocks(Pixels pixels, const SteppedTable& red, const SteppedTable& green,
                                            const SteppedTable& blue)
{
    for (; pixels.size() >= kTrueColorBytes * kLanes; pixels = pixels.subspan(kTrueColorBytes * kLanes)) {
        std::uint8_t* const first = pixels.data();
        std::uint8_t* const second = first + kLanes;
        std::uint8_t* const third = second + kLanes;
        const __m256i blues = LookUp(Weave(Load(first), Load(second), Load(third)), blue);
        const __m256i greens = LookUp(Weave(Load(third), Load(first), Load(second)), green);
        const __m256i reds = LookUp(Weave(Load(second), Load(third), Load(first)), red);
        Store(first, Weave(blues, greens, reds));
        Store(second, Weave(reds, blues, greens));
        Store(third, Weave(greens, reds, blues));
    }
    return pixels;
}

} // namespace shuffles

// The same for processors whose permutations read half a table at once.
namespace permutes {

constexpr std::size_t kLanes = sizeof(__m512i);

[[gnu::target("avx512bw,avx512vbmi"), gnu::always_inline]] inline __m512i LookUp(__m512i levels,
                                                                                 const CQelToneTable& table)
{
    const std::uint8_t* const entries = table.Levels().data();
    const __m512i low =
        _mm512_permutex2var_epi8(_mm512_loadu_si512(entries), levels, _mm512_loadu_si512(entries + kLanes));
    const __m512i high = _mm512_permutex2var_epi8(_mm512_loadu_si512(entries + 2 * kLanes), levels,
                                                  _mm512_loadu_si512(entries + 3 * kLanes));
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(levels), low, high);
}

[[gnu::target("avx512bw,avx512vbmi"), gnu::always_inline]] inline __m512i Weave(__m512i first, __m512i second,
                                                                                __m512i third)
{
    constexpr __mmask64 kEveryThird = 0x9249249249249249;
    return _mm512_mask_blend_epi8(kEveryThird << 2, _mm512_mask_blend_epi8(kEveryThird << 1, first, second),
                                  third);
}

[[gnu::target("avx512bw,avx512vbmi")]] Pixels
LookUpBlocks(Pixels pixels, const CQelToneTable& red, const CQelToneTable& green, const CQelToneTable& blue)
{
    for (; pixels.size() >= kTrueColorBytes * kLanes; pixels = pixels.subspan(kTrueColorBytes * kLanes)) {
        // Here each vector begins one channel further on, not two.
        const __m512i first = _mm512_loadu_si512(&pixels[0]);
        const __m512i second = _mm512_loadu_si512(&pixels[kLanes]);
        const __m512i third = _mm512_loadu_si512(&pixels[2 * kLanes]);
        const __m512i blues = LookUp(Weave(first, third, second), blue);
        const __m512i greens = LookUp(Weave(second, first, third), green);
        const __m512i reds = LookUp(Weave(third, second, first), red);
        _mm512_storeu_si512(&pixels[0], Weave(blues, greens, reds));
        _mm512_storeu_si512(&pixels[kLanes], Weave(greens, reds, blues));
        _mm512_storeu_si512(&pixels[2 * kLanes], Weave(reds, blues, greens));
    }
    return pixels;
}

} // namespace permutes

void LookUpPixels(Pixels pixels, const CQelToneTable& red, const CQelToneTable& green,
                  const CQelToneTable& blue)
{
    std::uint8_t* const end = std::to_address(pixels.end());
#pragma GCC unroll 4
    for (std::uint8_t* pixel = pixels.data(); pixel != end; pixel += kTrueColorBytes) {
        pixel[0] = blue[pixel[0]];
        pixel[1] = green[pixel[1]];
        pixel[2] = red[pixel[2]];
    }
}

[[gnu::target("avx2")]] void LookUpRowAvx2(Pixels pixels, const CQelToneTable& red,
                                           const CQelToneTable& green, const CQelToneTable& blue)
{
    using shuffles::SteppedTable;
    pixels = shuffles::LookUpBlocks(pixels, SteppedTable(red), SteppedTable(green), SteppedTable(blue));
    LookUpPixels(pixels, red, green, blue);
}

/// What is left of whole blocks of 64 pixels goes through the AVX2 form, which every such processor has.
[[gnu::target("avx512bw,avx512vbmi")]] void LookUpRowAvx512(Pixels pixels, const CQelToneTable& red,
                                                            const CQelToneTable& green,
                                                            const CQelToneTable& blue)
{
    LookUpRowAvx2(permutes::LookUpBlocks(pixels, red, green, blue), red, green, blue);
}

} // namespace

constexpr kit::Forms<LookUpRowForm, 3> kLookUpRowForms = {{{kit::Isa::Avx512Vbmi, LookUpRowAvx512},
                                                           {kit::Isa::Avx2, LookUpRowAvx2},
                                                           {kit::Isa::Plain, LookUpPixels}}};

namespace {
LookUpRowForm* const lookUpRow = kit::Choose(kLookUpRowForms);
} // namespace

void LookUpRow(Pixels pixels, const CQelToneTable& red, const CQelToneTable& green, const CQelToneTable& blue)
{
    lookUpRow(pixels, red, green, blue);
}

} // namespace qel
