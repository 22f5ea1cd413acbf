#pragma once

// The loops that the compiler vectorises come in two forms: one for every processor this runs on, and one for
// those with AVX2. Each pair is compiled from the same source and gives the same bytes; the choice is made
// once, from the processor.

#include "kit/Cpu.h"

namespace keyer {

struct Forms
{
    bool avx2 = kit::HasAvx2();
};

/// Tests set it to hold one form to the other.
inline Forms g_forms;

} // namespace keyer
