#pragma once

#include "kit/codecs/io/ErrorTrap.h"

#include <png.h>

namespace kit {

/// libpng's error handlers; its error pointer is an `ErrorTrap`.
inline void OnPngError(png_structp codec, png_const_charp)
{
    static_cast<ErrorTrap*>(png_get_error_ptr(codec))->Spring();
}

inline void OnPngWarning(png_structp, png_const_charp) {}

/// The significant bits of each sample that mark a file as holding a 16-bit bitmap.
constexpr png_byte kPackedSampleBits = 5;

} // namespace kit
