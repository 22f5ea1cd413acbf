#pragma once

// Hues in whole degrees.

#include "framework/Numbers.h"

namespace qel {

inline constexpr int kDegreesPerTurn = 360;
inline constexpr int kDegreesPerSector = 60;
inline constexpr int kGreenSector = 2;
inline constexpr int kBlueSector = 4;

inline int ToDegrees(float turns)
{
    return Truncate(double{turns} * kDegreesPerTurn);
}

/// The hue of a colour whose greatest channel has its pure hue at the start of `sector`. `lead` is by how
/// much the channel after that one exceeds the channel before it, and `spread` is the greatest less the
/// least.
inline int HueNear(int sector, int lead, int spread)
{
    return static_cast<int>((1.0 * lead / spread + sector) * kDegreesPerSector);
}

} // namespace qel
