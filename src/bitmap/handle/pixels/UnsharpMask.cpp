// With k the amount as a fraction and G the Gaussian, the kernel is (1 + k) at the centre less k G. Every
// product is rounded to single precision and added in reading order, and the sum is truncated; the order
// shows in the result, so the kernel is neither separated nor folded. Vectors run along the row instead.

#include "bitmap/handle/pixels/UnsharpMask.h"

#include "bitmap/handle/KitServices.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include <immintrin.h>

namespace qel {

namespace {

constexpr std::array<BYTE, 3 * 3> kGaussian3{
    1, 2, 1, //
    2, 4, 2, //
    1, 2, 1, //
};
constexpr std::array<BYTE, 5 * 5> kGaussian5{
    2,  7,  12,  7,  2,  //
    7,  31, 52,  31, 7,  //
    12, 52, 127, 52, 12, //
    7,  31, 52,  31, 7,  //
    2,  7,  12,  7,  2,  //
};
constexpr std::array<BYTE, 7 * 7> kGaussian7{
    0, 0,  1,  2,   1,  0,  0, //
    0, 3,  13, 22,  13, 3,  0, //
    1, 13, 59, 97,  59, 13, 1, //
    2, 22, 97, 159, 97, 22, 2, //
    1, 13, 59, 97,  59, 13, 1, //
    0, 3,  13, 22,  13, 3,  0, //
    0, 0,  1,  2,   1,  0,  0, //
};

/// The most bytes that a form convolves at a time. Every row of levels has that many to spare.
constexpr std::size_t kBlock = 32;

using Tap = SharpenTap;

std::vector<float> SetupKernel(std::span<const BYTE> gaussian, int amount)
{
    const double k = static_cast<float>(amount) * double{0.01f};
    const double total = std::accumulate(gaussian.begin(), gaussian.end(), 0);
    std::vector<float> weights;
    for (const BYTE share : gaussian)
        weights.push_back(static_cast<float>(-k * static_cast<float>(share / total)));
    float& centre = weights[weights.size() / 2];
    centre = static_cast<float>(centre + k + 1);
    return weights;
}

/// Truncates four sums. Packing clamps them later, but needs them within the range of an integer.
__m128i ToIntegers(__m128 sums)
{
    return _mm_cvttps_epi32(_mm_min_ps(sums, _mm_set1_ps(255)));
}

[[gnu::always_inline]] inline void StoreBytes(BYTE* target, __m128 a, __m128 b, __m128 c, __m128 d)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                     _mm_packus_epi16(_mm_packs_epi32(ToIntegers(a), ToIntegers(b)),
                                      _mm_packs_epi32(ToIntegers(c), ToIntegers(d))));
}

/// The bytes from `from` on, for a form that has done those before.
void ConvolveFrom(std::size_t from, std::span<const Tap> taps, BYTE* target, std::size_t count)
{
    for (std::size_t at = from; at < count; ++at) {
        float sum = 0;
        for (const Tap& tap : taps)
            sum += tap.levels[at] * tap.weight;
        target[at] = static_cast<BYTE>(std::clamp(sum, 0.0f, 255.0f));
    }
}

void ConvolvePlain(std::span<const Tap> taps, BYTE* target, std::size_t count)
{
    ConvolveFrom(0, taps, target, count);
}

void ConvolveSse2(std::span<const Tap> taps, BYTE* target, std::size_t count)
{
    constexpr std::size_t kStep = kBlock / 2;
    std::size_t at = 0;
    for (; at + kStep <= count; at += kStep) {
        __m128 a{}, b{}, c{}, d{};
        for (const Tap& tap : taps) {
            a += _mm_loadu_ps(tap.levels + at) * tap.weight;
            b += _mm_loadu_ps(tap.levels + at + 4) * tap.weight;
            c += _mm_loadu_ps(tap.levels + at + 8) * tap.weight;
            d += _mm_loadu_ps(tap.levels + at + 12) * tap.weight;
        }
        StoreBytes(target + at, a, b, c, d);
    }
    ConvolveFrom(at, taps, target, count);
}

