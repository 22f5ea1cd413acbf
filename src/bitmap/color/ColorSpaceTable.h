#pragma once

#include "foundation/ComClass.h"

#include <qel/ColorSpace.h>

#include <map>
#include <vector>

namespace qel {

/// Holds objects under identifiers, so that bitmaps saved into separate streams can share a colour space.
class CQelColorSpaceTable final : public CQelComClass
{
public:
    static constexpr CLSID kClassID = CLSID_QelColorSpaceTable;
    static constexpr const char* kProgID = "Larkspire.ColorSpaceTable";

    CQelColorSpaceTable();
    const char* GetProgID() const override { return kProgID; }

    IUnknown* Lookup(REFGUID identifier) const;
    /// Objects are told apart by the pointer alone.
    GUID Add(IUnknown* object);
    void Remove(REFGUID identifier);
    bool Contains(REFGUID identifier) const { return m_byIdentifier.contains(identifier); }
    /// Answers whether there was anything to remove.
    bool Clear();

    /// The storage form. Hosts are not offered it: its element names are too long for a compound file.
    void Save(IStorage* storage) const;
    void Load(IStorage* storage);
    /// Whether it has changed since it was made or loaded.
    bool IsDirty() const { return m_dirty; }

private:
    void AddEntry(REFGUID identifier, IUnknown* object);
    /// Answers the table's reference.
    ComPtr<IUnknown> RemoveEntry(REFGUID identifier);
    bool ReleaseAll();
    void OnFinalRelease() noexcept override;

    static void SaveElement(IStorage* storage, REFGUID identifier, IUnknown* object);
    static ComPtr<IQelColorSpace> LoadElement(IStorage* storage, REFGUID identifier);

    /// In the order in which they were added, which is the order in which they are released.
    std::vector<ComPtr<IUnknown>> m_entries;
    std::map<GUID, IUnknown*, GuidOrder> m_byIdentifier;
    std::map<IUnknown*, GUID> m_byObject;
    bool m_dirty = false;
};

} // namespace qel
