#pragma once

// Conversions to integers that are defined for every double. Needs nothing but the standard library.

#include <concepts>
#include <limits>

namespace qel {

/// Truncates toward zero. Values beyond the type's range give its limits, and NaN gives 0.
template <std::integral Integer = int>
constexpr Integer Truncate(double value)
{
    using Limits = std::numeric_limits<Integer>;
    if (value >= static_cast<double>(Limits::max()))
        return Limits::max();
    if (value <= static_cast<double>(Limits::min()))
        return Limits::min();
    return value == value ? static_cast<Integer>(value) : 0;
}

/// Rounds halves away from zero, with the limits of `Truncate`.
template <std::integral Integer = int>
constexpr Integer Round(double value)
{
    return Truncate<Integer>(value >= 0 ? value + 0.5 : value - 0.5);
}

} // namespace qel
