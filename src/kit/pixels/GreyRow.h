#pragma once

#include "kit/Forms.h"

#include <windows.h>

namespace kit {

using GreyRowForm = void(const BYTE* source, BYTE* target, int width);

/// Writes the `Luma` of each pixel of a 24-bit row.
void GreyRow(const BYTE* source, BYTE* target, int width);

extern const Forms<GreyRowForm, 2> kGreyRowForms;

} // namespace kit
