#pragma once

#include <cmath>

namespace qel {

struct CQelTextLayoutRequest
{
    /// Device units per text unit. To a text object, 0 means the largest at which the text fits.
    double scale = 0;
    /// Above 0 and below 1, the step by which text that does not fit shrinks; at 1 it is fitted exactly.
    double fitFactor = 0;

    bool operator==(const CQelTextLayoutRequest&) const = default;
    bool MayShrink() const { return fitFactor > 0 && fitFactor <= 1; }
};

/// A step very near 1 could take for ever. After so many, the exact fit that such steps lead to is taken.
inline constexpr int kMostShrinkSteps = 10'000;

/// A size or a scale; 0 for one that no text can be set in.
inline double Drawable(double size)
{
    return std::isfinite(size) && size > 0 ? size : 0;
}

} // namespace qel
