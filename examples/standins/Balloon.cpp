// Places and lengths are fractions of the picture's side, from the middle of its top edge.

#include "Painting.h"
#include "StandIns.h"

#include <cmath>

namespace {

constexpr Color kScreen = {40, 178, 72};
constexpr Color kGores[] = {{196, 62, 48}, {250, 236, 214}};
constexpr Color kWicker = {112, 72, 44};
constexpr Color kRope = {60, 46, 40};

constexpr float kRadius = 0.23f;
constexpr float kEquator = 0.35f;
constexpr float kMouth = 0.68f;
constexpr float kBasketTop = 0.735f;
constexpr float kBasketBottom = 0.785f;
constexpr float kBasketHalfWidth = 0.032f;

/// Half the width of the envelope: a dome, which narrows below to its mouth.
float HalfWidth(float y)
{
    if (y < kEquator)
        return std::sqrt(std::max(0.0f, kRadius * kRadius - (kEquator - y) * (kEquator - y)));
    const float down = (y - kEquator) / (kMouth - kEquator);
    return kRadius * (1 - down * down * (1.42f - 0.6f * down));
}

/// The cloth at a place `across` the envelope, from -1 to 1. The light comes from the upper left.
Color Cloth(float across, float y)
{
    const float gore = 3.5f * std::asin(across) + 6.5f;
    const int index = static_cast<int>(gore);
    const float bulge = 4 * (gore - index) * (1 - (gore - index));
    const float light = 0.52f + 0.3f * std::sqrt(1 - across * across) - 0.22f * across + 0.1f * bulge;
    return kGores[index % 2] * (light + 0.5f * (0.45f - y));
}

Color Scene(float x, float y, float pixel)
{
    const float aside = std::abs(x);
    Color color = kScreen * (1.03f - 0.08f * y);
    if (y > kEquator - kRadius + pixel && y < kMouth) {
        const float half = HalfWidth(y);
        if (aside < half + pixel)
            color = Mix(color, Cloth(std::clamp(x / half, -1.0f, 1.0f), y), (half - aside) / pixel + 0.5f);
    } else if (y >= kMouth && y < kBasketTop) {
        const float rope = 0.04f - 0.2f * (y - kMouth);
        color =
            Mix(color, kRope, 1.5f - std::min(std::abs(aside - rope), std::abs(aside - rope / 3)) / pixel);
    } else if (y >= kBasketTop && y < kBasketBottom) {
        const float weave = 1 - 7 * x + 0.3f * Noise(150 * x, 300 * y, 1);
        color = Mix(color, kWicker * weave, (kBasketHalfWidth - 0.08f * (y - kBasketTop) - aside) / pixel);
    }
    return color;
}

} // namespace

Bitmap PaintBalloonOnGreen(int side)
{
    const float pixel = 1.0f / side;
    Painting painting(side, side);
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column)
            painting.At(column, row) = Scene(column * pixel - 0.5f, row * pixel, pixel);
    }
    return painting.ToBitmap();
}
