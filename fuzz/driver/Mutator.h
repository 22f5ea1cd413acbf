#pragma once

#include "driver/Random.h"
#include "driver/Target.h"

namespace fuzz {

Bytes Joined(const Seed& seed);

/// One of the seeds with a few edits.
Bytes Mutate(const Target& target, const Seeds& seeds, Random random);

} // namespace fuzz
