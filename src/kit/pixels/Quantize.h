#pragma once

// Finding a palette for a bitmap of any depth. Both functions throw `std::bad_alloc`.

#include "kit/Bitmap.h"

#include <vector>

namespace kit {

/// The colours that a bitmap uses, in ascending order; none when they are more than `most`, at most 256.
std::vector<RGBQUAD> UsedColors(const Bitmap& bitmap, std::size_t most);

/// At most `count` colours that stand for those of a bitmap with a small squared error.
std::vector<RGBQUAD> ChooseColors(const Bitmap& bitmap, std::size_t count);

} // namespace kit
