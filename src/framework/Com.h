#pragma once

// Holding, making and querying COM objects.

#include "framework/ComPtr.h"

#include <objbase.h>

#include <cstring>

namespace qel {

/// A new object of the module, held by the one reference that it is born with.
template <class Object, class... Arguments>
ComPtr<Object> MakeObject(Arguments&&... arguments)
{
    return ComPtr<Object>::Adopt(new Object(std::forward<Arguments>(arguments)...));
}

/// Another interface of an object; null when the object is null or does not have it.
template <class Interface>
ComPtr<Interface> Query(IUnknown* object, REFIID iid = __uuidof(Interface))
{
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &found)))
        return nullptr;
    return ComPtr<Interface>::Adopt(static_cast<Interface*>(found));
}

/// Orders identifiers byte by byte as they lie in memory, which is how stored indexes list them.
struct GuidOrder
{
    bool operator()(REFGUID a, REFGUID b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

/// The end of every QueryInterface: hands out `found`, which may be null, with a reference.
inline HRESULT AnswerQuery(IUnknown* found, void** out)
{
    if (!out)
        return E_POINTER;
    *out = found;
    if (!found)
        return E_NOINTERFACE;
    found->AddRef();
    return S_OK;
}

} // namespace qel
