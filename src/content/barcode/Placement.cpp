/*
 * Finds the direction in which a symbol runs and the place where it starts. Running up or left is
 * expressed by a negative length, so the same formulas serve both ways.
 */
#include "content/barcode/Placement.h"

#include <qel/Barcodes.h>

#include <algorithm>
#include <cmath>

namespace qel {

int QuarterTurns(float rotation)
{
    // A rotation of -0.25 becomes 0.75 and gives 3. The remainder is for a tiny negative rotation,
    // whose fraction rounds up to 1 and would give 4.
    return Truncate(4 * (rotation - std::floor(rotation))) % 4;
}

CQelBarcodePlacement PlaceSymbol(const RECT& target, LONG length, int quarterTurns, int alignment)
{
    const bool vertical = quarterTurns % 2 != 0;
    const bool backwards = quarterTurns == 1 || quarterTurns == 2;
    LONG nearEnd = vertical ? target.top : target.left;
    LONG farEnd = vertical ? target.bottom : target.right;
    if (backwards) {
        std::swap(nearEnd, farEnd);
        // Centred between 0 and 100, a length of 60 runs from 20 to 80, or backwards from 80 to
        // 20.
        length = -length;
    }

    LONG start = nearEnd;
    if (alignment % 3 == QelBarcodeCentred)
        start = (nearEnd + farEnd) / 2 - length / 2;
    else if (alignment % 3 == QelBarcodeFar)
        start = farEnd - length;

    const auto [barFrom, barTo] =
        vertical ? std::minmax(target.left, target.right) : std::minmax(target.top, target.bottom);
    return {vertical, start, start + length, barFrom, barTo};
}

} // namespace qel
