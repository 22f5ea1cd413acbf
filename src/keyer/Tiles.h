#pragma once

// A mask keyed straight from a picture of 24 bits, in square tiles on several threads. A tile with the
// settings' reach around it keys as the whole picture does, so the tiles need nothing of each other, and only
// a few of them are in memory at a time.

#include "keyer/Settings.h"

#include <cstddef>
#include <cstdint>

namespace keyer {

/// Blue, green and red bytes, rows `pitch` bytes apart from the top row on.
struct PictureRows
{
    const std::uint8_t* top;
    std::ptrdiff_t pitch;
    int width;
    int height;

    const std::uint8_t* Row(int y) const { return top + y * pitch; }
};

/// A mask of the picture's size, where 0 keeps a pixel.
struct MaskRows
{
    std::uint8_t* top;
    std::ptrdiff_t pitch;

    std::uint8_t* Row(int y) const { return top + y * pitch; }
};

/// False if memory ran out; the mask is then partly written.
bool KeyInTiles(const Settings& settings, const PictureRows& picture, const MaskRows& mask);

} // namespace keyer
