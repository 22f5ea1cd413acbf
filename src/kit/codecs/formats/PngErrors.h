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
    void* const block = std::malloc(bytes);
    if (!block)
        NoteLibraryLackOfMemory();
    return block;
}

inline void PngFree(png_structp, png_voidp block)
{
    std::free(block);
}

/// The significant bits of each sample that mark a file as holding a 16-bit bitmap.
constexpr png_byte kPackedSampleBits = 5;

} // namespace kit
