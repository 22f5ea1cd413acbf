/*
 * Keeps COM objects alive under GUIDs and finds them from either side. The vector holds the
 * references while both maps hold bare pointers, so the three must change together, which
 * AddEntry, RemoveEntry and ReleaseAll see to. The table reports failure by throwing, which is why
 * the interface part runs its calls inside Guard.
 */
#include "bitmap/color/ColorSpaceTable.h"

namespace qel {
namespace {

class TablePart final : public Part<CQelColorSpaceTable, IQelColorSpaceTable>
{
    STDMETHODIMP Lookup(const GUID* identifier, IUnknown** object) override
    {
        return Guard([&] {
            IUnknown*& out = Out(object);
            // Lookup lends its pointer; the temporary takes a reference and Detach hands that one
            // to the caller.
            out = ComPtr(Object().Lookup(In(identifier))).Detach();
        });
    }

    STDMETHODIMP Add(IUnknown* object, GUID* identifier) override
    {
        return Guard([&] {
            GUID& out = Out(identifier);
            out = Object().Add(object);
        });
    }

    STDMETHODIMP Remove(const GUID* identifier) override
    {
        return Guard([&] { Object().Remove(In(identifier)); });
    }

    STDMETHODIMP Contains(const GUID* identifier) override
    {
        return Guard([&] { return Object().Contains(In(identifier)) ? S_OK : S_FALSE; });
    }

    STDMETHODIMP Clear() override
    {
        return Guard([&] { return Object().Clear() ? S_OK : S_FALSE; });
    }
};

} // namespace

CQelColorSpaceTable::CQelColorSpaceTable()
{
    Expose<TablePart>();
}

IUnknown* CQelColorSpaceTable::Lookup(REFGUID identifier) const
{
    const auto entry = m_byIdentifier.find(identifier);
    if (entry == m_byIdentifier.end())
        throw CQelOleException(E_INVALIDARG);
    return entry->second;
}

GUID CQelColorSpaceTable::Add(IUnknown* object)
{
    if (!object)
        throw CQelOleException(E_INVALIDARG);
    // Adding a known pointer again answers its first identifier and leaves the dirty flag alone.
    if (const auto known = m_byObject.find(object); known != m_byObject.end())
        return known->second;

    GUID identifier = {};
    DescribeFailure(CoCreateGuid(&identifier));
    AddEntry(identifier, object);
    m_dirty = true;
    return identifier;
}

void CQelColorSpaceTable::Remove(REFGUID identifier)
{
    RemoveEntry(identifier);
    m_dirty = true;
}

bool CQelColorSpaceTable::Clear()
{
    const bool removed = ReleaseAll();
    m_dirty |= removed;
    return removed;
}

void CQelColorSpaceTable::AddEntry(REFGUID identifier, IUnknown* object)
{
    // All that can fail comes first: merging moves ready nodes.
    decltype(m_byIdentifier) byIdentifier = {{identifier, object}};
    decltype(m_byObject) byObject = {{object, identifier}};
    m_entries.emplace_back(object);
    // Both keys must be new: merge would leave a taken key behind in the local map, although the
    // vector already holds the reference.
    m_byIdentifier.merge(byIdentifier);
    m_byObject.merge(byObject);
}

ComPtr<IUnknown> CQelColorSpaceTable::RemoveEntry(REFGUID identifier)
{
    // The object outlives its entry, so a destructor that calls back finds the table whole.
    ComPtr object = Lookup(identifier);
    m_byIdentifier.erase(identifier);
    m_byObject.erase(object.Get());
    std::erase(m_entries, object);
    return object;
}

bool CQelColorSpaceTable::ReleaseAll()
{
    // The table is emptied before the first release, so an object that calls back finds no
    // half-removed entries.
    auto entries = std::exchange(m_entries, {});
    m_byIdentifier.clear();
    m_byObject.clear();
    // Explicit resets fix the release order, and they keep the elements: three entries become
    // three nulls, so the answer below is still true.
    for (auto& entry : entries)
        entry.Reset();
    return !entries.empty();
}

void CQelColorSpaceTable::OnFinalRelease() noexcept
{
    ReleaseAll();
    CQelComClass::OnFinalRelease();
}

} // namespace qel
