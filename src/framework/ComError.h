#pragma once

// Failures of calls on other objects travel as _com_error, which carries the callee's error information to
// the host's outermost call.

#include "framework/Com.h"

#include <type_traits>

namespace qel {

/// Raises a _com_error without error information.
[[noreturn]] void ThrowComError(HRESULT result);

inline void CheckCom(HRESULT result)
{
    if (FAILED(result))
        ThrowComError(result);
}

/// Passes on the failure of a call on another object: a _com_error with the error information that the callee
/// left, which the boundary hands on unchanged, so that the host's outermost call tells what failed deep
/// down. A failure of the module's own is raised with `DescribeFailure` instead, which describes it afresh.
void PassOnFailure(HRESULT result, IUnknown* callee, REFIID iid);

template <class Interface>
requires std::is_base_of_v<IUnknown, Interface>
void PassOnFailure(HRESULT result, Interface* callee)
{
    PassOnFailure(result, callee, __uuidof(Interface));
}

template <class Interface>
requires std::is_base_of_v<IUnknown, Interface>
void PassOnFailure(HRESULT result, Interface& callee)
{
    PassOnFailure(result, &callee, __uuidof(Interface));
}

template <class Interface>
void PassOnFailure(HRESULT result, const ComPtr<Interface>& callee)
{
    PassOnFailure(result, callee.Get(), __uuidof(Interface));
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
