#pragma once

// Reads a bitmap along straight lines of any direction: the inner loop of turning and shearing.

#include "kit/Forms.h"
#include "kit/Rows.h"
#include "kit/sampling/Taps.h"

namespace kit {

/// A coordinate with 32 bits of fraction. Stepping in integers is exact, so a pixel comes out the same
/// wherever the line that reaches it began. Pixel n lies between n and n + 1.
using Fixed = std::int64_t;
constexpr Fixed kFixedOne = Fixed{1} << 32;

struct FixedPoint
{
    Fixed x = 0;
    Fixed y = 0;

    FixedPoint operator+(FixedPoint other) const { return {x + other.x, y + other.y}; }
    FixedPoint operator*(int factor) const { return {x * factor, y * factor}; }
};

FixedPoint ToFixed(double x, double y);

/// Where in the source the centres of the pixels of one target row lie.
struct Line
{
    FixedPoint start;
    FixedPoint step;

    FixedPoint At(int x) const { return start + step * x; }
    /// Those of the pixels that lie from `low` up to but not at `high`; when there are none, an empty run
    /// that is still within `pixels`.
    Run Between(FixedPoint low, FixedPoint high, Run pixels) const;
};

/// The same for all rows.
struct Plane
{
    Line firstRow;
    FixedPoint down;

    Line Row(int y) const { return {firstRow.start + down * y, firstRow.step}; }
};

struct WarpStyle
{
    /// Blends the four nearest pixels; only for a bitmap that `HasSamples`.
    bool interpolate = false;
    /// What lies around the source. Without it the pixels at the edge go on.
    std::optional<PixelValue> surround;
};

using WarpRowForm = void(const Bitmap& source, const Line& line, const WarpStyle& style, BYTE* target,
                         Run pixels);

/// Writes the given pixels of a target row of the source's depth.
void WarpRow(const Bitmap& source, const Line& line, const WarpStyle& style, BYTE* target, Run pixels);

extern const Forms<WarpRowForm, 2> kWarpRowForms;

} // namespace kit
