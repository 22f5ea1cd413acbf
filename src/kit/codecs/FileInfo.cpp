/*
 * Turns the orientation tag and the resolution of a file header into the fields of `FileInfo`.
 */
#include "kit/codecs/FileInfo.h"

#include "framework/Numbers.h"

namespace kit {

void FileInfo::SetOrientationTag(unsigned value)
{
    using enum Orientation;
    // Indexed by the tag, 1 to 8; 0 and larger values count as upright.
    constexpr std::array kByTag{Upright,   Upright,   Mirror,     HalfTurn, Flip,
                                Transpose, TurnRight, Transverse, TurnLeft};
    orientation = value < kByTag.size() ? kByTag[value] : Upright;
    if (orientation != Upright && orientation != Flip)
        flags |= kOriented;
}

void FileInfo::SetResolution(double x, double y, bool perCentimetre)
{
    // 118 dots per centimetre come to 299.72 per inch before rounding.
    constexpr double kCentimetresPerInch = 2.54;
    const double scale = perCentimetre ? kCentimetresPerInch : 1;
    if (x > 0 && y > 0)
        resolution = {qel::Round(x * scale), qel::Round(y * scale)};
}

} // namespace kit
