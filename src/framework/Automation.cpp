#include "framework/Automation.h"

#include "framework/ComError.h"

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
    // Straight into the string handed out: a text's PDF path can take tens of megabytes, which a 32-bit host
    // cannot spare twice.
    const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), text.size(), nullptr, 0);
    Bstr result(SysAllocStringLen(nullptr, size));
    if (!result)
        throw std::bad_alloc();
    MultiByteToWideChar(CP_ACP, 0, text.data(), text.size(), result.Get(), size);
    return result;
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
