/*
 * Redirects a module's imported allocation functions to hooks that count each request, refuse the
 * chosen one and pass the others on. The constructor walks the import table, keeps each function
 * it finds for the matching hook to call, and notes the slot so that the destructor can put it
 * back. The hooks are plain functions without an object to refer to, so the schedule, the patches
 * and the kept pointers are shared by the whole process. Fail is called once the hooks are in
 * place, and Count and Failed read what they have noted since.
 */
#include "FailingAllocations.h"

#include <objbase.h>
#include <oleauto.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace test {
namespace {

// The countdown that all the hooks share. Nothing here is locked or atomic, so the numbering is
// exact when the module allocates on one thread at a time.
struct Schedule
{
    long count = 0;
    long failing = 0;
    const char* failedName = nullptr;
    std::size_t failedBytes = 0;
} schedule;

/// Whether this allocation is the one to fail.
bool Refuse(const char* name, std::size_t bytes)
{
    // Counting comes before comparing, so the first request is number 1 and a failing of 0 matches
    // none. With 3, requests 1 and 2 pass, 3 is refused, and 4 passes again.
    if (++schedule.count != schedule.failing)
        return false;
    // Just the pointer is kept, which needs no allocation inside a hook; the hooks pass string
    // literals, which last as long as the program.
    schedule.failedName = name;
    schedule.failedBytes = bytes;
    return true;
}

// The functions themselves, as the module found them.
decltype(&malloc) realMalloc;
decltype(&calloc) realCalloc;
decltype(&realloc) realRealloc;
decltype(&_strdup) realStrdup;
decltype(&_wcsdup) realWcsdup;
decltype(&HeapAlloc) realHeapAlloc;
decltype(&HeapReAlloc) realHeapReAlloc;
decltype(&GlobalAlloc) realGlobalAlloc;
decltype(&GlobalReAlloc) realGlobalReAlloc;
decltype(&LocalAlloc) realLocalAlloc;
decltype(&LocalReAlloc) realLocalReAlloc;
decltype(&VirtualAlloc) realVirtualAlloc;
decltype(&CoTaskMemAlloc) realCoTaskMemAlloc;
decltype(&CoTaskMemRealloc) realCoTaskMemRealloc;
decltype(&SysAllocString) realSysAllocString;
decltype(&SysAllocStringLen) realSysAllocStringLen;
decltype(&SysAllocStringByteLen) realSysAllocStringByteLen;
decltype(&SysReAllocStringLen) realSysReAllocStringLen;

// A resize to nothing frees, and a commit of reserved pages is counted like any other.
void* __cdecl Malloc(std::size_t bytes)
{
    return Refuse("malloc", bytes) ? nullptr : realMalloc(bytes);
}
void* __cdecl Calloc(std::size_t count, std::size_t bytes)
{
    // The size noted is the whole block: 10 elements of 8 bytes are reported as 80.
    return Refuse("calloc", count * bytes) ? nullptr : realCalloc(count, bytes);
}
void* __cdecl Realloc(void* block, std::size_t bytes)
{
    // A size of zero skips Refuse, so it is neither counted nor refused. A refusal leaves the old
    // block untouched and still owned by the caller, as a real failure of realloc does.
    return bytes && Refuse("realloc", bytes) ? nullptr : realRealloc(block, bytes);
}
char* __cdecl Strdup(const char* text)
{
    // The text is tested first because strlen cannot take null; a null goes on to the real
    // function uncounted.
    return text && Refuse("_strdup", std::strlen(text) + 1) ? nullptr : realStrdup(text);
}
wchar_t* __cdecl Wcsdup(const wchar_t* text)
{
    // A wchar_t has two bytes on Windows, and the terminator counts too: "Ann" is noted as 2 * (3
    // + 1) = 8 bytes.
    return text && Refuse("_wcsdup", 2 * (std::wcslen(text) + 1)) ? nullptr : realWcsdup(text);
}
LPVOID WINAPI HookHeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes)
{
    return Refuse("HeapAlloc", bytes) ? nullptr : realHeapAlloc(heap, flags, bytes);
}
LPVOID WINAPI HookHeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes)
{
    return Refuse("HeapReAlloc", bytes) ? nullptr : realHeapReAlloc(heap, flags, block, bytes);
}
HGLOBAL WINAPI HookGlobalAlloc(UINT flags, SIZE_T bytes)
{
    return Refuse("GlobalAlloc", bytes) ? nullptr : realGlobalAlloc(flags, bytes);
}
HGLOBAL WINAPI HookGlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags)
{
    return Refuse("GlobalReAlloc", bytes) ? nullptr : realGlobalReAlloc(block, bytes, flags);
}
HLOCAL WINAPI HookLocalAlloc(UINT flags, SIZE_T bytes)
{
    return Refuse("LocalAlloc", bytes) ? nullptr : realLocalAlloc(flags, bytes);
}
HLOCAL WINAPI HookLocalReAlloc(HLOCAL block, SIZE_T bytes, UINT flags)
{
    return Refuse("LocalReAlloc", bytes) ? nullptr : realLocalReAlloc(block, bytes, flags);
}
LPVOID WINAPI HookVirtualAlloc(LPVOID address, SIZE_T bytes, DWORD type, DWORD protection)
{
    // Reserving address space alone passes uncounted, since it takes no memory yet.
    return (type & MEM_COMMIT) && Refuse("VirtualAlloc", bytes)
               ? nullptr
               : realVirtualAlloc(address, bytes, type, protection);
}
LPVOID WINAPI HookCoTaskMemAlloc(SIZE_T bytes)
{
    return Refuse("CoTaskMemAlloc", bytes) ? nullptr : realCoTaskMemAlloc(bytes);
}
LPVOID WINAPI HookCoTaskMemRealloc(LPVOID block, SIZE_T bytes)
{
    return bytes && Refuse("CoTaskMemRealloc", bytes) ? nullptr : realCoTaskMemRealloc(block, bytes);
}
BSTR WINAPI HookSysAllocString(const OLECHAR* text)
{
    return text && Refuse("SysAllocString", 2 * (std::wcslen(text) + 1)) ? nullptr : realSysAllocString(text);
}
BSTR WINAPI HookSysAllocStringLen(const OLECHAR* text, UINT length)
{
    // The length is in characters, without the terminator, so 3 is noted as 8 bytes.
    return Refuse("SysAllocStringLen", 2 * (length + 1)) ? nullptr : realSysAllocStringLen(text, length);
}
BSTR WINAPI HookSysAllocStringByteLen(LPCSTR text, UINT bytes)
{
    // Here the length is already in bytes, and only the two-byte terminator is added.
    return Refuse("SysAllocStringByteLen", bytes + 2) ? nullptr : realSysAllocStringByteLen(text, bytes);
}
INT WINAPI HookSysReAllocStringLen(BSTR* string, const OLECHAR* text, UINT length)
{
    // This function reports failure as FALSE and not as a null pointer. The caller's string is
    // left as it was.
    return Refuse("SysReAllocStringLen", 2 * (length + 1)) ? FALSE
                                                           : realSysReAllocStringLen(string, text, length);
}

