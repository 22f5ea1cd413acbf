#pragma once

#include "foundation/ComClass.h"

#include <vector>

namespace qel {

/// An ordered list of objects, which the layout pass fills with parse items.
class CQelImageCollection final : public CQelComClass
{
public:
    static constexpr CLSID kClassID = CLSID_QelImageCollection;
    static constexpr const char* kProgID = "Larkspire.ImageCollection";

    CQelImageCollection();
    const char* GetProgID() const override { return kProgID; }

    long Count() const { return std::ssize(m_entries); }
    void Add(IUnknown* item) { m_entries.emplace_back(item); }
    void Remove(const VARIANT& index);
    ComPtr<IUnknown> Item(const VARIANT& index) const { return m_entries[Select(index)]; }

private:
    long Select(const VARIANT& index) const;

    std::vector<ComPtr<IUnknown>> m_entries;
};

} // namespace qel
