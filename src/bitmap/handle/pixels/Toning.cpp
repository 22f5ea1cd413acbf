/*
 * Recolours 24-bit pixels by way of hue, saturation and value. Constant tables turn a hue and two
 * levels back into blue, green and red bytes without working out the sector for each pixel.
 * MonoToning does all of that in its constructor and leaves one table per channel, while
 * ColorBalance prepares gamma and value tables and converts each coloured pixel as it is applied.
 */
#include "bitmap/handle/pixels/Toning.h"

#include "bitmap/handle/pixels/Hue.h"

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

// Offsets of the channels within a pixel; HueShape stores these too.
constexpr int kBlue = 0;
constexpr int kGreen = 1;
constexpr int kRed = 2;
constexpr int kFullLevel = 255;

/// Levels as fractions, in single precision.
constexpr auto kFractions = [] {
    std::array<double, CQelToneTable::kLevels> fractions{};
    for (std::size_t level = 0; level < fractions.size(); ++level)
        fractions[level] = static_cast<float>(level) * (1.0f / kFullLevel);
    return fractions;
}();

/// With value v and saturation s, a hue has one channel at v, one at v (1 - s), and the third between them
/// at v (1 - s * drop).
struct HueShape
{
    // At 1 the middle channel falls to the least one, at 0 it reaches the greatest.
    double drop;
    std::uint8_t greatest;
    std::uint8_t middle;
    std::uint8_t least;
};

constexpr auto kHueShapes = [] {
    constexpr std::uint8_t kChannels[][3] = {{kRed, kGreen, kBlue}, {kGreen, kRed, kBlue},
                                             {kGreen, kBlue, kRed}, {kBlue, kGreen, kRed},
                                             {kBlue, kRed, kGreen}, {kRed, kBlue, kGreen}};
    std::array<HueShape, kDegreesPerTurn> shapes{};
    for (int hue = 0; hue < kDegreesPerTurn; ++hue) {
        const int sector = hue / kDegreesPerSector;
        const double fraction = static_cast<float>(hue * double{1.0f / kDegreesPerSector} - sector);
        const auto& channels = kChannels[sector];
        // The middle channel rises through even sectors and falls through odd ones. Hue 30 lies
        // halfway through sector 0, so red is greatest, blue least, and green has a drop of 0.5.
        shapes[hue] = {sector % 2 ? fraction : 1 - fraction, channels[0], channels[1], channels[2]};
    }
    return shapes;
}();

// The hue indexes a table, so it must lie from 0 to kDegreesPerTurn - 1.
inline void SetFromHsv(std::uint8_t* pixel, int hue, std::uint8_t saturation, std::uint8_t value)
{
    const HueShape& shape = kHueShapes[hue];
    const double s = kFractions[saturation];
    const double v = kFractions[value];
    // The fraction of a level is never below the true one, so it gives that level back.
    pixel[shape.greatest] = value;
    pixel[shape.middle] = static_cast<std::uint8_t>(v * (1 - s * shape.drop) * kFullLevel);
    pixel[shape.least] = static_cast<std::uint8_t>(v * (1 - s) * kFullLevel);
}

/// The hue of a colour that is not grey.
inline int HueOf(int red, int green, int blue, int greatest, int spread)
{
    if (red == greatest) {
        // Needs a spread other than 0. Red 200, green 100 and blue 150 give -50 * 60 / 100 = -30,
        // which wraps to 330.
        const int hue = (green - blue) * kDegreesPerSector / spread;
        return hue < 0 ? hue + kDegreesPerTurn : hue;
    }
    return green == greatest ? HueNear(kGreenSector, blue - red, spread)
                             : HueNear(kBlueSector, red - green, spread);
}

CQelToneTable GammaTable(float gamma)
{
    return CQelToneTable(CQelLevelsCurve::WithGamma(gamma));
}

/// Spreads the levels evenly between two fractions.
CQelToneTable RangeTable(float low, float high)
{
    return CQelToneTable(CQelLevelsCurve{.outputLow = Truncate<std::int16_t>(double{low} * kFullLevel),
                                         .outputHigh = Truncate<std::int16_t>(double{high} * kFullLevel)});
}

CQelToneTable ValueTable(float gamma, double range)
{
    CQelLevelsCurve curve = CQelLevelsCurve::WithGamma(gamma);
    // A positive range narrows the input and so steepens the curve; a negative one narrows the
    // output and flattens it. With 0.4 the margin is 102 / 2 = 51, leaving 51 to 204. Even at 1
    // the ends stay apart, at 127 and 128. Beyond 1 the full ranges remain.
    if (std::abs(range) <= 1) {
        const int margin = Truncate(std::abs(range) * kFullLevel) / 2;
        (range >= 0 ? curve.inputLow : curve.outputLow) += margin;
        (range >= 0 ? curve.inputHigh : curve.outputHigh) -= margin;
    }
    return CQelToneTable(curve);
}

} // namespace

MonoToning::MonoToning(const CQelMonoToneParameters& parameters)
{
    const CQelToneTable saturation = RangeTable(parameters.SaturationLow, parameters.SaturationHigh);
    const CQelToneTable value = RangeTable(parameters.ValueLow, parameters.ValueHigh);
    const CQelToneTable output = GammaTable(parameters.Gamma);
    // The remainder of a negative angle is negative, hence the second step: -30 becomes 330.
    const int hue = (ToDegrees(parameters.Hue) % kDegreesPerTurn + kDegreesPerTurn) % kDegreesPerTurn;
    for (int level = 0; level <= kFullLevel; ++level) {
        std::uint8_t pixel[3]{};
        SetFromHsv(pixel, hue, saturation[level], value[level]);
        // The gamma comes last, on the finished channels, so it can shift the hue and saturation
        // chosen above.
        m_red.Levels()[level] = output[pixel[kRed]];
        m_green.Levels()[level] = output[pixel[kGreen]];
        m_blue.Levels()[level] = output[pixel[kBlue]];
    }
}

ColorBalance::ColorBalance(const CQelBalanceParameters& parameters)
    : m_red(GammaTable(parameters.RedGamma)),
      m_green(GammaTable(parameters.GreenGamma)),
      m_blue(GammaTable(parameters.BlueGamma)),
      m_value(ValueTable(parameters.ValueGamma, parameters.ValueRange))
{
}

void ColorBalance::Apply(std::span<std::uint8_t> pixels) const
{
    // The loop stops only on meeting the end exactly, so the run must hold a multiple of three
    // bytes.
    for (std::uint8_t* pixel = pixels.data(); pixel != std::to_address(pixels.end()); pixel += 3) {
        const int red = m_red[pixel[kRed]];
        const int green = m_green[pixel[kGreen]];
        const int blue = m_blue[pixel[kBlue]];
        const int greatest = std::max(red, std::max(green, blue));
        const int spread = greatest - std::min(red, std::min(green, blue));
        // Grey has no hue, and a spread of 0 would be a divisor in HueOf. Black also ends here, so
        // the division by the greatest channel below is never by 0.
        if (spread == 0)
            std::fill_n(pixel, 3, m_value[greatest]);
        else
            SetFromHsv(pixel, HueOf(red, green, blue, greatest, spread), spread * kFullLevel / greatest,
                       m_value[greatest]);
    }
}

} // namespace qel
