/*
 * Maps 24-bit colours to palette indices, first by exact match and then through a table of cells
 * that is filled as colours turn up. Since `IndexOf` writes to that table, mapping a row changes
 * the object.
 */
#include "kit/pixels/PaletteMapper.h"

#include "kit/Palette.h"
#include "kit/Rows.h"

namespace kit {
namespace {

constexpr int kCellBits = 6;
constexpr PackedColor kCellCorner = 0xFCFCFC;
constexpr PackedColor kCellMiddle = 0x020202;
constexpr std::int16_t kNotSearched = -1;

} // namespace

PaletteMapper::PaletteMapper(Colors palette) : m_palette(palette), m_cells(1 << 3 * kCellBits, kNotSearched)
{
    // Backwards, so that the first of equal entries wins.
    for (int index = std::ssize(palette) - 1; index >= 0; --index)
        m_exact.Set(PackColor(palette[index]), static_cast<BYTE>(index));
}

void PaletteMapper::MapRow(const BYTE* colors, BYTE* target, int targetBits, int width)
{
    for (int x = 0; x < width; ++x)
        SetIndex(target, targetBits, x, IndexOf(PackColor(colors + 3 * x)));
}

BYTE PaletteMapper::IndexOf(PackedColor color)
{
    if (const auto index = m_exact.Find(color))
        return *index;
    std::int16_t& index = m_cells[CellOf<kCellBits>(color)];
    // Searching for the cell's middle, 0x123656 for 0x123456, makes the answer independent of
    // which colour reached the cell first.
    if (index == kNotSearched)
        index = NearestEntry(m_palette, UnpackColor((color & kCellCorner) | kCellMiddle));
    return static_cast<BYTE>(index);
}

} // namespace kit
