#pragma once

#include "bitmap/keying/PrimatteEngine.h"

#include <algorithm>
#include <span>

namespace keyer {

using Pixel = qel::CQelPixel16;
using Samples = std::span<const Pixel>;

constexpr int kOpaque = 255;

/// Red, green and blue from 0 to 255, or a sum or difference of such colours.
struct Color
{
    int red = 0;
    int green = 0;
    int blue = 0;

    bool operator==(const Color&) const = default;
    Color operator+(Color other) const { return {red + other.red, green + other.green, blue + other.blue}; }
    Color operator-(Color other) const { return {red - other.red, green - other.green, blue - other.blue}; }
    /// Multiplied by a fraction, and rounded.
    Color Scaled(int numerator, int denominator) const
    {
        const auto scale = [&](int value) { return (value * numerator + denominator / 2) / denominator; };
        return {scale(red), scale(green), scale(blue)};
    }

    int Dot(Color other) const { return red * other.red + green * other.green + blue * other.blue; }
    int Sum() const { return red + green + blue; }
    int Weakest() const { return std::min({red, green, blue}); }
    int Chroma() const { return std::max({red, green, blue}) - Weakest(); }
};

/// Only the high bytes count, so a colour keys alike whether it comes from an image or as an argument.
inline Color ColorOf(Pixel pixel)
{
    return {pixel.red >> 8, pixel.green >> 8, pixel.blue >> 8};
}

/// Rows from the top, without padding.
struct Image
{
    const Pixel* pixels;
    int width;
    int height;

    const Pixel* Row(int y) const { return pixels + y * width; }
};

} // namespace keyer
