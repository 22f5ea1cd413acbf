#pragma once

// A generated portrait before a coloured screen, whose true opacity is known. It needs no test framework, so
// the benchmarks use it too.

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

namespace test {

inline constexpr COLORREF kGreenScreen = RGB(45, 175, 70);
inline constexpr COLORREF kBlueScreen = RGB(30, 75, 195);

/// Skin, dark and fair hair with loose strands, striped clothes and a white veil, all with soft edges and a
/// little spill. The screen's light varies by a fifth either way, and there is noise on everything.
struct Portrait
{
    Portrait(int width, int height, COLORREF screen);

    /// The mean error of opacities, as a fraction: over all pixels, and over the partly transparent ones.
    struct Error
    {
        double overall;
        double soft;
    };
    Error ErrorOf(std::span<const std::uint8_t> opacities) const;

    /// The photograph as a packed DIB, which the caller owns.
    HGLOBAL ToDib() const;

    int width;
    int height;
    // Row by row from the top.
    std::vector<COLORREF> photograph;
    std::vector<std::uint8_t> alpha;
    /// The subject without spill or noise, multiplied by its opacity.
    std::vector<COLORREF> subject;
};

} // namespace test
