#pragma once

// The plan of a change of size along one axis: which source pixels make each target pixel, with what weights.

#include "kit/Operations.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kit {

/// A range of pixel numbers, `end` excluded.
struct Run
{
    int begin = 0;
    int end = 0;

    bool operator==(const Run&) const = default;
    int Length() const { return end - begin; }
    bool IsEmpty() const { return end <= begin; }
    Run Within(Run other) const { return {std::max(begin, other.begin), std::min(end, other.end)}; }
};

/// Target pixel `i` covers the source from `origin + i * step` to `origin + (i + 1) * step`, so its value
/// does not depend on which other pixels are asked for with it.
struct AxisMap
{
    double origin = 0;
    double step = 1; ///< Negative mirrors.
    Run source;      ///< The pixels that may be read.
    Run target;      ///< The pixels that are wanted.

    double Centre(int i) const { return origin + (i + 0.5) * step; }
};

/// Weights are fractions of 2^kWeightShift, and those of one target pixel add up to exactly 1.
constexpr int kWeightShift = 14;
using Weight = std::int16_t;

/// Vector code reads weights and pixels in groups of up to this many.
constexpr int kTapGroup = 8;

/// Its target pixels are numbered from the first that is wanted.
class Taps
{
public:
    Taps(const AxisMap& map, SizeMode mode);

    int Targets() const { return static_cast<int>(m_sources.size()); }
    Run Sources(int i) const { return m_sources[i]; }
    /// One for each of `Sources`, then zeros up to `Longest` rounded up to `kTapGroup`. Not for `Plain`.
    const Weight* Weights(int i) const { return &m_weights[static_cast<std::size_t>(i) * m_stride]; }

    /// The most sources that any target pixel has.
    int Longest() const { return m_longest; }
    /// The sources of all target pixels together.
    Run Reach() const { return m_reach; }

private:
    void PickNearest(const AxisMap& map);
    void Weigh(const AxisMap& map, SizeMode mode);

    std::vector<Run> m_sources;
    std::vector<Weight> m_weights;
    int m_stride = 0;
    int m_longest = 0;
    Run m_reach;
};

} // namespace kit
