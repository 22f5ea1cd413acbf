#pragma once

// Looking at the arrays that hosts pass in.

#include <objbase.h>
#include <oleauto.h>

namespace qel {

/// The array that a value holds or refers to; null when it is anything else.
inline SAFEARRAY* ArrayOf(const VARIANT& value)
{
    if (!(value.vt & VT_ARRAY))
        return nullptr;
    if (value.vt & VT_BYREF)
        return value.pparray ? *value.pparray : nullptr;
    return value.parray;
}

constexpr bool IsByteType(int type)
{
    return type == VT_UI1 || type == VT_I1;
}

/// VT_EMPTY when the array does not tell.
inline VARTYPE ElementTypeOf(SAFEARRAY* array)
{
    VARTYPE type = VT_EMPTY;
    return SUCCEEDED(SafeArrayGetVartype(array, &type)) ? type : VARTYPE{VT_EMPTY};
}

} // namespace qel
