#pragma once

// What the persistence interfaces of all image classes have in common. A class adds Load and Save.

#include "image/base/ImageBase.h"

#include <qel/ImagePersistence.h>

namespace qel {

/// For IQelPersistStorage, IQelPersistArchive or IPersistStream.
template <class Owner, class Interface, ErrorForm kForm = ErrorForm::Full>
class PersistPart : public Part<Owner, Interface, kForm>
{
    STDMETHODIMP GetClassID(CLSID* classId) final
    {
        return this->Guard([&] { Out(classId) = this->Object().GetClassID(); });
    }

    STDMETHODIMP IsDirty() override { return this->Object().IsModified() ? S_OK : S_FALSE; }

protected:
    /// `Guard` for a load or a save that reaches other images through the cache.
    HRESULT GuardDescent(Work work) const noexcept
    {
        return this->Guard([&] { this->Object().Descend(work); });
    }
};

} // namespace qel