// One row of the table that the constructor matches imports against.
struct Hook
{
    const char* name;
    void* function;
    // Where the constructor stores the function found in the slot. It stays null until a module
    // that imports this name is patched.
    void** real;
};

// Both pointers must deduce the same Function, so a hook whose signature or calling convention
// differs from the real function's does not compile. After the casts to void* nothing would
// notice.
template <class Function>
Hook HookOf(const char* name, Function* hook, Function** real)
{
    return {name, reinterpret_cast<void*>(hook), reinterpret_cast<void**>(real)};
}

// A further function needs its kept pointer, its hook and a row here. The names are compared
// exactly, including case and leading underscore.
const Hook kHooks[] = {
    HookOf("malloc", Malloc, &realMalloc),
    HookOf("calloc", Calloc, &realCalloc),
    HookOf("realloc", Realloc, &realRealloc),
    HookOf("_strdup", Strdup, &realStrdup),
    HookOf("_wcsdup", Wcsdup, &realWcsdup),
    HookOf("HeapAlloc", HookHeapAlloc, &realHeapAlloc),
    HookOf("HeapReAlloc", HookHeapReAlloc, &realHeapReAlloc),
    HookOf("GlobalAlloc", HookGlobalAlloc, &realGlobalAlloc),
    HookOf("GlobalReAlloc", HookGlobalReAlloc, &realGlobalReAlloc),
    HookOf("LocalAlloc", HookLocalAlloc, &realLocalAlloc),
    HookOf("LocalReAlloc", HookLocalReAlloc, &realLocalReAlloc),
    HookOf("VirtualAlloc", HookVirtualAlloc, &realVirtualAlloc),
    HookOf("CoTaskMemAlloc", HookCoTaskMemAlloc, &realCoTaskMemAlloc),
    HookOf("CoTaskMemRealloc", HookCoTaskMemRealloc, &realCoTaskMemRealloc),
    HookOf("SysAllocString", HookSysAllocString, &realSysAllocString),
    HookOf("SysAllocStringLen", HookSysAllocStringLen, &realSysAllocStringLen),
    HookOf("SysAllocStringByteLen", HookSysAllocStringByteLen, &realSysAllocStringByteLen),
    HookOf("SysReAllocStringLen", HookSysReAllocStringLen, &realSysReAllocStringLen),
};

