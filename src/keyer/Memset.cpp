// Wine's msvcrt fills memory four bytes at a time, and the engine fills and clears its planes for every
// tile: the kinds of pixel, the pale shades, the opacities by colour before each screen keys them. Defined in
// the engine, this fill serves every such call, those that the compiler makes for `std::fill` and for a
// vector's zeros among them, sixteen bytes at a time. The compiler must not turn its own loop back into a
// call of itself, which its build options see to.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kWide = sizeof(__m128i);

} // namespace

extern "C" void* memset(void* target, int value, std::size_t size)
{
    auto* const bytes = static_cast<unsigned char*>(target);
    if (size < kWide) {
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(value);
        return target;
    }
    // The first and the last sixteen bytes unaligned, and aligned stores between them, which may overlap
    // those.
    const __m128i fill = _mm_set1_epi8(static_cast<char>(value));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), fill);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + size - kWide), fill);
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(bytes) + kWide) & ~(kWide - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(bytes) + size - kWide;
    for (std::uintptr_t at = first; at < end; at += kWide)
        _mm_store_si128(reinterpret_cast<__m128i*>(at), fill);
    return target;
}
