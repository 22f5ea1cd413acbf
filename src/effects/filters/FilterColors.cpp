/*
 * Turns gamma and contrast into a look-up table, and replaces pixels with palette colours through
 * a weighted grey value, whose three share tables are computed at compile time.
 */
#include "effects/filters/FilterColors.h"

#include "framework/Numbers.h"

#include <cmath>

namespace qel {

namespace {

// Each share is rounded down by itself, so white gives 76 + 150 + 28 = 254.
constexpr auto ShareOfGrey(int percent)
{
    std::array<BYTE, CQelToneTable::kLevels> shares{};
    for (std::size_t level = 0; level < shares.size(); ++level)
        shares[level] = static_cast<BYTE>(percent * level / 100);
    return shares;
}

constexpr auto kRedShare = ShareOfGrey(30);
constexpr auto kGreenShare = ShareOfGrey(59);
constexpr auto kBlueShare = ShareOfGrey(11);

} // namespace

CQelToneTable ToneSettings::MakeTable() const
{
    CQelLevelsCurve curve = CQelLevelsCurve::WithGamma(gamma);
    if (std::abs(contrast) <= 1) {
        // A contrast of 0.5 gives 127 / 2 = 63. Positive contrast narrows the input range, which
        // steepens the curve; negative contrast narrows the output range, which flattens it.
        const int inset = Truncate(std::abs(contrast) * 255) / 2;
        (contrast >= 0 ? curve.inputLow : curve.outputLow) += inset;
        (contrast >= 0 ? curve.inputHigh : curve.outputHigh) -= inset;
    }
    return CQelToneTable(curve);
}

// Four look-ups a pixel are faster than vector code that has to gather.
[[gnu::optimize("no-tree-vectorize")]] void RecolorByGrey(std::span<BYTE> pixels, const GreyPalette& palette)
{
    for (RGBTRIPLE& pixel :
         std::span(reinterpret_cast<RGBTRIPLE*>(pixels.data()), pixels.size() / sizeof(RGBTRIPLE)))
        pixel = palette[kRedShare[pixel.rgbtRed] + kGreenShare[pixel.rgbtGreen] + kBlueShare[pixel.rgbtBlue]];
}

} // namespace qel
