#include "kit/PixelMemory.h"

#include <atomic>
#include <cstring>

namespace kit {
namespace {

// Fresh pages are zero without being touched and go straight back to the system, but cost a system call.
constexpr std::size_t kLargeBlock = 512 * 1024;

/// Hands out the large blocks. The first touch of fresh pages takes longer than most operations do, and edits
/// and drawings ask for the same size again and again, so the block freed last is kept for the next request.
/// It never adds to the peak, since a request of another size frees it first, and it goes with the last block
/// in use.
class LargeBlocks : qel::Immovable
{
public:
    ~LargeBlocks() { Release(m_spare.exchange(nullptr)); }

    void* Take(std::size_t size)
    {
        void* block = m_spare.exchange(nullptr);
        if (block && IsRightFor(block, size)) {
            std::memset(block, 0, size);
        } else {
            Release(block);
            block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        }
        m_inUse += block != nullptr;
        return block;
    }

    void Give(void* block)
    {
        Release(m_spare.exchange(block));
        // A block that a companion module made was never counted here.
        if (--m_inUse <= 0) {
            m_inUse = 0;
            Release(m_spare.exchange(nullptr));
        }
    }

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
    std::atomic<int> m_inUse = 0;
};

constinit LargeBlocks largeBlocks;

} // namespace

PixelMemory::PixelMemory(std::size_t size)
{
    if (size < kLargeBlock) {
        m_small.Reset(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size));
        m_data = static_cast<BYTE*>(m_small.Get());
    } else {
        m_large.Reset(largeBlocks.Take(size));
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
