/*
 * Keeps an ordered list of COM objects and offers it over COM. CollectionPart passes the calls on
 * to the collection, where Remove and Item both go through Select, which turns a VARIANT into a
 * checked position. New objects go to the end, and removing one moves the later ones down by one.
 */
#include "image/layout/ImageCollection.h"

#include "foundation/ItemKey.h"

#include <qel/ImageLayout.h>

namespace qel {

namespace {

class CollectionPart final : public Part<CQelImageCollection, IQelImageCollection>
{
    STDMETHODIMP Count(long* count) override
    {
        return Guard([&] { Out(count) = Object().Count(); });
    }

    STDMETHODIMP GetEnumerator(IUnknown** enumerator) override
    {
        return Guard([&] { Out(enumerator) = nullptr; });
    }

    STDMETHODIMP Add(IUnknown* item) override
    {
        return Guard([&] { Object().Add(item); });
    }

    STDMETHODIMP Remove(VARIANT index) override
    {
        return Guard([&] { Object().Remove(index); });
    }

    STDMETHODIMP Item(VARIANT index, IUnknown** item) override
    {
        return Guard([&] { HandOut(item, [&] { return Object().Item(index); }); });
    }
};

} // namespace

CQelImageCollection::CQelImageCollection()
{
    Expose<CollectionPart>();
}

void CQelImageCollection::Remove(const VARIANT& index)
{
    // Select throws on a bad index before anything has changed.
    const auto entry = m_entries.begin() + Select(index);
    // Released once the list is whole again, since a dying object may call back.
    const ComPtr<IUnknown> removed = std::move(*entry);
    m_entries.erase(entry);
}

long CQelImageCollection::Select(const VARIANT& index) const
{
    const CQelItemKey key(index);
    // Positions count from zero: with three entries 0 to 2 are accepted, while -1 and 3 are
    // refused. A key of another kind, such as a name, gives the same error.
    if (key.GetKind() != CQelItemKey::Kind::Index || key.Index() < 0 || key.Index() >= Count())
        throw CQelImageException(ImageError::IdentifierNotExist);
    return key.Index();
}

} // namespace qel
