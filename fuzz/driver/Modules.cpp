#include "driver/Modules.h"

#include <olectl.h>

#include <stdexcept>

namespace fuzz {

Module::Module(const char* name)
    : m_name(name), m_handle(name ? LoadLibraryA(name) : GetModuleHandleA(nullptr))
{
    if (!m_handle)
        throw std::runtime_error(std::string("cannot load ") + name);
}

const IMAGE_OPTIONAL_HEADER& Module::Header() const
{
    const auto& start = *reinterpret_cast<const IMAGE_DOS_HEADER*>(Base());
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(Base() + start.e_lfanew)->OptionalHeader;
}

bool Module::HoldsCode(const BYTE* address) const
{
    const BYTE* const code = Base() + Header().BaseOfCode;
    return address >= code && address < code + Header().SizeOfCode;
}

void** Module::Import(std::string_view function) const
{
    const DWORD table = Header().DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(Base() + table); library->Name;
         ++library) {
        const auto* names = reinterpret_cast<const ULONG_PTR*>(Base() + library->OriginalFirstThunk);
        for (int i = 0; names[i]; ++i) {
            if (!IMAGE_SNAP_BY_ORDINAL(names[i]) &&
                function ==
                    reinterpret_cast<const char*>(Base() + names[i] + offsetof(IMAGE_IMPORT_BY_NAME, Name)))
                return reinterpret_cast<void**>(Base() + library->FirstThunk) + i;
        }
    }
    return nullptr;
}

void Module::Overwrite(void** import, void* replacement)
{
    DWORD protection;
    if (import && VirtualProtect(import, sizeof(*import), PAGE_READWRITE, &protection))
        *import = replacement;
}

std::span<const Module> Modules()
{
    static const Module modules[] = {Module("qelImage.dll"), Module("qelPrimatte.dll")};
    return modules;
}

bool ServerHasObjects()
{
    static const auto canUnload = Modules().front().Export<LPFNCANUNLOADNOW>("DllCanUnloadNow");
    return canUnload() != S_OK;
}

} // namespace fuzz
