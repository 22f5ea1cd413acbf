#pragma once

#include "framework/ClassFactory.h"

namespace qel {

/// One creatable class: its identifiers and the way to make an object of it.
struct CQelObjectFactory
{
    CLSID classId;
    const char* progId;
    ClassFactory::Creator create;

    /// Writes or removes the class's registry entries.
    bool UpdateRegistry(bool add) const;
};

/// The entry of a class that declares `kClassID` and `kProgID`.
template <class Class>
constexpr CQelObjectFactory FactoryOf()
{
    return {Class::kClassID, Class::kProgID, []() -> ComPtr<IUnknown> { return MakeObject<Class>(); }};
}

} // namespace qel
