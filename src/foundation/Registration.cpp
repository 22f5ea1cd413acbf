#include "foundation/Registration.h"

#include "framework/Com.h"
#include "framework/Handles.h"
#include "framework/Strings.h"

#include <oleauto.h>

#include <algorithm>
#include <iterator>

namespace qel {

namespace {

constexpr std::string_view kStandardSubkeys[] = {"ProgID", "Implemented Categories", "TypeLib"};

/// The short form of a module's path where there is one; empty when the path is too long to register.
std::wstring ModulePath(HMODULE module)
{
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(module, path, std::size(path));
    if (length == 0 || length >= MAX_PATH)
        return {};
    wchar_t shortPath[MAX_PATH];
    const DWORD shortLength = GetShortPathNameW(path, shortPath, std::size(shortPath));
    return shortLength > 0 && shortLength < MAX_PATH ? shortPath : path;
}

std::wstring BracedText(REFCLSID classId)
{
    return ToWide("{" + FormatGuidText(classId) + "}");
}

bool WriteValue(const std::wstring& key, const std::wstring& text, const wchar_t* name = nullptr)
{
    const DWORD size = (text.size() + 1) * sizeof(wchar_t);
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), name, REG_SZ, text.c_str(), size) == ERROR_SUCCESS;
}

bool DeleteTree(const std::wstring& key)
{
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool HasForeignSubkey(HKEY key, std::span<const std::string_view> ownSubkeys)
{
    char name[MAX_PATH + 1];
    const auto isName = [&](std::string_view own) { return _stricmp(name, std::string(own).c_str()) == 0; };
    for (DWORD index = 0; RegEnumKeyA(key, index, name, std::size(name)) == ERROR_SUCCESS; ++index) {
        if (std::ranges::none_of(kStandardSubkeys, isName) && std::ranges::none_of(ownSubkeys, isName))
            return true;
    }
    return false;
}

} // namespace

bool RegisterServerClass(REFCLSID classId, std::string_view description, HMODULE module,
                         std::string_view threadingModel, std::string_view progId)
{
    const std::wstring path = ModulePath(module);
    const std::wstring classKey = L"CLSID\\" + BracedText(classId);
    const std::wstring serverKey = classKey + L"\\InprocServer32";
    if (path.empty() || !WriteValue(classKey, ToWide(description)) || !WriteValue(serverKey, path))
        return false;
    if (!threadingModel.empty() && !WriteValue(serverKey, ToWide(threadingModel), L"ThreadingModel"))
        return false;
    if (progId.empty())
        return true;

    const std::wstring progIdKey = ToWide(progId);
    return WriteValue(classKey + L"\\ProgID", progIdKey) && WriteValue(progIdKey, ToWide(description)) &&
           WriteValue(progIdKey + L"\\CLSID", BracedText(classId));
}

bool UnregisterServerClass(REFCLSID classId, std::string_view progId,
                           std::span<const std::string_view> ownSubkeys)
{
    const std::wstring classKey = L"CLSID\\" + BracedText(classId);
    RegistryKey key;
    const LSTATUS opened = RegOpenKeyExW(HKEY_CLASSES_ROOT, classKey.c_str(), 0, KEY_READ, key.Put());
    if (opened == ERROR_SUCCESS) {
        if (!DeleteTree(classKey + L"\\InprocServer32"))
            return false;
        if (HasForeignSubkey(key, ownSubkeys))
            return true;
        key.Reset();
    } else if (opened != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    return DeleteTree(classKey) && (progId.empty() || DeleteTree(ToWide(progId)));
}

void RegisterModuleTypeLibrary(HMODULE module)
{
    ComPtr<ITypeLib> library;
    LoadTypeLibEx(ModulePath(module).c_str(), REGKIND_REGISTER, library.Put());
}

} // namespace qel
