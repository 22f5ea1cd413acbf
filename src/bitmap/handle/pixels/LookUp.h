#pragma once

#include "bitmap/handle/pixels/ToneTable.h"
#include "kit/Forms.h"

namespace qel {

using LookUpRowForm = void(std::span<std::uint8_t> pixels, const CQelToneTable& red,
                           const CQelToneTable& green, const CQelToneTable& blue);

/// Passes each channel of a run of 24-bit pixels through its table.
void LookUpRow(std::span<std::uint8_t> pixels, const CQelToneTable& red, const CQelToneTable& green,
               const CQelToneTable& blue);

extern const kit::Forms<LookUpRowForm, 3> kLookUpRowForms;

} // namespace qel
