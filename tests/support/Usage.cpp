/*
 * Takes three process-wide totals by walking the heaps, the address space and the GDI handle
 * values, so that subtracting two results shows what the code between them left behind.
 */
#include "support/Usage.h"

#include <windows.h>

#include <iterator>
#include <span>

namespace test {

namespace {

std::ptrdiff_t CountHeapBlocks()
{
    HANDLE heaps[64];
    std::ptrdiff_t count = 0;
    for (const HANDLE heap : std::span(heaps).first(GetProcessHeaps(std::size(heaps), heaps))) {
        // HeapWalk starts at the first element only for a zeroed entry, which then carries its
        // position.
        for (PROCESS_HEAP_ENTRY entry = {}; HeapWalk(heap, &entry);)
            count += (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0;
    }
    return count;
}

std::ptrdiff_t CountCommittedBytes()
{
    std::ptrdiff_t count = 0;
    MEMORY_BASIC_INFORMATION region;
    // The walk ends when VirtualQuery answers 0, beyond the last user address.
    for (const BYTE* address = nullptr; VirtualQuery(address, &region, sizeof(region));
         address += region.RegionSize) {
        // Reserved address space without storage stays out.
        if (region.State == MEM_COMMIT && region.Type != MEM_IMAGE)
            count += region.RegionSize;
    }
    return count;
}

/// GetGuiResources always answers 0 under Wine, but there a handle's low word alone names its object.
std::ptrdiff_t CountGdiObjects()
{
    std::ptrdiff_t count = 0;
    for (UINT_PTR index = 1; index <= MAXWORD; ++index)
        count += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
    return count;
}

} // namespace

Usage Usage::Now()
{
    return {CountHeapBlocks(), CountCommittedBytes(), CountGdiObjects()};
}

} // namespace test
