#pragma once

// Owners of BSTR and VARIANT.

#include "framework/Handles.h"

#include <objbase.h>
#include <oleauto.h>

#include <string_view>

namespace qel {

using Bstr = Owned<BSTR, SysFreeString>;

/// A new BSTR; raises std::bad_alloc. 8-bit text is widened through the ANSI code page.
Bstr MakeBstr(std::wstring_view text);
Bstr MakeBstr(std::string_view text);

/// A VARIANT that owns its value. Copies are deep; one that fails raises a _com_error.
class Variant : public VARIANT
{
public:
    Variant() : VARIANT{} {}
    explicit Variant(const VARIANT& value);
    explicit Variant(long value);
    explicit Variant(Bstr text);
    Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
    Variant(Variant&& other) noexcept : VARIANT(other.Release()) {}
    Variant& operator=(Variant other) noexcept;
    ~Variant() { VariantClear(this); }

    /// Gives the value up, to a host for instance, and becomes empty.
    [[nodiscard]] VARIANT Release() { return std::exchange<VARIANT>(*this, {}); }
};

} // namespace qel
