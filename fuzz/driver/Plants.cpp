#include "driver/Plants.h"

#include "driver/Modules.h"

#include <cstdlib>
#include <cstring>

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
}

} // namespace fuzz
