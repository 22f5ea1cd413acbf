#pragma once

#include "foundation/Geometry.h"

namespace qel {

/// The quadrant of a rotation, from 0 to 3. A negative rotation is the same turn plus a whole one.
int QuarterTurns(float rotation);

/// Where a linear symbol lies on the device.
struct CQelBarcodePlacement
{
    /// Whether it runs along y.
    bool vertical;
    /// Where its first element begins and its nominal length ends; `end` is the smaller when it runs up or
    /// left.
    LONG start;
    LONG end;
    /// The two ends of its bars, the smaller first.
    LONG barFrom;
    LONG barTo;

    /// A rectangle given along the symbol and across it.
    RECT Rect(LONG from, LONG to, LONG acrossFrom, LONG acrossTo) const
    {
        return vertical ? RECT{acrossFrom, from, acrossTo, to} : RECT{from, acrossFrom, to, acrossTo};
    }
    RECT Bar(LONG from, LONG to) const { return Rect(from, to, barFrom, barTo); }
};

/// Turned by 0 to 3 quarters, a symbol runs right, up, left and down. It may overhang the target.
CQelBarcodePlacement PlaceSymbol(const RECT& target, LONG length, int quarterTurns, int alignment);

} // namespace qel
