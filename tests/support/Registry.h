#pragma once

#include <windows.h>

#include <string>

namespace test {

/// Puts an empty, private key in the place of a predefined one, for this process and this scope.
class RegistryOverride
{
public:
    explicit RegistryOverride(HKEY predefined);
    RegistryOverride(const RegistryOverride&) = delete;
    ~RegistryOverride();

private:
    HKEY m_predefined;
    std::string m_name;
};

/// Sets one of the module's registry switches. The module reads a switch once, on its first use, so the test
/// must have a process of its own, as it has under CTest. Create objects first: COM needs the real registry.
class ImageFlag : RegistryOverride
{
public:
    ImageFlag(const char* name, DWORD value);
};

} // namespace test
