#include "bitmap/handle/pixels/ToneTable.h"

#include "framework/Numbers.h"
#include "kit/Cpu.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <immintrin.h>

namespace qel {

namespace {

// More digits would move an entry here and there, and with it the pixels of stored edits.
constexpr double kPi = 3.14159265;

/// The gamma glides from that of the nearer end to the middle one along a quarter of a cosine.
float GammaAt(const CQelLevelsCurve& curve, int distance, int range)
{
    const int half = range / 2;
    const bool low = distance < half;
    const double weight =
        std::cos(low ? distance * kPi * 0.5 / half : (range - distance) * kPi * 0.5 / (range - half));
    return static_cast<float>((1 - weight) * curve.middleGamma +
                              weight * (low ? curve.lowGamma : curve.highGamma));
}

double OutputLevel(const CQelLevelsCurve& curve, int level)
{
    const int range = curve.inputHigh - curve.inputLow;
    const int distance = level - curve.inputLow;
    if (distance < 0)
        return curve.outputLow;
    if (distance > range || range == 0)
        return curve.outputHigh;
    const double bent = std::pow(1.0 * distance / range, 1.0 / GammaAt(curve, distance, range));
    return curve.outputLow + std::trunc(bent * (curve.outputHigh - curve.outputLow) + 0.5);
}

/// Replaces the bytes of one channel. A permutation reads half a table, and a byte's top bit chooses the
/// half.
[[gnu::target("avx512bw,avx512vbmi"), gnu::always_inline]] inline __m512i
LookUpLanes(__m512i bytes, __mmask64 lanes, const CQelToneTable& table)
{
    const auto* quarters = reinterpret_cast<const __m512i_u*>(table.Levels().data());
    const __m512i low = _mm512_permutex2var_epi8(quarters[0], bytes, quarters[1]);
    const __m512i high = _mm512_permutex2var_epi8(quarters[2], bytes, quarters[3]);
    return _mm512_mask_mov_epi8(bytes, lanes, _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high));
}

/// Looks up the pixels that fill whole vectors and answers the rest.
[[gnu::target("avx512bw,avx512vbmi")]] std::span<std::uint8_t> LookUpVectors(std::span<std::uint8_t> pixels,
                                                                             const CQelToneTable& red,
                                                                             const CQelToneTable& green,
                                                                             const CQelToneTable& blue)
{
    // Three vectors hold a whole number of pixels, and each begins one channel further on.
    constexpr __mmask64 kFirst = 0x9249249249249249;
    constexpr __mmask64 kSecond = kFirst << 1;
    constexpr __mmask64 kThird = kFirst << 2;
    for (; pixels.size() >= 3 * sizeof(__m512i); pixels = pixels.subspan(3 * sizeof(__m512i))) {
        auto* vectors = reinterpret_cast<__m512i_u*>(pixels.data());
        vectors[0] =
            LookUpLanes(LookUpLanes(LookUpLanes(vectors[0], kFirst, blue), kSecond, green), kThird, red);
        vectors[1] =
            LookUpLanes(LookUpLanes(LookUpLanes(vectors[1], kFirst, green), kSecond, red), kThird, blue);
        vectors[2] =
            LookUpLanes(LookUpLanes(LookUpLanes(vectors[2], kFirst, red), kSecond, blue), kThird, green);
    }
    return pixels;
}

} // namespace

CQelLevelsCurve CQelLevelsCurve::WithGamma(float gamma)
{
    return gamma == 0 ? CQelLevelsCurve{} : CQelLevelsCurve{gamma, gamma, gamma};
}

std::uint8_t CQelLevelsCurve::Evaluate(int level) const
{
    return Truncate<std::uint8_t>(offset + OutputLevel(*this, level));
}

CQelToneTable::CQelToneTable()
{
    std::iota(m_levels.begin(), m_levels.end(), 0);
}

CQelToneTable::CQelToneTable(std::span<const std::uint8_t, kLevels> levels)
{
    std::ranges::copy(levels, m_levels.begin());
}

void CQelToneTable::Build(const CQelLevelsCurve& curve)
{
    for (std::size_t level = 0; level < kLevels; ++level)
        m_levels[level] = curve.Evaluate(level);
}

CQelToneTable CQelToneTable::operator*(const CQelToneTable& other) const
{
    CQelToneTable composed = *this;
    for (std::uint8_t& level : composed.m_levels)
        level = other[level];
    return composed;
}

void LookUpRow(std::span<std::uint8_t> pixels, const CQelToneTable& red, const CQelToneTable& green,
               const CQelToneTable& blue)
{
    if (kit::HasBytePermutes())
        pixels = LookUpVectors(pixels, red, green, blue);
    std::uint8_t* const end = std::to_address(pixels.end());
#pragma GCC unroll 4
    for (std::uint8_t* pixel = pixels.data(); pixel != end; pixel += 3) {
        pixel[0] = blue[pixel[0]];
        pixel[1] = green[pixel[1]];
        pixel[2] = red[pixel[2]];
    }
}

} // namespace qel
