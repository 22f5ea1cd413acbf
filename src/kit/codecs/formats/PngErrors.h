#pragma once

#include "kit/codecs/io/ErrorTrap.h"

#include "kit/Result.h"

#include <png.h>

#include <cstdlib>

namespace kit {

/// libpng's error handlers; its error pointer is an `ErrorTrap`.
inline void OnPngError(png_structp codec, png_const_charp)
{
    static_cast<ErrorTrap*>(png_get_error_ptr(codec))->Spring();
}

inline void OnPngWarning(png_structp, png_const_charp) {}

/// libpng's allocator, which its zlib streams use too.
inline png_voidp PngAllocate(png_structp, png_alloc_size_t bytes)
{
    return NotedIfNull(std::malloc(bytes));
}

inline void PngFree(png_structp, png_voidp block)
{
    std::free(block);
}

/// The significant bits of each sample of a file that holds a 16-bit bitmap, which other programs write too.
constexpr png_byte kPackedSampleBits = 5;

/// The empty chunk that tells the library's own 16-bit files from those. Private, and not to be copied by an
/// editor that changes the pixels.
constexpr png_byte kPackedMark[] = "qlPK";

} // namespace kit
