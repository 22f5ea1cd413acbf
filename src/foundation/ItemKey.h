#pragma once

#include "foundation/Archive.h"
#include "framework/Com.h"

#include <compare>
#include <tuple>

namespace qel {

/// The name that a host gives an item of a collection, a composite or an archive.
class CQelItemKey
{
public:
    enum class Kind : std::uint32_t
    {
        None,
        Index,
        Name,
        Object,
    };

    CQelItemKey() = default;
    explicit CQelItemKey(const VARIANT& value) { SetFromVariant(value); }

    /// Small integers give an index, a string a name and VT_UNKNOWN an object; anything else gives none.
    void SetFromVariant(const VARIANT& value);
    /// VT_EMPTY, VT_I4, VT_BSTR or VT_UNKNOWN.
    Variant ToVariant() const;
    void Clear() { *this = {}; }

    Kind GetKind() const { return m_kind; }
    std::int32_t Index() const { return m_index; }
    const std::string& Name() const { return m_name; }
    IUnknown* Object() const { return m_object.Get(); }

    bool IsEqual(const CQelItemKey& other) const { return Fields() == other.Fields(); }
    bool operator==(const CQelItemKey& other) const { return IsEqual(other); }
    std::strong_ordering operator<=>(const CQelItemKey& other) const { return Fields() <=> other.Fields(); }

    /// An object cannot be stored, so its key is written as none.
    void Write(CQelArchive& archive) const;
    static CQelItemKey Read(CQelArchive& archive);

private:
    std::tuple<Kind, std::int32_t, const std::string&, IUnknown*> Fields() const
    {
        return {m_kind, m_index, m_name, m_object.Get()};
    }

    void SetIndex(std::int32_t index);
    void SetName(std::string name);
    void SetObject(IUnknown* object);

    Kind m_kind = Kind::None;
    std::int32_t m_index = 0;
    std::string m_name;
    ComPtr<IUnknown> m_object;
};

} // namespace qel
