// What the modules under test call in place of the system.

#include "driver/GuardedHeap.h"
#include "driver/Modules.h"
#include "driver/Watchdog.h"
#include "support/Host.h"

#include <algorithm>
#include <cstring>

namespace fuzz {
namespace {

/// A few bytes may rightly declare a huge picture. Refusing its pixels keeps every input cheap, and tries the
/// paths that running out of memory takes.
constexpr std::size_t kMostPixelBytes = 128 * 1024;
/// Enough for the widened pages of a fax.
constexpr std::size_t kMostPixelBytesOfWholeFiles = 32 << 20;

std::size_t g_mostPixelBytes = kMostPixelBytes;

unsigned long g_nextIdentity;

void* Calloc(std::size_t count, std::size_t each)
{
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{count} * each, SIZE_MAX));
    return std::memset(heap::Allocate(size), 0, size);
}

/// A module's static objects have their blocks from before the redirection.
void Free(void* block)
{
    heap::Owns(block) ? heap::Free(block) : std::free(block);
}

void* Realloc(void* block, std::size_t size)
{
    if (block && !heap::Owns(block))
        return std::realloc(block, size);
    void* const moved = heap::Allocate(size);
    if (block) {
        std::memcpy(moved, block, std::min(size, heap::SizeOf(block)));
        heap::Free(block);
    }
    return moved;
}

void* WINAPI AllocatePixels(HANDLE, DWORD, SIZE_T size)
{
    return size <= g_mostPixelBytes ? Calloc(size, 1) : nullptr;
}

BOOL WINAPI FreePixels(HANDLE, DWORD, void* block)
{
    heap::Free(block);
    return TRUE;
}

/// Large pixel blocks come from the guarded heap too, but only under the raised cap: below the plain one none
/// is asked for.
void* WINAPI AllocateLargePixels(void*, SIZE_T size, DWORD, DWORD)
{
    return size <= g_mostPixelBytes ? Calloc(size, 1) : nullptr;
}

BOOL WINAPI FreeLargePixels(void* block, SIZE_T size, DWORD type)
{
    if (!heap::Owns(block))
        return VirtualFree(block, size, type);
    heap::Free(block);
    return TRUE;
}

/// A block of the guarded heap as the system describes a region of its own. The module keeps a freed large
/// block for the next request that fits in its region, and the system's regions end at the block's last page,
/// but the heap's pages run on beyond it.
SIZE_T WINAPI QueryLargePixels(const void* address, MEMORY_BASIC_INFORMATION* region, SIZE_T length)
{
    if (!heap::Owns(address) || length < sizeof *region)
        return VirtualQuery(address, region, length);
    *region = {const_cast<void*>(address),
               const_cast<void*>(address),
               PAGE_READWRITE,
               heap::SizeOf(address),
               MEM_COMMIT,
               PAGE_READWRITE,
               MEM_PRIVATE};
    return sizeof *region;
}

HBITMAP WINAPI CreateSmallSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE file,
                                  DWORD offset)
{
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (std::abs(double(header.biWidth) * header.biHeight) * header.biBitCount / CHAR_BIT > g_mostPixelBytes)
        return nullptr;
    return CreateDIBSection(dc, info, usage, bits, file, offset);
}

/// The server pauses before it tries a file again.
void WINAPI SkipPause(DWORD) {}

void Abort()
{
    Fail("failed assertion");
}

/// A damaged class identifier must not start another program's server.
HRESULT WINAPI CreateOwnObject(REFCLSID classId, IUnknown* outer, DWORD, REFIID iid, void** out)
{
    static const auto getFactory = Modules().front().Export<LPFNGETCLASSOBJECT>("DllGetClassObject");
    test::ComPtr<IClassFactory> factory;
    *out = nullptr;
    return SUCCEEDED(getFactory(classId, IID_PPV_ARGS(&factory))) ? factory->CreateInstance(outer, iid, out)
                                                                  : REGDB_E_CLASSNOTREG;
}

/// Neighbouring identities differ in one byte, so a small edit makes an image refer to another, or to itself.
HRESULT WINAPI CreateIdentity(GUID* identity)
{
    *identity = {g_nextIdentity++, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
    return S_OK;
}

} // namespace

void RedirectImports()
{
    for (const Module& module : Modules()) {
        module.Redirect("malloc", heap::Allocate);
        module.Redirect("calloc", Calloc);
        module.Redirect("realloc", Realloc);
        module.Redirect("free", Free);
        module.Redirect("abort", Abort);
        module.Redirect("_assert", Abort);
    }

    const Module& server = Modules().front();
    server.Redirect("HeapAlloc", AllocatePixels);
    server.Redirect("HeapFree", FreePixels);
    server.Redirect("VirtualAlloc", AllocateLargePixels);
    server.Redirect("VirtualFree", FreeLargePixels);
    server.Redirect("VirtualQuery", QueryLargePixels);
    server.Redirect("CreateDIBSection", CreateSmallSection);
    server.Redirect("Sleep", SkipPause);
    server.Redirect("CoCreateGuid", CreateIdentity);
    server.Redirect("CoCreateInstance", CreateOwnObject);
    Module(nullptr).Redirect("CoCreateInstance", CreateOwnObject);
}

void AllowLargerPixels()
{
    g_mostPixelBytes = kMostPixelBytesOfWholeFiles;
}

void RestartIdentities(unsigned long first)
{
    g_nextIdentity = first;
}

} // namespace fuzz
