#pragma once

// Failures of calls on other objects travel as _com_error, which carries the callee's error information to
// the host's outermost call.

#include "framework/Com.h"

namespace qel {

/// Raises a _com_error without error information.
[[noreturn]] void ThrowComError(HRESULT result);

inline void CheckCom(HRESULT result)
{
    if (FAILED(result))
        ThrowComError(result);
}

/// Raises a failed call on `callee` as a _com_error with the error information that the callee left.
void CheckCom(HRESULT result, IUnknown* callee, REFIID iid);

template <class Interface>
void CheckCom(HRESULT result, const ComPtr<Interface>& callee)
{
    CheckCom(result, callee.Get(), __uuidof(Interface));
}

/// `Query` for an object that may lack the interface; any other failure of the query raises a _com_error.
template <class Interface>
ComPtr<Interface> Narrow(IUnknown* object)
{
    void* found = nullptr;
    const HRESULT result = object ? object->QueryInterface(__uuidof(Interface), &found) : E_NOINTERFACE;
    if (result == E_NOINTERFACE)
        return nullptr;
    CheckCom(result);
    return ComPtr<Interface>::Adopt(static_cast<Interface*>(found));
}

/// Whether two interface pointers lead to one object. Two nulls do. A query that fails raises as in `Narrow`.
inline bool SameObject(IUnknown* a, IUnknown* b)
{
    if (a == b || !a || !b)
        return a == b;
    const ComPtr<IUnknown> identity = Narrow<IUnknown>(a);
    return identity && identity == Narrow<IUnknown>(b);
}

/// Creates and runs an object of a registered class; a failure raises a _com_error.
ComPtr<IUnknown> CreateRegisteredObject(REFCLSID classId);

} // namespace qel
