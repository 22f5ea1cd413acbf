/*
 * Builds the fixed palettes at compile time and matches colours by squared distance over red,
 * green and blue, both to recognise the grey palette and to find the closest entry.
 */
#include "kit/Palette.h"

#include <algorithm>
#include <climits>

namespace kit {
namespace {

constexpr RGBQUAD Quad(int red, int green, int blue)
{
    return {static_cast<BYTE>(blue), static_cast<BYTE>(green), static_cast<BYTE>(red), 0};
}

constexpr auto kGreys = [] {
    std::array<RGBQUAD, 256> greys{};
    for (int level = 0; level < 256; ++level)
        greys[level] = Quad(level, level, level);
    return greys;
}();

constexpr std::array kBlackAndWhite{Quad(0, 0, 0), Quad(255, 255, 255)};

constexpr std::array kWindowsColors{
    Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
    Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
    Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
    Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255),
};

constexpr auto kColorCube = [] {
    constexpr int kSide = 6;
    constexpr int kStep = 255 / (kSide - 1);
    constexpr int kCube = kSide * kSide * kSide;
    std::array<RGBQUAD, 256> colors{};
    // The index is read as three digits in base 6, blue changing fastest: 100 gives 2, 4, 4 and so
    // red 102, green 204, blue 204.
    for (int i = 0; i < kCube; ++i)
        colors[i] = Quad(i / (kSide * kSide) * kStep, i / kSide % kSide * kStep, i % kSide * kStep);
    // The 40 entries left over take greys from 6 to 248; black and white are already in the cube.
    for (int i = kCube; i < 256; ++i)
        colors[i] = kGreys[(i - kCube + 1) * 255 / (256 - kCube + 1)];
    return colors;
}();

// At most 3 * 255 * 255 = 195075, so an int holds it. The reserved byte does not count.
int SquaredDistance(RGBQUAD a, RGBQUAD b)
{
    const int red = a.rgbRed - b.rgbRed;
    const int green = a.rgbGreen - b.rgbGreen;
    const int blue = a.rgbBlue - b.rgbBlue;
    return red * red + green * green + blue * blue;
}

} // namespace

Colors GreyPalette()
{
    return kGreys;
}

bool IsGreyPalette(Colors palette)
{
    // The lengths must match too, so a shorter palette of greys is not taken for this one.
    return std::ranges::equal(palette, kGreys,
                              [](RGBQUAD a, RGBQUAD b) { return SquaredDistance(a, b) == 0; });
}

Colors StandardPalette(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        return kBlackAndWhite;
    case 4:
        return kWindowsColors;
    case 8:
        return kColorCube;
    default:
        return {};
    }
}

BYTE NearestEntry(Colors palette, RGBQUAD color)
{
    std::size_t nearest = 0;
    int least = INT_MAX;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Only a smaller distance replaces the find, so the first of equal entries wins; an empty
        // palette gives 0.
        if (const int distance = SquaredDistance(palette[i], color); distance < least) {
            least = distance;
            nearest = i;
        }
    }
    return static_cast<BYTE>(nearest);
}

} // namespace kit