/// A slot of the import table and what it held.
struct Patch
{
    void** slot;
    void* original;
};
std::vector<Patch> patches;

// The loader may leave the import table read-only, so the page is made writable for the store and
// then gets its former protection back. The last call needs somewhere to put the old value too, as
// VirtualProtect fails without it.
void Write(void** slot, void* value)
{
    DWORD protection = 0;
    VirtualProtect(slot, sizeof value, PAGE_READWRITE, &protection);
    *slot = value;
    VirtualProtect(slot, sizeof value, protection, &protection);
}

// Offsets in a loaded image count from its base address, which is what the module handle is.
template <class Type>
Type* At(HMODULE module, DWORD offset)
{
    return reinterpret_cast<Type*>(reinterpret_cast<BYTE*>(module) + offset);
}

} // namespace

FailingAllocations::FailingAllocations(HMODULE module)
{
    const auto* dos = At<IMAGE_DOS_HEADER>(module, 0);
    const auto* headers = At<IMAGE_NT_HEADERS>(module, dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The array of libraries has no count; an entry whose Name is zero ends it.
    for (auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports.VirtualAddress); library->Name;
         ++library) {
        // Loading overwrites the entries of FirstThunk with addresses, so the names are read from
        // the separate OriginalFirstThunk where there is one.
        const auto* names = At<IMAGE_THUNK_DATA>(
            module, library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk);
        auto* slots = At<IMAGE_THUNK_DATA>(module, library->FirstThunk);
        // Both arrays run in step: the name at one index belongs to the slot at the same index.
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare, so it keeps its function and its
            // calls are not counted.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const std::string_view name = At<IMAGE_IMPORT_BY_NAME>(module, names->u1.AddressOfData)->Name;
            for (const Hook& hook : kHooks) {
                if (name != hook.name)
                    continue;
                auto** slot = reinterpret_cast<void**>(&slots->u1.Function);
                *hook.real = *slot;
                // The old value is noted before the slot changes, and the hook's pointer is set
                // before that, so the hook can forward from its first call on.
                patches.push_back({slot, *slot});
                Write(slot, hook.function);
            }
        }
    }
}

FailingAllocations::~FailingAllocations()
{
    for (const Patch& patch : patches)
        Write(patch.slot, patch.original);
    // The list outlives the object, so it is emptied for the next one, which would otherwise
    // restore these slots again.
    patches.clear();
    schedule = {};
}

void FailingAllocations::Fail(long n)
{
    // The members not named take their defaults, so the count and the record of an earlier failure
    // go as well.
    schedule = {.failing = n};
}

long FailingAllocations::Count() const
{
    return schedule.count;
}

std::string FailingAllocations::Failed() const
{
    return schedule.failedName
               ? schedule.failedName + std::string(" of ") + std::to_string(schedule.failedBytes) + " bytes"
               : std::string();
}

} // namespace test
