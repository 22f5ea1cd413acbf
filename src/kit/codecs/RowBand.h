#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace kit {

/// Some rows of an image, shown to the row callback of a load or a save. Bands come in ascending order and
/// cover the image once.
struct RowBand
{
    static constexpr std::uint32_t kFirstPass = 0x1;
    static constexpr std::uint32_t kLastPass = 0x2;
    static constexpr std::uint32_t kFirstRow = 0x4;
    static constexpr std::uint32_t kLastRow = 0x8;

    /// The rows in every band but the last.
    static constexpr int kRows = 16;

    static constexpr std::uint32_t FlagsOf(int first, int count, int height)
    {
        return kFirstPass | kLastPass | (first == 0 ? kFirstRow : 0) |
               (first + count == height ? kLastRow : 0);
    }

    int firstRow = 0;
    int rowCount = 0;
    std::span<const BYTE> pixels; ///< The rows, padded as a bitmap's are; valid during the call.
    std::uint32_t flags = 0;
};

} // namespace kit
