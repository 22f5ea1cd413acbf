#include "kit/codecs/FileInfo.h"

namespace kit {

void FileInfo::SetOrientationTag(unsigned value)
{
    using enum Orientation;
    constexpr std::array kByTag{Upright,   Upright,   Mirror,     HalfTurn, Flip,
                                Transpose, TurnRight, Transverse, TurnLeft};
    orientation = value < kByTag.size() ? kByTag[value] : Upright;
    if (orientation != Upright && orientation != Flip)
        flags |= kOriented;
}

} // namespace kit
