/*
 * Synthesizes a photograph together with the exact opacity behind it. Painter composes a veil and
 * two people in premultiplied layers. The constructor then mixes each pixel with an unevenly lit
 * screen, adds spill and noise, and stores photograph, subject and alpha in step. ErrorOf compares
 * a key with that alpha, and ToDib packs the photograph for a bitmap. One Random feeds first the
 * hair and then the noise, so one more draw anywhere changes everything painted after it.
 */
#include "support/Portrait.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace test {
namespace {

using Rgb = std::array<double, 3>;

constexpr Rgb kSkin = {222, 168, 138};
constexpr Rgb kDarkSkin = {128, 84, 62};
constexpr Rgb kDarkHair = {58, 38, 28};
constexpr Rgb kFairHair = {205, 172, 112};
constexpr Rgb kVeil = {238, 236, 232};
constexpr Rgb kClothes[] = {{185, 35, 45},  {235, 235, 230}, {28, 28, 32},
                            {225, 190, 50}, {130, 50, 120},  {120, 120, 120}};

constexpr double kUnevenness = 0.2;
constexpr double kNoise = 2.5;
constexpr double kSpill = 0.06;

/// The same numbers on every run.
class Random
{
public:
    /// From 0 to 1.
    double Next() { return (m_state = m_state * 1664525 + 1013904223) / 4294967296.0; }
    /// Bell-shaped about 0, with a deviation of 1.
    double Bell() { return (Next() + Next() + Next() - 1.5) * 2; }

private:
    // Unsigned arithmetic wraps at 2 to the 32nd, which the division in Next matches, so 1 itself
    // is never reached. From this seed the first number is about 0.236.
    std::uint32_t m_state = 1;
};

/// Paints the subject in layers. Places and lengths are fractions of the height, from the top centre.
class Painter
{
public:
    struct Pixel
    {
        Rgb color; ///< multiplied by the opacity
        double alpha;
    };

    Painter(int width, int height) : pixels(width * height), m_width(width), m_height(height) {}

    /// An ellipse whose edge is `softness` pixels wide. `paint` gives the colour and opacity at a place.
    template <class Paint>
    void Ellipse(double x, double y, double radiusX, double radiusY, double softness, Paint paint)
    {
        const double pad = softness / m_height;
        ForEachIn(x, y, radiusX + pad, radiusY + pad, [&](Pixel& pixel, double u, double v) {
            // Roughly the distance to the edge, positive within. The opacity is half on the edge
            // itself: with a softness of 6, it falls to nothing about 3 pixels outside and is full
            // about 3 pixels inside.
            const double inside =
                (1 - std::hypot((u - x) / radiusX, (v - y) / radiusY)) * std::min(radiusX, radiusY);
            const auto [color, opacity] = paint(u, v);
            Over(pixel, color, opacity * std::clamp(0.5 + inside / pad, 0.0, 1.0));
        });
    }

    /// A curved hair about a pixel wide.
    void Strand(double x, double y, double angle, double bend, double length, const Rgb& color)
    {
        const double pixel = 1.0 / m_height;
        for (double done = 0; done < length; done += pixel) {
            ForEachIn(x, y, 2 * pixel, 2 * pixel, [&](Pixel& target, double u, double v) {
                // Each step dabs a spot that fades out 1.2 pixels from its centre. Steps are a
                // pixel apart, so the spots overlap into a line, and their strength sinks from 0.7
                // at the root towards 0.28 at the tip.
                const double nearness = std::max(0.0, 1 - std::hypot(u - x, v - y) / (1.2 * pixel));
                Over(target, color, nearness * 0.7 * (1 - 0.6 * done / length));
            });
            x += pixel * std::cos(angle + bend * done);
            y += pixel * std::sin(angle + bend * done);
        }
    }

    std::vector<Pixel> pixels;

private:
    template <class Visit>
    void ForEachIn(double x, double y, double reachX, double reachY, Visit visit)
    {
        // Across, 0 is the middle column, but the unit is still the height, so circles stay round
        // at any width. In a picture of 300 by 400, 0.25 is column 250. Clamping lets shapes reach
        // beyond the picture.
        const auto column = [&](double u) {
            return std::clamp(static_cast<int>(u * m_height) + m_width / 2, 0, m_width);
        };
        const auto row = [&](double v) { return std::clamp(static_cast<int>(v * m_height), 0, m_height); };
        for (int j = row(y - reachY), bottom = std::min(row(y + reachY) + 1, m_height); j < bottom; ++j) {
            for (int i = column(x - reachX), right = std::min(column(x + reachX) + 1, m_width); i < right;
                 ++i)
                visit(pixels[j * m_width + i], (i - m_width / 2.0) / m_height,
                      static_cast<double>(j) / m_height);
        }
    }

    static void Over(Pixel& pixel, const Rgb& color, double opacity)
    {
        // The stored colour is already multiplied by its opacity, so one interpolation serves both
        // colour and alpha. Half opacity over an alpha of 0.5 gives 0.75.
        for (int c = 0; c < 3; ++c)
            pixel.color[c] = std::lerp(pixel.color[c], color[c], opacity);
        pixel.alpha = std::lerp(pixel.alpha, 1.0, opacity);
    }

