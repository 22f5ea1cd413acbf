#include "foundation/Tag.h"

#include "framework/ComError.h"
#include "framework/Strings.h"

#include <cstring>

namespace qel {

namespace {

constexpr Schema kSchema{1};

std::string_view BytesOf(BSTR text)
{
    return {reinterpret_cast<const char*>(text), SysStringByteLen(text)};
}

bool AreEqual(const VARIANT& a, const VARIANT& b)
{
    if (&a == &b)
        return true;
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_UI1:
        return a.bVal == b.bVal;
    case VT_I2:
    case VT_BOOL:
        return a.iVal == b.iVal;
    case VT_I4:
    case VT_ERROR:
        return a.lVal == b.lVal;
    case VT_R4:
        return a.fltVal == b.fltVal;
    case VT_R8:
    case VT_DATE:
        return a.dblVal == b.dblVal;
    case VT_CY:
        return a.cyVal.int64 == b.cyVal.int64;
    case VT_BSTR:
        return BytesOf(a.bstrVal) == BytesOf(b.bstrVal);
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return a.punkVal == b.punkVal;
    case VT_DECIMAL:
        return std::memcmp(&a.decVal, &b.decVal, sizeof(DECIMAL)) == 0;
    default:
        ThrowComError(E_INVALIDARG);
    }
}

} // namespace

CQelTagMap::CQelTagMap(const CQelTagMap& other)
{
    for (const auto& [name, value] : other)
        SetTag(name, value);
}

bool CQelTagMap::SetTag(const std::string& name, const VARIANT& value)
{
    const Variant* current = Find(name);
    if (current ? AreEqual(*current, value) : value.vt == VT_EMPTY)
        return false;
    m_tags.insert_or_assign(name, Variant(value));
    return true;
}

const Variant* CQelTagMap::Find(const std::string& name) const
{
    const auto found = m_tags.find(name);
    return found != m_tags.end() ? &found->second : nullptr;
}

Variant CQelTagMap::ValueOf(const std::string& name) const
{
    const Variant* value = Find(name);
    return value ? *value : Variant();
}

// A value may be an object that calls back as it dies, so values leave the map before they are cleared.
bool CQelTagMap::RemoveKey(const std::string& name)
{
    return !m_tags.extract(name).empty();
}

bool CQelTagMap::RemoveAll()
{
    return !std::exchange(m_tags, {}).empty();
}

Variant CopyOfValue(const VARIANT& value)
{
    Variant copy;
    CheckCom(VariantCopyInd(&copy, const_cast<VARIANT*>(&value)));
    return copy;
}

CQelArchive& operator<<(CQelArchive& archive, const CQelTagMap& tags)
{
    archive << static_cast<std::int32_t>(tags.size());
    if (tags.size() != 0)
        archive << kSchema;
    for (const auto& [name, value] : tags) {
        WriteWideString(archive, ToWide(name));
        WriteVariant(archive, value);
    }
    return archive;
}

CQelArchive& operator>>(CQelArchive& archive, CQelTagMap& tags)
{
    tags.RemoveAll();
    const std::int32_t count = archive.ReadLong();
    if (count != 0)
        ReadSchema(archive, kSchema);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string name = ReadString(archive);
        tags.SetTag(name, ReadVariant(archive));
    }
    return archive;
}

CQelPendingTagMap::~CQelPendingTagMap() noexcept(false)
{
    const bool loadFailed = std::uncaught_exceptions() > m_failuresAtStart;
    try {
        m_owner.LoadTags(*this);
    } catch (...) {
        // A second exception on top of the load's own would end the process.
        if (!loadFailed)
            throw;
    }
}

} // namespace qel
