#include "bitmap/handle/pixels/ToneTable.h"

#include "framework/Numbers.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qel {

namespace {

// More digits would move an entry here and there, and with it the pixels of stored edits.
constexpr double kPi = 3.14159265;

/// The gamma glides from that of the nearer end to the middle one along a quarter of a cosine.
float GammaAt(const CQelLevelsCurve& curve, int distance, int range)
{
    const int half = range / 2;
    const bool low = distance < half;
    const double weight =
        std::cos(low ? distance * kPi * 0.5 / half : (range - distance) * kPi * 0.5 / (range - half));
    return static_cast<float>((1 - weight) * curve.middleGamma +
                              weight * (low ? curve.lowGamma : curve.highGamma));
}

double OutputLevel(const CQelLevelsCurve& curve, int level)
{
    const int range = curve.inputHigh - curve.inputLow;
    const int distance = level - curve.inputLow;
    if (distance < 0)
        return curve.outputLow;
    if (distance > range || range == 0)
        return curve.outputHigh;
    const double bent = std::pow(1.0 * distance / range, 1.0 / GammaAt(curve, distance, range));
    return curve.outputLow + std::trunc(bent * (curve.outputHigh - curve.outputLow) + 0.5);
}

} // namespace

CQelLevelsCurve CQelLevelsCurve::WithGamma(float gamma)
{
    return gamma == 0 ? CQelLevelsCurve{} : CQelLevelsCurve{gamma, gamma, gamma};
}

std::uint8_t CQelLevelsCurve::Evaluate(int level) const
{
    return Truncate<std::uint8_t>(offset + OutputLevel(*this, level));
}

CQelToneTable::CQelToneTable()
{
    std::iota(m_levels.begin(), m_levels.end(), 0);
}

CQelToneTable::CQelToneTable(std::span<const std::uint8_t, kLevels> levels)
{
    std::ranges::copy(levels, m_levels.begin());
}

void CQelToneTable::Build(const CQelLevelsCurve& curve)
{
    for (std::size_t level = 0; level < kLevels; ++level)
        m_levels[level] = curve.Evaluate(level);
}

CQelToneTable CQelToneTable::operator*(const CQelToneTable& other) const
{
    CQelToneTable composed = *this;
    for (std::uint8_t& level : composed.m_levels)
        level = other[level];
    return composed;
}

} // namespace qel
