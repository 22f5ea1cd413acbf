#pragma once

// The loops that the compiler vectorises come in two forms: one for every processor this runs on, and one for
// those with AVX2. Each pair is compiled from the same source and gives the same bytes. They are whole stages
// of the engine rather than rows, so the choice is one switch for all of them, made once from the processor
// as the kit's tables of forms make it.

#include "kit/Forms.h"

namespace keyer {

struct Forms
{
    bool avx2 = kit::CanRun(kit::Isa::Avx2);
};

/// Tests set it to hold one form to the other.
inline Forms g_forms;

} // namespace keyer
