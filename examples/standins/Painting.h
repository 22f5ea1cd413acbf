#pragma once

// What the stand-ins are painted with.

#include "../Com.h"

#include <algorithm>
#include <vector>

/// Each channel runs from 0 to 255.
struct Color
{
    float red, green, blue;

    Color operator*(float light) const { return {red * light, green * light, blue * light}; }
};

/// Goes from one colour to the other as `amount` goes from 0 to 1.
inline Color Mix(const Color& from, const Color& to, float amount)
{
    const float t = std::clamp(amount, 0.0f, 1.0f);
    return {from.red + (to.red - from.red) * t, from.green + (to.green - from.green) * t,
            from.blue + (to.blue - from.blue) * t};
}

/// From 0 to 1, and always the same for the same two numbers.
float Random(int x, int y);

/// Smooth noise from -1 to 1 with features of size 1. Each further octave adds detail half as large.
float Noise(float x, float y, int octaves);

struct Painting
{
    Painting(int width, int height) : width(width), height(height), pixels(width * height) {}

    Color& At(int x, int y) { return pixels[y * width + x]; }
    Bitmap ToBitmap() const;

    int width;
    int height;
    std::vector<Color> pixels;
};
