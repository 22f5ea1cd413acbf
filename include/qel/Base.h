/*
 * Turns the text of an identifier into a GUID at compile time and ties it to an interface.
 * QEL_INTERFACE stands before the definition of the interface: it declares the name, defines the
 * IID constant and makes __uuidof work, by an attribute or by a declaration according to the
 * compiler.
 */
#pragma once

// How identifiers and interfaces are declared.

#include <objbase.h>
#include <ocidl.h>
#include <oleauto.h>

#include <cstddef>
#include <cstdint>

/// The identifier written as "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", in upper case.
constexpr GUID QelGuid(const char (&text)[37])
{
    // Reads digits from the left, so "1F" gives 1 * 16 + 15 = 31. A character above '9' is taken
    // as an upper-case letter; the digits are not checked.
    const auto hex = [&text](int first, int digits) {
        unsigned long value = 0;
        for (int i = first; i < first + digits; ++i)
            value =
                value * 16 + static_cast<unsigned long>(text[i] <= '9' ? text[i] - '0' : text[i] - 'A' + 10);
        return value;
    };
    const auto word = [&hex](int first) { return static_cast<unsigned short>(hex(first, 4)); };
    const auto byte = [&hex](int first) { return static_cast<unsigned char>(hex(first, 2)); };
    // The offsets step over the dashes at 8, 13, 18 and 23. The parameter type admits only 36
    // characters and the terminator.
    return {hex(0, 8),
            word(9),
            word(14),
            {byte(19), byte(21), byte(24), byte(26), byte(28), byte(30), byte(32), byte(34)}};
}

/// Declares an interface with its identifier, as `IID_<name>` and for `__uuidof`.
#ifdef _MSC_VER
#define QEL_INTERFACE(name, text)                                                                            \
    struct __declspec(uuid(text)) name;                                                                      \
    inline constexpr IID IID_##name = QelGuid(text);
#else
// The interface is declared first because __CRT_UUID_DECL needs its name. Use the macro at global
// scope.
#define QEL_INTERFACE(name, text)                                                                            \
    struct name;                                                                                             \
    inline constexpr IID IID_##name = QelGuid(text);                                                         \
    __CRT_UUID_DECL(name, IID_##name.Data1, IID_##name.Data2, IID_##name.Data3, IID_##name.Data4[0],         \
                    IID_##name.Data4[1], IID_##name.Data4[2], IID_##name.Data4[3], IID_##name.Data4[4],      \
                    IID_##name.Data4[5], IID_##name.Data4[6], IID_##name.Data4[7])
#endif
