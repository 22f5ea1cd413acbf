#pragma once

// The corrections that a user makes by pointing at colours. Each needs settings with a backdrop, moves their
// levels just as far as it must, and answers false when the colours cannot be corrected in that way.

#include "keyer/Settings.h"

namespace keyer {

bool CleanBackdrop(Settings& settings, std::span<const Color> colors);
bool CleanForeground(Settings& settings, std::span<const Color> colors);
bool RestoreDetail(Settings& settings, std::span<const Color> colors);
bool RestoreTranslucency(Settings& settings, std::span<const Color> colors);
bool RemoveSpill(Settings& settings, std::span<const Color> colors);

bool StepSpill(Settings& settings, Color color, bool more);
bool StepOpacity(Settings& settings, Color color, bool more);

} // namespace keyer
