#include "framework/Automation.h"

#include "framework/ComError.h"
#include "framework/Strings.h"

#include <new>

namespace qel {

Bstr MakeBstr(std::wstring_view text)
{
    Bstr result(SysAllocStringLen(text.data(), text.size()));
    if (!result)
        throw std::bad_alloc();
    return result;
}

Bstr MakeBstr(std::string_view text)
{
    return MakeBstr(ToWide(text));
}

Variant::Variant(const VARIANT& value) : Variant()
{
    CheckCom(VariantCopy(this, const_cast<VARIANT*>(&value)));
}

Variant::Variant(long value) : Variant()
{
    vt = VT_I4;
    lVal = value;
}

Variant::Variant(Bstr text) : Variant()
{
    vt = VT_BSTR;
    bstrVal = text.Release();
}

Variant& Variant::operator=(Variant other) noexcept
{
    std::swap<VARIANT>(*this, other);
    return *this;
}

} // namespace qel
