#include "foundation/ItemKey.h"

#include "framework/Strings.h"

namespace qel {

namespace {

constexpr Schema kSchema{1};

} // namespace

void CQelItemKey::SetFromVariant(const VARIANT& value)
{
    const VARIANT* inner = &value;
    while (inner->vt == (VT_BYREF | VT_VARIANT) && inner->pvarVal)
        inner = inner->pvarVal;

    Clear();
    const bool byReference = inner->vt & VT_BYREF;
    if (byReference && !inner->byref)
        return;
    switch (inner->vt & ~VT_BYREF) {
    case VT_I2:
        return SetIndex(byReference ? *inner->piVal : inner->iVal);
    case VT_I4:
        return SetIndex(byReference ? *inner->plVal : inner->lVal);
    case VT_I1:
    case VT_UI1:
        return SetIndex(byReference ? *inner->pbVal : inner->bVal);
    case VT_BSTR:
        return SetName(ToAnsi(TextOf(byReference ? *inner->pbstrVal : inner->bstrVal)));
    case VT_UNKNOWN:
        return SetObject(byReference ? *inner->ppunkVal : Query<IUnknown>(inner->punkVal).Get());
    }
}

Variant CQelItemKey::ToVariant() const
{
    if (m_kind == Kind::Index)
        return Variant(long{m_index});
    if (m_kind == Kind::Name)
        return Variant(MakeBstr(m_name));
    Variant value;
    if (m_kind == Kind::Object) {
        value.vt = VT_UNKNOWN;
        value.punkVal = ComPtr(m_object).Detach();
    }
    return value;
}

void CQelItemKey::Write(CQelArchive& archive) const
{
    archive << kSchema << (m_kind == Kind::Object ? Kind::None : m_kind);
    if (m_kind == Kind::Index)
        archive << m_index;
    else if (m_kind == Kind::Name)
        archive << m_name;
}

CQelItemKey CQelItemKey::Read(CQelArchive& archive)
{
    ReadFrameworkSchema(archive, kSchema);
    CQelItemKey key;
    const auto kind = archive.ReadValue<Kind>();
    if (kind == Kind::Index)
        key.SetIndex(archive.ReadLong());
    else if (kind == Kind::Name)
        key.SetName(ReadString(archive));
    else if (kind != Kind::None)
        throw FrameworkArchiveException(ArchiveCause::BadClass);
    return key;
}

void CQelItemKey::SetIndex(std::int32_t index)
{
    m_kind = Kind::Index;
    m_index = index;
}

void CQelItemKey::SetName(std::string name)
{
    m_kind = Kind::Name;
    m_name = std::move(name);
}

void CQelItemKey::SetObject(IUnknown* object)
{
    m_kind = object ? Kind::Object : Kind::None;
    m_object = object;
}

} // namespace qel
