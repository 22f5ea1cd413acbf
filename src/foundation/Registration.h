#pragma once

// The entries of an in-process class under HKEY_CLASSES_ROOT.

#include <windows.h>

#include <span>
#include <string_view>

namespace qel {

/// Answers false at the first failure; what was written until then stays. An empty threading model or
/// ProgID is left out.
bool RegisterServerClass(REFCLSID classId, std::string_view description, HMODULE module,
                         std::string_view threadingModel, std::string_view progId);

/// Removes the server entry, and the rest unless another program has added to the class's key. `ownSubkeys`
/// names further subkeys that do not count as such an addition. What is absent already is no failure.
bool UnregisterServerClass(REFCLSID classId, std::string_view progId,
                           std::span<const std::string_view> ownSubkeys = {});

/// Registers the type library in a module's resources, if it has one.
void RegisterModuleTypeLibrary(HMODULE module);

} // namespace qel
