#pragma once

#include "kit/Bitmap.h"
#include "kit/Cpu.h"

namespace qel {

/// Adds to every byte of a 24-bit bitmap `amount` percent of its difference from a Gaussian blur over `size`
/// by `size` pixels. Beyond the edges the outermost pixels repeat. Sizes other than 3, 5 and 7 do nothing.
void Sharpen(kit::Bitmap& bitmap, int size, int amount, bool wideVectors = kit::HasAvx2());

} // namespace qel
