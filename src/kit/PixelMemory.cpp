#include "kit/PixelMemory.h"

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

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
    void GiveBack() { Release(m_spare.exchange(nullptr)); }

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

/// Room for the head in front of a block's bytes, which keeps them as aligned as the block: wide loads of
/// the first pixels stay within a cache line.
constexpr std::size_t kHeadBytes = 64;

} // namespace

PixelMemory::PixelMemory(std::size_t size, Contents contents)
{
    static_assert(sizeof(Head) <= kHeadBytes);
    const std::size_t whole = size + kHeadBytes;
    const bool large = whole >= kLargeBlock;
    void* const block =
        large ? largeBlocks.Take(whole, contents) : HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, whole);
    if (!block)
        return;
    m_head = new (block) Head{1, large};
    m_data = static_cast<BYTE*>(block) + kHeadBytes;
}

PixelMemory& PixelMemory::operator=(PixelMemory&& other) noexcept
{
    PixelMemory taken(std::move(other));
    Swap(taken);
    return *this;
}

PixelMemory PixelMemory::Share() const
{
    PixelMemory shared;
    if (m_head) {
        m_head->holders.fetch_add(1, std::memory_order_relaxed);
        shared.m_head = m_head;
        shared.m_data = m_data;
    }
    return shared;
}

void PixelMemory::Swap(PixelMemory& other) noexcept
{
    std::swap(m_head, other.m_head);
    std::swap(m_section, other.m_section);
    std::swap(m_data, other.m_data);
}

// The last holder frees the block; what the others read happened before.
void PixelMemory::Release() noexcept
{
    Head* const head = std::exchange(m_head, nullptr);
    m_data = nullptr;
    m_section.reset();
    if (!head || head->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const bool large = head->large;
    head->~Head();
    if (large)
        largeBlocks.Give(head);
    else
        HeapFree(GetProcessHeap(), 0, head);
}

void GiveBackSpareMemory()
{
    largeBlocks.GiveBack();
}

} // namespace kit
