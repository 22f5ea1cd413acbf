#pragma once

#include <windows.h>

namespace kit {

/// The world transform that turns about the centre of a rectangle by a fraction of a full turn,
/// counter-clockwise on a device whose y axis points down. Quarter turns are exact.
XFORM TurnAboutCentre(double turns, const RECT& rect);

} // namespace kit
