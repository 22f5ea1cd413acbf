#pragma once

// A heap whose every block touches a page that cannot be accessed, so that the first byte too many faults.
// Freed blocks are overwritten and rest for a while. What cannot fault (a write on a block's other side, or
// to a freed one) is noticed later and ends in `Fail`, as does a runaway allocation. Threads may share it.

#include <cstddef>

namespace fuzz::heap {

enum class GuardSide
{
    Behind,
    Before, ///< rows of bottom-up bitmaps run off that end
};

/// Applies to the blocks allocated from now on.
void SetGuardSide(GuardSide side);

/// A block of bytes that are not 0.
void* Allocate(std::size_t size);
bool Owns(const void* block);
std::size_t SizeOf(const void* block);
void Free(void* block);
std::size_t BlocksInUse();

} // namespace fuzz::heap
