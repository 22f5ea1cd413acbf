#pragma once

#include "framework/ClassFactory.h"

namespace qel {

/// One creatable class: its identifiers and the way to make an object of it.
struct CQelObjectFactory
{
    CLSID classId;
    const char* progId;
    ClassFactory::Creator create;
    /// The class's one factory.
    ClassFactory& factory;

    /// Writes or removes the class's registry entries.
    bool UpdateRegistry(bool add) const;
};

template <class Class>
ComPtr<IUnknown> MakeObjectOf()
{
    return MakeObject<Class>();
}

template <class Class>
inline ClassFactory classFactoryOf{MakeObjectOf<Class>};

/// The entry of a class that declares `kClassID` and `kProgID`.
template <class Class>
CQelObjectFactory FactoryOf()
{
    return {Class::kClassID, Class::kProgID, MakeObjectOf<Class>, classFactoryOf<Class>};
}

} // namespace qel
