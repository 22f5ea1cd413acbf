#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

/// DEFAULT_CHARSET for a code page that has no charset.
std::uint8_t CharsetFromCodePage(std::uint16_t codePage);

/// CP_ACP for a charset that has no code page.
std::uint16_t CodePageFromCharset(std::uint8_t charset);

/// Both raise the system's error as the framework's OLE exception. A `substitute` stands for every character
/// that the code page lacks, even where it has a similar one.
std::wstring Decode(std::string_view bytes, unsigned codePage);
std::string Encode(std::wstring_view text, unsigned codePage, const char* substitute = nullptr);

} // namespace qel
