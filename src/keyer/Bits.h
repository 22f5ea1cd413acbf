#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace keyer {

/// Gives each element the bits of the `count` elements from it on that lie `step` apart, in log2(count)
/// passes: each pass joins two runs of what the last one covered.
inline void SpreadBits(std::span<std::uint8_t> bits, int step, int count)
{
    std::uint8_t* const data = bits.data();
    for (int covered = 1; covered < count;) {
        const int more = std::min(covered, count - covered);
        const int ahead = more * step;
        const int end = std::ssize(bits) - ahead;
#pragma GCC ivdep
        for (int i = 0; i < end; ++i)
            data[i] |= data[i + ahead];
        covered += more;
    }
}

} // namespace keyer