[[gnu::target("avx2")]] void ConvolveAvx2(std::span<const Tap> taps, BYTE* target, std::size_t count)
{
    std::size_t at = 0;
    for (; at + kBlock <= count; at += kBlock) {
        __m256 a{}, b{}, c{}, d{};
        for (const Tap& tap : taps) {
            a += _mm256_loadu_ps(tap.levels + at) * tap.weight;
            b += _mm256_loadu_ps(tap.levels + at + 8) * tap.weight;
            c += _mm256_loadu_ps(tap.levels + at + 16) * tap.weight;
            d += _mm256_loadu_ps(tap.levels + at + 24) * tap.weight;
        }
        StoreBytes(target + at, _mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1),
                   _mm256_castps256_ps128(b), _mm256_extractf128_ps(b, 1));
        StoreBytes(target + at + kBlock / 2, _mm256_castps256_ps128(c), _mm256_extractf128_ps(c, 1),
                   _mm256_castps256_ps128(d), _mm256_extractf128_ps(d, 1));
    }
    ConvolveFrom(at, taps, target, count);
}

void ToFloats(const BYTE* bytes, float* levels, std::size_t count)
{
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i words =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i)), zero);
        _mm_storeu_ps(levels + i, _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
        _mm_storeu_ps(levels + i + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(words, zero)));
    }
    std::copy(bytes + i, bytes + count, levels + i);
}

/// Holds the rows that the kernel covers, so that a bitmap can be filtered in place.
class CQelRowFilter
{
public:
    CQelRowFilter(int width, int size, std::vector<float> weights, ConvolveForm* convolve)
        : m_rowBytes(width * kTrueColorBytes),
          m_margin(size / 2 * kTrueColorBytes),
          m_weights(std::move(weights)),
          m_ring(size, std::vector<float>(m_rowBytes + 2 * m_margin + kBlock)),
          m_convolve(convolve)
    {
        m_taps.reserve(m_weights.size());
    }

    /// Moves the window on by a row.
    void Take(const BYTE* row)
    {
        std::ranges::rotate(m_ring, m_ring.begin() + 1);
        float* const levels = m_ring.back().data();
        ToFloats(row, levels + m_margin, m_rowBytes);
        for (std::size_t i = 0; i < m_margin; i += kTrueColorBytes) {
            std::copy_n(row, kTrueColorBytes, levels + i);
            std::copy_n(row + m_rowBytes - kTrueColorBytes, kTrueColorBytes,
                        levels + m_margin + m_rowBytes + i);
        }
    }

    /// Filters the row in the middle of the window.
    void ComputeRow(BYTE* target)
    {
        m_taps.clear();
        for (std::size_t i = 0; i < m_weights.size(); ++i) {
            if (m_weights[i] != 0)
                m_taps.push_back(
                    {&m_ring[i / m_ring.size()][i % m_ring.size() * kTrueColorBytes], m_weights[i]});
        }
        m_convolve(m_taps, target, m_rowBytes);
    }

private:
    std::size_t m_rowBytes;
    std::size_t m_margin;
    std::vector<float> m_weights;
    std::vector<std::vector<float>> m_ring; ///< the oldest row first, each between copies of its end pixels
    std::vector<Tap> m_taps;
    ConvolveForm* m_convolve;
};

std::span<const BYTE> GaussianOf(int size)
{
    switch (size) {
    case 3:
        return kGaussian3;
    case 5:
        return kGaussian5;
    case 7:
        return kGaussian7;
    default:
        return {};
    }
}

} // namespace

constexpr kit::Forms<ConvolveForm, 3> kConvolveForms = {
    {{kit::Isa::Avx2, ConvolveAvx2}, {kit::Isa::Sse2, ConvolveSse2}, {kit::Isa::Plain, ConvolvePlain}}};

namespace {
ConvolveForm* const convolve = kit::Choose(kConvolveForms);
} // namespace

void Sharpen(kit::Bitmap& bitmap, int size, int amount)
{
    Sharpen(bitmap, size, amount, convolve);
}

void Sharpen(kit::Bitmap& bitmap, int size, int amount, ConvolveForm* form)
{
    const std::span<const BYTE> gaussian = GaussianOf(size);
    if (gaussian.empty())
        return;

    CQelRowFilter filter(bitmap.Width(), size, SetupKernel(gaussian, amount), form);
    const int radius = size / 2;
    const int last = bitmap.Height() - 1;
    // A row is written only after the last time that it is read.
    for (int row = -radius; row <= last + radius; ++row) {
        filter.Take(bitmap.StoredRow(std::clamp(row, 0, last)).data());
        if (row >= radius)
            filter.ComputeRow(bitmap.StoredRow(row - radius).data());
    }
}

} // namespace qel
