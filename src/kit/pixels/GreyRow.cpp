/*
 * Turns rows of 24-bit pixels into one grey byte each, 16 at a time with AVX2 or singly in plain
 * code. `GreyRow` calls through a pointer that `Choose` sets from the table of forms, and both
 * forms end in the same scalar loop.
 */
#include "kit/pixels/GreyRow.h"

#include "kit/Rows.h"

#include <immintrin.h>

namespace kit {
namespace {

void GreyPixels(const BYTE* source, BYTE* target, int from, int width)
{
    for (int x = from; x < width; ++x)
        target[x] = static_cast<BYTE>(Luma(source[3 * x + 2], source[3 * x + 1], source[3 * x]));
}

void GreyRowPlain(const BYTE* source, BYTE* target, int width)
{
    GreyPixels(source, target, 0, width);
}

/// The grey levels, as 32-bit numbers, of the 8 pixels that start 28 readable bytes.
[[gnu::target("avx2")]] inline __m256i LumaOfEight(const BYTE* pixels)
{
    // The byte shuffles below stay within 128-bit lanes, so each lane is loaded to start with four
    // whole pixels: bytes 0 to 15 and 12 to 27.
    const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(pixels + 12),
                                              reinterpret_cast<const __m128i*>(pixels));
    const __m256i pickBlueGreen =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1));
    const __m256i pickRed = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1));
    const __m256i blueGreen = _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, pickBlueGreen),
                                                _mm256_set1_epi32(kLumaGreen << 16 | kLumaBlue));
    const __m256i red = _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, pickRed), _mm256_set1_epi32(kLumaRed));
    const __m256i half = _mm256_set1_epi32(1 << (kLumaShift - 1));
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(blueGreen, red), half), kLumaShift);
}

[[gnu::target("avx2")]] void GreyRowAvx2(const BYTE* source, BYTE* target, int width)
{
    constexpr int kStep = 16;
    constexpr int kReadBeyond = 2;
    int x = 0;
    // A step uses 48 bytes but reads 52, so two more pixels must follow it: a width of 18 takes
    // one step, a width of 17 none.
    for (; x + kStep + kReadBeyond <= width; x += kStep) {
        const __m256i words =
            _mm256_packs_epi32(LumaOfEight(source + 3 * x), LumaOfEight(source + 3 * (x + 8)));
        const __m128i bytes =
            _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        // Packing by lanes leaves the pixels in the order 0-3, 8-11, 4-7, 12-15, so the middle two
        // groups are swapped back.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x),
                         _mm_shuffle_epi32(bytes, _MM_SHUFFLE(3, 1, 2, 0)));
    }
    GreyPixels(source, target, x, width);
}

} // namespace

constexpr Forms<GreyRowForm, 2> kGreyRowForms = {{{Isa::Avx2, GreyRowAvx2}, {Isa::Plain, GreyRowPlain}}};

namespace {
GreyRowForm* const greyRow = Choose(kGreyRowForms);
} // namespace

void GreyRow(const BYTE* source, BYTE* target, int width)
{
    greyRow(source, target, width);
}

} // namespace kit
