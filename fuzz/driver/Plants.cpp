#include "driver/Plants.h"

#include "driver/Modules.h"

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace fuzz {
namespace {

constexpr std::size_t kBlock = 100;

/// The function that the server's own code reaches under that name.
template <class Function>
Function* Imported(std::string_view name)
{
    return reinterpret_cast<Function*>(*Modules().front().Import(name));
}

void ReadPast(const void* block)
{
    [[maybe_unused]] const BYTE past = static_cast<const volatile BYTE*>(block)[kBlock];
}

/// As the system's own code would, past the modules' heap, and all given back before the watchdog looks.
void AllocateAndGiveBack()
{
    constexpr std::size_t kSystemBlock = 64 << 20;
    constexpr int kSystemBlocks = 20;
    void* blocks[kSystemBlocks] = {};
    for (void*& block : blocks) {
        if ((block = HeapAlloc(GetProcessHeap(), 0, kSystemBlock)))
            std::memset(block, 1, kSystemBlock);
    }
    for (void* block : blocks)
        HeapFree(GetProcessHeap(), 0, block);
    Sleep(INFINITE);
}

/// As the keying engine does on its threads: many blocks of many sizes at once, each written whole. Only
/// its own blocks are freed, so the heap may find nothing wrong.
void AllocateOnThreads()
{
    constexpr int kThreads = 8;
    constexpr int kBlocks = 5000;
    const auto allocate = Imported<void*(std::size_t)>("malloc");
    const auto free = Imported<void(void*)>("free");
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([=] {
            for (int block = 0; block < kBlocks; ++block) {
                const std::size_t size = 1 + (block * 7919 + thread * 104729) % 5000;
                void* const bytes = allocate(size);
                std::memset(bytes, thread, size);
                free(bytes);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace

void Plant(std::string_view fault)
{
    const auto allocate = Imported<void*(std::size_t)>("malloc");
    if (fault == "overrun")
        ReadPast(allocate(kBlock));
    if (fault == "pixels")
        ReadPast(Imported<decltype(HeapAlloc)>("HeapAlloc")(GetProcessHeap(), 0, kBlock));
    while (fault == "runaway" && allocate(1 << 20)) {
    }
    if (fault == "system-runaway")
        AllocateAndGiveBack();
    if (fault == "hang")
        Sleep(INFINITE);
    if (fault == "threads")
        AllocateOnThreads();
}

} // namespace fuzz
