#pragma once

// 8-bit text is in the ANSI code page throughout the module.

#include <windows.h>

#include <string>
#include <string_view>

namespace qel {

std::wstring ToWide(std::string_view text);

/// Characters that the code page lacks become its default character.
std::string ToAnsi(std::wstring_view text);

/// A host's text, BSTR or not, up to its first NUL. Null is the empty text.
inline std::wstring_view TextOf(const wchar_t* text)
{
    return text ? text : L"";
}

/// The standard library's classes of characters would follow the host's locale.
constexpr bool IsDigit(int character)
{
    return character >= '0' && character <= '9';
}

/// Takes from the text what stands before the first separator, and the run of separators that follows.
std::string_view TakeField(std::string_view& text, char separator);

/// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", in upper case and without braces.
std::string FormatGuidText(REFGUID guid);

} // namespace qel
