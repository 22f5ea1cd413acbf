#include "framework/ClassFactory.h"

namespace qel {

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    try {
        return m_create()->QueryInterface(iid, out);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ClassFactory::LockServer(BOOL lock)
{
    // An unlock without a lock to give back changes nothing.
    if (lock)
        ModuleLock::LockServer();
    else
        ModuleLock::UnlockServer();
    return S_OK;
}

} // namespace qel
