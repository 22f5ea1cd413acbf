// The module's four exports.

#include "foundation/Registration.h"
#include "framework/FrameworkException.h"
#include "framework/ThisModule.h"
#include "module/ClassTable.h"

#include <olectl.h>
#include <qel/Base.h>

#include <algorithm>

using namespace qel;

namespace {

constexpr GUID kTypeLibrary = QelGuid("305D0C50-B6B2-11D0-B5D8-A0332E90214F");

HRESULT UpdateRegistry(bool add)
try {
    // One class that fails does not keep the others from being served.
    bool complete = true;
    for (const CQelObjectFactory& factory : ClassTable())
        complete &= factory.UpdateRegistry(add);

    // The module carries no type library unless a packager adds one, so these two may find nothing to do.
    if (add)
        RegisterModuleTypeLibrary(ThisModule());
    else
        UnRegisterTypeLib(kTypeLibrary, 0, 0, LOCALE_NEUTRAL, SYS_WIN32);
    return complete ? S_OK : SELFREG_E_CLASS;
} catch (...) {
    return StandardResultOfCurrentException();
}

} // namespace

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** out)
try {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const auto classes = ClassTable();
    const auto found = std::ranges::find(classes, classId, &CQelObjectFactory::classId);
    if (found == classes.end())
        return CLASS_E_CLASSNOTAVAILABLE;
    return found->factory.QueryInterface(iid, out);
} catch (...) {
    return StandardResultOfCurrentException();
}

STDAPI DllCanUnloadNow()
{
    return ModuleLock::IsHeld() ? S_FALSE : S_OK;
}

STDAPI DllRegisterServer()
{
    return UpdateRegistry(true);
}

STDAPI DllUnregisterServer()
{
    return UpdateRegistry(false);
}
