#pragma once

#include "kit/Bitmap.h"
#include "kit/pixels/ColorTable.h"

#include <cstdint>
#include <vector>

namespace kit {

/// Turns colours into the indices of a palette, which must outlive it. A colour that the palette has gets its
/// own entry; any other the entry closest to the small cell of colours around it, which is searched once.
class PaletteMapper
{
public:
    /// Throws `std::bad_alloc`.
    explicit PaletteMapper(Colors palette);

    /// From a 24-bit row to one of 1, 4 or 8 bits.
    void MapRow(const BYTE* colors, BYTE* target, int targetBits, int width);

private:
    BYTE IndexOf(PackedColor color);

    Colors m_palette;
    ColorTable m_exact;
    std::vector<std::int16_t> m_cells;
};

} // namespace kit
