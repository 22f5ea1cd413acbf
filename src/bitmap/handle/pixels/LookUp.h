#pragma once

#include "bitmap/handle/pixels/ToneTable.h"

namespace qel {

/// Passes each channel of a run of 24-bit pixels through its table.
void LookUpRow(std::span<std::uint8_t> pixels, const CQelToneTable& red, const CQelToneTable& green,
               const CQelToneTable& blue);

} // namespace qel
