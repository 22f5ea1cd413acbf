#pragma once

// The persistence of the images whose records refer to other objects, which go into the cache that a load or
// a save is given as its context.

#include "image/base/PersistPart.h"

namespace qel {

/// Stores an image and answers its key; zero for null.
GUID StoreInCache(IUnknown& cache, IQelImage* image);
/// Null for the zero key, and for one that the cache does not know.
ComPtr<IQelImage> FetchFromCache(IUnknown& cache, const GUID& key, BOOL loadNow);

/// For a class with `Load(IStorage&, IUnknown& cache, BOOL loadNow)` and `Save(IStorage&, IUnknown& cache)`.
template <class Owner>
class PersistStoragePart final : public PersistPart<Owner, IQelPersistStorage>
{
    STDMETHODIMP Load(IStorage* storage, IUnknown* context, BOOL loadNow) override
    {
        return this->GuardDescent([&] { this->Object().Load(Out(storage), Out(context), loadNow); });
    }

    STDMETHODIMP Save(IStorage* storage, IUnknown* context) override
    {
        return this->GuardDescent([&] { this->Object().Save(Out(storage), Out(context)); });
    }
};

/// A class adds Load and Save.
template <class Owner>
class PersistArchivePart : public PersistPart<Owner, IQelPersistArchive>
{
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) final
    {
        return this->Guard([&] {
            Out(size);
            return E_NOTIMPL;
        });
    }
};

} // namespace qel
