#pragma once

// Steps that all who keep objects in a storage take. A failure of the storage raises the framework's OLE
// exception; one of the object kept is passed on.

#include "framework/ComError.h"
#include "framework/FrameworkException.h"

namespace qel {

/// Whether the element of a storage was opened. Only its absence is no failure.
inline bool Opened(HRESULT result)
{
    if (result == STG_E_FILENOTFOUND)
        return false;
    CheckFramework(result);
    return true;
}

/// `Query` for an interface that the object must have.
template <class Interface>
ComPtr<Interface> Require(IUnknown& object, REFIID iid = __uuidof(Interface))
{
    ComPtr<Interface> found = Query<Interface>(&object, iid);
    if (!found)
        throw FrameworkOleException(E_NOINTERFACE);
    return found;
}

/// The class that an object names through one of its persistence interfaces.
template <class Persistence>
CLSID ClassOf(const ComPtr<Persistence>& persistent)
{
    CLSID classId = {};
    PassOnFailure(persistent->GetClassID(&classId), persistent);
    return classId;
}

} // namespace qel