    int m_width;
    int m_height;
};

std::pair<Rgb, double> Shaded(Rgb color, double u, double v)
{
    // Ripples the brightness between 0.8 and 1, so that no surface is flat.
    for (double& channel : color)
        channel *= 0.9 + 0.1 * std::sin(23 * u + 9 * v);
    return {color, 1.0};
}

void PaintPerson(Painter& painter, Random& random, double x, const Rgb& skin, const Rgb& hair,
                 double softness)
{
    const auto plain = [](const Rgb& color) {
        return [=](double u, double v) { return Shaded(color, u, v); };
    };
    for (int i = 0; i < 70; ++i) {
        // In radians, with y pointing down: from just below the left side of the head, over the
        // top, to just below the right.
        const double angle = 2.9 + 3.6 * random.Next();
        painter.Strand(x + 0.11 * std::cos(angle), 0.33 + 0.13 * std::sin(angle), angle + 0.4 * random.Bell(),
                       8 * random.Bell(), 0.04 + 0.08 * random.Next(), hair);
    }
    // The layers go from back to front. The cap of hair hides the roots of the strands, the face
    // leaves only a rim of that cap, and the clothes cover the foot of the neck.
    painter.Ellipse(x, 0.33, 0.125, 0.145, 2 * softness, plain(hair));
    painter.Ellipse(x, 0.55, 0.045, 0.12, softness, plain(skin));
    painter.Ellipse(x, 0.40, 0.098, 0.13, softness, plain(skin));
    painter.Ellipse(x, 0.98, 0.25, 0.38, softness, [](double u, double v) {
        // Stripes are a fifteenth of the height each and repeat after the last colour: at 0.7
        // down, 10.5 becomes 10, which picks index 4.
        return Shaded(kClothes[static_cast<int>(v * 15) % std::size(kClothes)], u, v);
    });
}

COLORREF ToColor(const Rgb& color)
{
    const auto byte = [](double value) { return std::clamp<long>(std::lround(value), 0, 255); };
    return RGB(byte(color[0]), byte(color[1]), byte(color[2]));
}

} // namespace

Portrait::Portrait(int width, int height, COLORREF screen) : width(width), height(height)
{
    Random random;
    Painter painter(width, height);
    painter.Ellipse(0.42, 0.62, 0.2, 0.3, 6, [](double u, double v) {
        return std::pair(kVeil, 0.4 + 0.2 * std::sin(70 * u - 25 * v));
    });
    PaintPerson(painter, random, -0.33, kDarkSkin, kDarkHair, 3);
    PaintPerson(painter, random, 0.22, kSkin, kFairHair, 6);

    const Rgb backdrop = {1.0 * GetRValue(screen), 1.0 * GetGValue(screen), 1.0 * GetBValue(screen)};
    for (int y = 0; y < height; ++y) {
        const double down = std::cos(3.5 * y / height);
        for (int x = 0; x < width; ++x) {
            const auto& [color, opacity] = painter.pixels[y * width + x];
            // Both waves stay within 1 either way, so the light stays between 0.8 and 1.2.
            const double light = 1 + kUnevenness * (down + std::sin(7.0 * x / width)) / 2;
            Rgb seen;
            // The subject's colour carries its opacity already, so only the screen is weighted
            // here. Spill is weighted by opacity too and leaves the bare screen alone. An opaque
            // 222 before a screen's 45 becomes 211.38 before noise.
            for (int c = 0; c < 3; ++c)
                seen[c] = std::lerp(color[c], opacity * backdrop[c], kSpill) +
                          (1 - opacity) * light * backdrop[c] + kNoise * random.Bell();
            photograph.push_back(ToColor(seen));
            subject.push_back(ToColor(color));
            alpha.push_back(static_cast<std::uint8_t>(std::lround(opacity * 255)));
        }
    }
}

Portrait::Error Portrait::ErrorOf(std::span<const std::uint8_t> opacities) const
{
    // Holds sums until the return turns them into means. One pixel of four that is off by 51 gives
    // an overall error of 0.05. There must be an opacity for each pixel.
    Error error = {};
    int softPixels = 0;
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const int difference = std::abs(opacities[i] - alpha[i]);
        error.overall += difference;
        if (alpha[i] != 0 && alpha[i] != 255) {
            error.soft += difference;
            ++softPixels;
        }
    }
    return {error.overall / 255 / alpha.size(), error.soft / 255 / softPixels};
}

HGLOBAL Portrait::ToDib() const
{
    // Rows of a DIB are padded to four bytes: 5 pixels take 15 bytes and a stride of 16.
    const int stride = (width * 3 + 3) & ~3;
    const HGLOBAL dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + stride * height);
    auto* const header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    *header = {sizeof(*header), width, height, 1, 24};
    for (int y = 0; y < height; ++y) {
        // A positive height means that the bottom row comes first, so row 0 goes to the end.
        auto* const row =
            reinterpret_cast<RGBTRIPLE*>(reinterpret_cast<BYTE*>(header + 1) + (height - 1 - y) * stride);
        std::transform(&photograph[y * width], &photograph[y * width] + width, row, [](COLORREF color) {
            return RGBTRIPLE{GetBValue(color), GetGValue(color), GetRValue(color)};
        });
    }
    GlobalUnlock(dib);
    return dib;
}

} // namespace test
