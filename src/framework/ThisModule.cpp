#include "framework/ThisModule.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace qel {

HMODULE ThisModule()
{
    return reinterpret_cast<HMODULE>(&__ImageBase);
}

std::wstring ThisModuleFolder()
{
    std::wstring path(UNICODE_STRING_MAX_CHARS, L'\0');
    path.resize(GetModuleFileNameW(ThisModule(), path.data(), path.size()));
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

} // namespace qel
