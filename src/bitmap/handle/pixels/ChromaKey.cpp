#include "bitmap/handle/pixels/ChromaKey.h"

#include "bitmap/handle/pixels/Hue.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qel {

namespace {

/// How far the key hue may lie from pure green or pure blue.
constexpr int kKeyHueTolerance = 30;
constexpr int kChromaScale = 360;

int SectorOf(Screen screen)
{
    return screen == Screen::Green ? kGreenSector : kBlueSector;
}

/// 1 in a window about the key hue, falling to 0 over the soft edge on each side.
std::array<double, kDegreesPerTurn> HueWeights(const CQelChromaKeyParameters& parameters)
{
    const double half = ToDegrees(parameters.HueRange) / 2;
    const double low = ToDegrees(parameters.KeyHue) - half;
    const double high = ToDegrees(parameters.KeyHue) + half;
    const double edge = ToDegrees(parameters.HueSoftness);

    std::array<double, kDegreesPerTurn> weights{};
    for (int hue = 0; hue < kDegreesPerTurn; ++hue) {
        if (hue >= high && hue < high + edge)
            weights[hue] = 1 - (hue - high) / edge;
        else if (hue >= low && hue < high)
            weights[hue] = 1;
        else if (hue >= low - edge && hue < low)
            weights[hue] = (hue - (low - edge)) / edge;
    }
    return weights;
}

/// 0 for pale colours, rising to 1 along a ramp.
std::array<double, kChromaScale> ChromaWeights(const CQelChromaKeyParameters& parameters)
{
    const double softness = parameters.ChromaSoftness;
    const int start =
        std::clamp(Truncate(double{parameters.ChromaLevel} * kChromaScale - softness * 0.5), 0, kChromaScale);
    const int length = std::min(kChromaScale - start, Truncate((kChromaScale - start) * softness));

    std::array<double, kChromaScale> weights{};
    for (int chroma = 0; chroma < kChromaScale; ++chroma) {
        if (chroma >= start + length)
            weights[chroma] = 1;
        else if (chroma >= start)
            weights[chroma] = 1.0 * (chroma - start) / length;
    }
    return weights;
}

} // namespace

std::optional<Screen> ScreenOf(const CQelChromaKeyParameters& parameters)
{
    const int hue = ToDegrees(parameters.KeyHue);
    for (const Screen screen : {Screen::Green, Screen::Blue}) {
        const int pure = SectorOf(screen) * kDegreesPerSector;
        if (hue >= pure - kKeyHueTolerance && hue <= pure + kKeyHueTolerance)
            return screen;
    }
    return std::nullopt;
}

ChromaKeyTable::ChromaKeyTable(const CQelChromaKeyParameters& parameters, Screen screen)
    : m_values(kLevels * kLevels)
{
    const auto hueWeights = HueWeights(parameters);
    const auto chromaWeights = ChromaWeights(parameters);
    // A pixel stays unless the screen's channel is strictly the greatest.
    for (int overBefore = 1; overBefore < kLevels; ++overBefore) {
        for (int overAfter = 1; overAfter < kLevels; ++overAfter) {
            const int hue =
                HueNear(SectorOf(screen), overBefore - overAfter, std::max(overBefore, overAfter));
            const int chroma = Truncate(std::sqrt(overBefore * overBefore + overAfter * overAfter));
            m_values[overBefore * kLevels + overAfter] =
                Truncate<BYTE>(chromaWeights[std::min(chroma, kChromaScale - 1)] * hueWeights[hue] * 255);
        }
    }
}

} // namespace qel
