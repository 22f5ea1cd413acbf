#include "kit/PixelMemory.h"

#include <atomic>
#include <cstring>

namespace kit {
namespace {

// Fresh pages are zero without being touched and go straight back to the system, but cost a system call.
constexpr std::size_t kLargeBlock = 512 * 1024;

/// Hands out the large blocks. The first touch of fresh pages takes longer than most operations do, and
/// edits, drawings and loads ask for the same size again and again, so the block freed last is kept for the
/// next request, also when no other block is in use: a load frees the old picture before it decodes the new
/// one. The spare never adds to the peak, since a request of another size frees it first.
class LargeBlocks : qel::Immovable
{
public:
    ~LargeBlocks() { Release(m_spare.exchange(nullptr)); }

    void* Take(std::size_t size, PixelMemory::Contents contents)
    {
        void* block = m_spare.exchange(nullptr);
        if (block && IsRightFor(block, size)) {
            if (contents == PixelMemory::Contents::Zeros)
                std::memset(block, 0, size);
        } else {
            Release(block);
            block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        }
        return block;
    }

    void Give(void* block) { Release(m_spare.exchange(block)); }

private:
    static bool IsRightFor(void* block, std::size_t size)
    {
        constexpr std::size_t kMostWaste = 64 * 1024;
        MEMORY_BASIC_INFORMATION region{};
        VirtualQuery(block, &region, sizeof region);
        return region.RegionSize >= size && region.RegionSize - size <= kMostWaste;
    }

    static void Release(void* block)
    {
        if (block)
            VirtualFree(block, 0, MEM_RELEASE);
    }

    std::atomic<void*> m_spare = nullptr;
};

constinit LargeBlocks largeBlocks;

} // namespace

PixelMemory::PixelMemory(std::size_t size, Contents contents)
{
    if (size < kLargeBlock) {
        m_small.Reset(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
        m_data = static_cast<BYTE*>(m_small.Get());
    } else {
        m_large.Reset(largeBlocks.Take(size, contents));
        m_data = static_cast<BYTE*>(m_large.Get());
    }
}

void PixelMemory::FreeSmall(void* block)
{
    HeapFree(GetProcessHeap(), 0, block);
}

void PixelMemory::FreeLarge(void* block)
{
    largeBlocks.Give(block);
}

} // namespace kit
