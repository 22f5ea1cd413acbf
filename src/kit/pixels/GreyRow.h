#pragma once

#include <windows.h>

namespace kit {

/// Writes the `Luma` of each pixel of a 24-bit row.
void GreyRow(const BYTE* source, BYTE* target, int width);

} // namespace kit
