#pragma once

#include <windows.h>

#include <optional>

namespace qel {

/// A REG_DWORD under HKEY_LOCAL_MACHINE\SOFTWARE\Larkspire\ImageFlags. A switch holds for the life of the
/// process, so its one reader keeps the answer in a function-local static.
std::optional<DWORD> ReadImageFlag(const char* name);

} // namespace qel
