#pragma once

// Describing a backdrop from pixels. Both answer false, with the settings in any state, when there is none.

#include "keyer/Matte.h"

namespace keyer {

/// Finds the backdrop in the settings' area of a photograph, and describes it.
bool FindBackdrop(const Image& image, QelScreenKind kind, int leastChroma, Settings& settings);

/// Sets the colour and the levels from samples, most of which must be backdrop.
bool DescribeBackdrop(std::vector<Color> samples, int leastChroma, Settings& settings);

/// Black for no colours.
Color Mean(std::span<const Color> colors);

} // namespace keyer
