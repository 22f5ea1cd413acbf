/*
 * Builds a GDI transform that rotates about the centre of a rectangle.
 */
#include "kit/Turn.h"

#include <cmath>
#include <numbers>

namespace kit {

XFORM TurnAboutCentre(double turns, const RECT& rect)
{
    // Drops whole turns but keeps the sign: 1.25 becomes 0.25.
    const double fraction = turns - std::trunc(turns);
    double cosine = std::cos(2 * std::numbers::pi * fraction);
    double sine = std::sin(2 * std::numbers::pi * fraction);
    // The cosine of a quarter turn comes out as a tiny number instead of 0, which would skew the
    // result.
    if (std::fmod(fraction, 0.25) == 0) {
        cosine = std::round(cosine);
        sine = std::round(sine);
    }

    const double x = (static_cast<double>(rect.left) + rect.right) / 2;
    const double y = (static_cast<double>(rect.top) + rect.bottom) / 2;
    const auto single = [](double value) { return static_cast<FLOAT>(value); };
    // The last two values move the centre back to where it was: put `x` and `y` through the
    // transform and the same point comes out.
    return {single(cosine),
            single(-sine),
            single(sine),
            single(cosine),
            single(x - cosine * x - sine * y),
            single(y + sine * x - cosine * y)};
}

} // namespace kit
