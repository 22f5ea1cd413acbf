#include "kit/PixelMemory.h"

namespace kit {
namespace {

// Fresh pages are zero without being touched and go straight back to the system, but cost a system call.
constexpr std::size_t kLargeBlock = 512 * 1024;

} // namespace

PixelMemory::PixelMemory(std::size_t size)
{
    if (size < kLargeBlock) {
        *m_small.Put() = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
        m_data = static_cast<BYTE*>(m_small.Get());
    } else {
        *m_large.Put() = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        m_data = static_cast<BYTE*>(m_large.Get());
    }
}

void PixelMemory::FreeSmall(void* block)
{
    HeapFree(GetProcessHeap(), 0, block);
}

void PixelMemory::FreeLarge(void* block)
{
    VirtualFree(block, 0, MEM_RELEASE);
}

} // namespace kit
