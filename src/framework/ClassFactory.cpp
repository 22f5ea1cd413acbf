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
    if (lock)
        ModuleLock::Acquire();
    else
        ModuleLock::Release();
    return S_OK;
}

} // namespace qel
