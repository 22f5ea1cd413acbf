#pragma once

// Moves pixels with 8-bit samples into and out of the lanes of an SSE2 vector.

#include <windows.h>

#include <cstring>
#include <emmintrin.h>

namespace kit {

inline __m128i LoadEightWidened(const BYTE* bytes)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)), _mm_setzero_si128());
}

/// Puts each 16-bit sample of the first pixel beside the same sample of the second.
template <int kChannels>
__m128i InterleaveTwoPixels(__m128i samples)
{
    return _mm_unpacklo_epi16(samples, _mm_srli_si128(samples, 2 * kChannels));
}

/// Writes one pixel from 32-bit sums that have `kShift` bits of fraction.
template <int kChannels, int kShift>
void StoreRounded(BYTE* pixel, __m128i sums)
{
    const __m128i rounded = _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(1 << (kShift - 1))), kShift);
    const __m128i words = _mm_packs_epi32(rounded, rounded);
    const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(pixel, &bytes, kChannels);
}

} // namespace kit
