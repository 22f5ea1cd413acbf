#include "bitmap/handle/pixels/Blend.h"

#include "bitmap/handle/KitServices.h"
#include "bitmap/handle/MemoryDC.h"

#include <immintrin.h>

namespace qel {

namespace {

constexpr std::size_t kLanes = sizeof(__m128i);

__m128i Load(const BYTE* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

/// For a product p of two bytes, p / 255 rounded down is the high word of (p + 1) * 257.
__m128i MultiplyWords(__m128i a, __m128i b)
{
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(1)), _mm_set1_epi16(257));
}

__m128i BlendWords(__m128i background, __m128i image, __m128i mask)
{
    return _mm_add_epi16(MultiplyWords(_mm_xor_si128(mask, _mm_set1_epi16(255)), image),
                         MultiplyWords(mask, background));
}

[[gnu::always_inline]] inline void BlendLanes(BYTE* background, const BYTE* image, __m128i mask)
{
    const __m128i under = Load(background);
    const __m128i over = Load(image);
    const auto low = [](__m128i bytes) { return _mm_unpacklo_epi8(bytes, _mm_setzero_si128()); };
    const auto high = [](__m128i bytes) { return _mm_unpackhi_epi8(bytes, _mm_setzero_si128()); };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(background),
                     _mm_packus_epi16(BlendWords(low(under), low(over), low(mask)),
                                      BlendWords(high(under), high(over), high(mask))));
}

/// Blends the pixels that fill whole vectors and answers their bytes.
[[gnu::target("avx2")]] std::size_t BlendPixelVectors(std::span<BYTE> background, const BYTE* image,
                                                      const BYTE* mask)
{
    // The pixel to which each of the 48 bytes of 16 pixels belongs.
    static constexpr auto kPixelOfByte = [] {
        std::array<BYTE, kLanes * kTrueColorBytes> pixels{};
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<BYTE>(i / kTrueColorBytes);
        return pixels;
    }();

    std::size_t done = 0;
    for (; done + kPixelOfByte.size() <= background.size(); mask += kLanes) {
        for (std::size_t part = 0; part < kPixelOfByte.size(); part += kLanes, done += kLanes)
            BlendLanes(&background[done], image + done,
                       _mm_shuffle_epi8(Load(mask), Load(&kPixelOfByte[part])));
    }
    return done;
}

void BlendBytes(std::span<BYTE> background, const BYTE* image, const BYTE* mask, std::size_t from)
{
    for (std::size_t i = from; i < background.size(); ++i)
        background[i] = Blend(background[i], image[i], mask[i]);
}

void BlendRowPlain(std::span<BYTE> background, const BYTE* image, const BYTE* mask)
{
    BlendBytes(background, image, mask, 0);
}

void BlendRowSse2(std::span<BYTE> background, const BYTE* image, const BYTE* mask)
{
    std::size_t i = 0;
    for (; i + kLanes <= background.size(); i += kLanes)
        BlendLanes(&background[i], image + i, Load(mask + i));
    BlendBytes(background, image, mask, i);
}

void BlendPixels(std::span<BYTE> background, const BYTE* image, const BYTE* mask, std::size_t from)
{
    for (std::size_t i = from; i < background.size(); ++i)
        background[i] = Blend(background[i], image[i], mask[i / kTrueColorBytes]);
}

void BlendRowByPixelPlain(std::span<BYTE> background, const BYTE* image, const BYTE* mask)
{
    BlendPixels(background, image, mask, 0);
}

[[gnu::target("avx2")]] void BlendRowByPixelAvx2(std::span<BYTE> background, const BYTE* image,
                                                 const BYTE* mask)
{
    BlendPixels(background, image, mask, BlendPixelVectors(background, image, mask));
}

} // namespace

constexpr kit::Forms<BlendRowForm, 2> kBlendRowForms = {
    {{kit::Isa::Sse2, BlendRowSse2}, {kit::Isa::Plain, BlendRowPlain}}};
constexpr kit::Forms<BlendRowForm, 2> kBlendRowByPixelForms = {
    {{kit::Isa::Avx2, BlendRowByPixelAvx2}, {kit::Isa::Plain, BlendRowByPixelPlain}}};

namespace {
BlendRowForm* const blendRow = kit::Choose(kBlendRowForms);
BlendRowForm* const blendRowByPixel = kit::Choose(kBlendRowByPixelForms);
} // namespace

void BlendRow(std::span<BYTE> background, const BYTE* image, const BYTE* mask)
{
    blendRow(background, image, mask);
}

void BlendRowByPixel(std::span<BYTE> background, const BYTE* image, const BYTE* mask)
{
    blendRowByPixel(background, image, mask);
}

void BlendThroughMask(const CQelMemoryDC& background, const CQelMemoryDC& image, const CQelMemoryDC& mask)
{
    BlendRow(background.Bits(), image.Bits().data(), mask.Bits().data());
}

} // namespace qel
