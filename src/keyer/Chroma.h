#pragma once

// A camera's JPEG keeps colour at half the resolution of brightness, and its decoder smooths the colour back
// up, so the colour of a strand one or two pixels wide is spread over four pixels and fades. Keying goes by
// colour, so such strands fade from the matte too. Brightness keeps them; and where one colour mixes with
// another, as a strand does with the backdrop, colour changes with brightness along a line. So a local fit
// of colour against brightness, blurred as the colour was, gives the colour back at brightness's resolution.

#include "keyer/Matte.h"

namespace keyer {

/// Whether the colour has lost what only full resolution holds: its pattern that alternates from pixel to
/// pixel both ways, which a decoder of halved colour cannot make, is faint beside that of brightness.
bool ColorIsSubsampled(const Image& image);

/// The image with its colour rebuilt from its brightness. Each pixel depends on those within `kColorReach`.
std::vector<Pixel> RebuildColor(const Image& image);

/// Within a reach of 16 pixels, the default, by some margin.
constexpr int kColorReach = 6;

} // namespace keyer
