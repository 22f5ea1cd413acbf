#pragma once

#include <cstddef>

namespace test {

/// What the process holds.
struct Usage
{
    std::ptrdiff_t heapBlocks = 0;
    /// The memory that is committed outside the modules' images: pixels, sections and the heaps' own.
    std::ptrdiff_t committedBytes = 0;
    std::ptrdiff_t gdiObjects = 0;

    static Usage Now();
    Usage operator-(const Usage& earlier) const
    {
        return {heapBlocks - earlier.heapBlocks, committedBytes - earlier.committedBytes,
                gdiObjects - earlier.gdiObjects};
    }
};

} // namespace test
