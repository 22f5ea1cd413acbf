#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qel {

/// Stretches a range of input levels over a range of output levels, bent by a gamma that itself glides from
/// the ends of the range to its middle. The default changes nothing.
struct CQelLevelsCurve
{
    float middleGamma = 1;
    float lowGamma = 1;
    float highGamma = 1;
    std::int16_t inputLow = 0;
    std::int16_t inputHigh = 255;
    std::int16_t outputLow = 0;
    std::int16_t outputHigh = 255;
    std::int16_t offset = 0;

    /// The full ranges with one gamma throughout; 0 stands for 1.
    static CQelLevelsCurve WithGamma(float gamma);

    std::uint8_t Evaluate(int level) const;
};

/// The new level of each of a channel's 256 levels.
class CQelToneTable
{
public:
    static constexpr std::size_t kLevels = 256;

    /// The identity.
    CQelToneTable();
    explicit CQelToneTable(const CQelLevelsCurve& curve) { Build(curve); }
    explicit CQelToneTable(std::span<const std::uint8_t, kLevels> levels);

    void Build(const CQelLevelsCurve& curve);

    std::uint8_t operator[](std::uint8_t level) const { return m_levels[level]; }
    std::span<std::uint8_t, kLevels> Levels() { return m_levels; }
    std::span<const std::uint8_t, kLevels> Levels() const { return m_levels; }

    bool operator==(const CQelToneTable&) const = default;
    bool IsIdentity() const { return *this == CQelToneTable(); }

    /// This table first, then the other.
    CQelToneTable operator*(const CQelToneTable& other) const;
    CQelToneTable& operator*=(const CQelToneTable& other) { return *this = *this * other; }

private:
    std::array<std::uint8_t, kLevels> m_levels;
};

} // namespace qel
