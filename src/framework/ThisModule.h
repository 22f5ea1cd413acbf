#pragma once

#include <windows.h>

#include <string>

namespace qel {

/// The module that this code is linked into.
HMODULE ThisModule();

/// The folder of that module, with a closing backslash; empty when Windows does not tell.
std::wstring ThisModuleFolder();

} // namespace qel
