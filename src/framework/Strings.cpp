#include "framework/Strings.h"

#include <objbase.h>

#include <algorithm>
#include <iterator>

namespace qel {

std::wstring ToWide(std::string_view text)
{
    std::wstring wide(MultiByteToWideChar(CP_ACP, 0, text.data(), text.size(), nullptr, 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), text.size(), wide.data(), wide.size());
    return wide;
}

std::string ToAnsi(std::wstring_view text)
{
    const auto convert = [&](char* buffer, int size) {
        return WideCharToMultiByte(CP_ACP, 0, text.data(), text.size(), buffer, size, nullptr, nullptr);
    };
    std::string ansi(convert(nullptr, 0), '\0');
    convert(ansi.data(), ansi.size());
    return ansi;
}

std::string_view TakeField(std::string_view& text, char separator)
{
    const std::string_view field = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(text.find_first_not_of(separator, field.size()), text.size()));
    return field;
}

std::string FormatGuidText(REFGUID guid)
{
    constexpr int kLength = 36;
    wchar_t braced[kLength + sizeof("{}")];
    StringFromGUID2(guid, braced, std::size(braced));
    return ToAnsi({braced + 1, kLength});
}

} // namespace qel
