#pragma once

// What the persistence interfaces of all image classes have in common. A class adds Load and Save.

#include "image/base/ImagePart.h"

#include <qel/ImagePersistence.h>

namespace qel {

/// For IQelPersistStorage, IQelPersistArchive or IPersistStream.
template <class Owner, class Interface, ErrorForm kForm = ErrorForm::Full>
class PersistPart : public ImagePart<Owner, Interface, kForm>
{
    STDMETHODIMP GetClassID(CLSID* classId) final
    {
        return this->Guard([&] { Out(classId) = this->Object().GetClassID(); });
    }

    STDMETHODIMP IsDirty() override { return this->Object().IsModified() ? S_OK : S_FALSE; }
};

} // namespace qel
