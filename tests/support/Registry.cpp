/*
 * Redirects a predefined key to a private one under HKEY_CURRENT_USER, named by process id to keep
 * parallel tests apart, until destruction.
 */
#include "support/Registry.h"

namespace test {

RegistryOverride::RegistryOverride(HKEY predefined)
    : m_predefined(predefined), m_name("Software\\qelImage tests " + std::to_string(GetCurrentProcessId()))
{
    // An earlier process with the same id may have left its key behind.
    RegDeleteTreeA(HKEY_CURRENT_USER, m_name.c_str());
    HKEY key = nullptr;
    RegCreateKeyA(HKEY_CURRENT_USER, m_name.c_str(), &key);
    RegOverridePredefKey(predefined, key);
    RegCloseKey(key);
}

RegistryOverride::~RegistryOverride()
{
    RegOverridePredefKey(m_predefined, nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, m_name.c_str());
}

ImageFlag::ImageFlag(const char* name, DWORD value) : RegistryOverride(HKEY_LOCAL_MACHINE)
{
    // The base class has already redirected HKEY_LOCAL_MACHINE, so this writes to the private key.
    RegSetKeyValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Larkspire\\ImageFlags", name, REG_DWORD, &value,
                    sizeof(value));
}

} // namespace test
