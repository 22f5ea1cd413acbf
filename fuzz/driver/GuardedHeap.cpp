#include "driver/GuardedHeap.h"

#include "driver/Watchdog.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>

namespace fuzz::heap {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kArenaPages = 96 * 1024;
constexpr std::size_t kLargestBlock = 64 << 20;
/// An object's size is a multiple of its alignment, so one that ends at a page is aligned well enough.
constexpr std::size_t kAlignment = 4;
/// How far the bytes beside a block are watched, and how much of the block itself is overwritten.
constexpr std::size_t kMargin = 16;
constexpr std::size_t kFilled = 1024;
constexpr std::size_t kRestingPages = 64;

constexpr BYTE kFresh = 0xCD;
constexpr BYTE kBeside = 0xFD;
constexpr BYTE kFreed = 0xDD;

/// Pages between two guard pages. They are used again and again, since a system call for each block would
/// cost more than all the code under test.
struct Slot
{
    std::span<BYTE> pages;
    std::span<BYTE> block;
    bool inUse = false;

    std::span<BYTE> Before() const
    {
        return {block.data() - std::min<std::size_t>(kMargin, block.data() - pages.data()), block.data()};
    }
    std::span<BYTE> Behind() const
    {
        BYTE* const end = block.data() + block.size();
        return {end, std::min<std::size_t>(kMargin, pages.data() + pages.size() - end)};
    }
    std::span<BYTE> Filled() const { return block.first(std::min(block.size(), kFilled)); }
};

BYTE* const g_arena =
    static_cast<BYTE*>(VirtualAlloc(nullptr, kArenaPages* kPage, MEM_RESERVE, PAGE_NOACCESS));
std::size_t g_usedPages = 1;
/// For each page of the arena, with the guard page behind a slot counted to it.
Slot* g_slotOfPage[kArenaPages];
/// By the logarithm of their pages, the longest unused first.
std::deque<Slot*> g_freeSlots[std::bit_width(kLargestBlock / kPage)];
std::size_t g_blocksInUse;
GuardSide g_side = GuardSide::Behind;
/// The code under test may allocate on threads of its own, as the keying engine does for a picture of
/// several tiles.
SRWLOCK g_lock = SRWLOCK_INIT;

class Locked
{
public:
    Locked() { AcquireSRWLockExclusive(&g_lock); }
    ~Locked() { ReleaseSRWLockExclusive(&g_lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

void Fill(std::span<BYTE> bytes, BYTE value)
{
    std::memset(bytes.data(), value, bytes.size());
}

bool IsFilled(std::span<const BYTE> bytes, BYTE value)
{
    return bytes.empty() ||
           (bytes[0] == value && std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) == 0);
}

std::deque<Slot*>& FreeSlotsOf(std::size_t pages)
{
    return g_freeSlots[std::countr_zero(pages)];
}

Slot& TakeSlot(std::size_t pages)
{
    if (auto& free = FreeSlotsOf(pages); free.size() > kRestingPages / pages) {
        Slot& slot = *free.front();
        free.pop_front();
        if (!IsFilled(slot.Filled(), kFreed))
            Fail("a freed block was written to");
        return slot;
    }

    BYTE* const first = g_arena + g_usedPages * kPage;
    if (g_usedPages + pages + 1 > kArenaPages ||
        !VirtualAlloc(first, pages * kPage, MEM_COMMIT, PAGE_READWRITE))
        Fail("runaway allocation: too many blocks");
    Slot* const slot = new Slot{{first, pages * kPage}};
    std::fill_n(&g_slotOfPage[g_usedPages], pages + 1, slot);
    g_usedPages += pages + 1;
    return *slot;
}

std::size_t PageOf(const void* address)
{
    return (reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(g_arena)) / kPage;
}

Slot& SlotOf(const void* block)
{
    Slot* const slot = g_slotOfPage[PageOf(block)];
    if (!slot || !slot->inUse || slot->block.data() != block)
        Fail("a block was freed twice, or never allocated");
    return *slot;
}

} // namespace

void SetGuardSide(GuardSide side)
{
    g_side = side;
}

void* Allocate(std::size_t size)
{
    if (size > kLargestBlock)
        Fail("runaway allocation: one huge block");
    const Locked locked;
    Slot& slot = TakeSlot(std::bit_ceil((size + kPage - 1) / kPage));
    const std::size_t offset =
        g_side == GuardSide::Before ? 0 : (slot.pages.size() - size) / kAlignment * kAlignment;
    slot.block = slot.pages.subspan(offset, size);
    slot.inUse = true;
    ++g_blocksInUse;
    Fill(slot.Before(), kBeside);
    Fill(slot.Filled(), kFresh);
    Fill(slot.Behind(), kBeside);
    return slot.block.data();
}

bool Owns(const void* block)
{
    return PageOf(block) < kArenaPages;
}

std::size_t SizeOf(const void* block)
{
    const Locked locked;
    return SlotOf(block).block.size();
}

void Free(void* block)
{
    const Locked locked;
    Slot& slot = SlotOf(block);
    if (!IsFilled(slot.Before(), kBeside) || !IsFilled(slot.Behind(), kBeside))
        Fail("bytes beside a block were written to");
    Fill(slot.Filled(), kFreed);
    slot.inUse = false;
    --g_blocksInUse;
    FreeSlotsOf(slot.pages.size() / kPage).push_back(&slot);
}

std::size_t BlocksInUse()
{
    const Locked locked;
    return g_blocksInUse;
}

} // namespace fuzz::heap
