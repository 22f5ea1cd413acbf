#pragma once

#include <windows.h>

#include <array>
#include <optional>

namespace kit {

/// A colour as 0xRRGGBB, the order of its bytes in a row and in a palette.
using PackedColor = DWORD;

inline PackedColor PackColor(const BYTE* pixel)
{
    return pixel[0] | pixel[1] << 8 | pixel[2] << 16;
}

inline PackedColor PackColor(RGBQUAD color)
{
    return color.rgbBlue | color.rgbGreen << 8 | color.rgbRed << 16;
}

inline RGBQUAD UnpackColor(PackedColor color)
{
    return {static_cast<BYTE>(color), static_cast<BYTE>(color >> 8), static_cast<BYTE>(color >> 16), 0};
}

/// The number of the cell that a colour falls into when each channel is cut to its highest `kBits`.
template <int kBits>
constexpr unsigned CellOf(PackedColor color)
{
    const auto channel = [color](int i) { return (color >> 8 * i & 0xFF) >> (8 - kBits) << kBits * i; };
    return channel(0) | channel(1) | channel(2);
}

/// A hash table from the colours of one palette to their indices.
class ColorTable
{
public:
    std::optional<BYTE> Find(PackedColor color) const
    {
        const Slot& slot = m_slots[SlotOf(color)];
        return slot.color == color ? std::optional(slot.index) : std::nullopt;
    }

    /// Adds a colour or gives it a new index.
    void Set(PackedColor color, BYTE index) { m_slots[SlotOf(color)] = {color, index}; }

private:
    // So sparse that a search nearly always ends at its first slot.
    static constexpr int kSlotBits = 12;
    static constexpr PackedColor kFree = ~PackedColor{0};
    static constexpr PackedColor kGoldenRatio = 0x9E3779B1;

    struct Slot
    {
        PackedColor color = kFree;
        BYTE index = 0;
    };

    std::size_t SlotOf(PackedColor color) const
    {
        std::size_t slot = color * kGoldenRatio >> (32 - kSlotBits);
        while (m_slots[slot].color != color && m_slots[slot].color != kFree)
            slot = (slot + 1) % m_slots.size();
        return slot;
    }

    std::array<Slot, 1 << kSlotBits> m_slots;
};

} // namespace kit
