#include "framework/ClassFactory.h"

namespace qel {

HRESULT ClassFactory::QueryInterface(REFIID iid, void** out)
{
    return AnswerQuery(iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr, out);
}

// Each reference holds the module as an object does.
ULONG ClassFactory::AddRef()
{
    ModuleLock::HoldForObject();
    return ++m_references;
}

ULONG ClassFactory::Release()
{
    const ULONG left = --m_references;
    ModuleLock::ReleaseForObject();
    return left;
}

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
