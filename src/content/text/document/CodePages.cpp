/*
 * Maps code pages to charsets and back, and converts text between bytes and UTF-16. Both mappings
 * ask the system first and use the tables and locale settings only when it has no answer. Decode
 * and Encode share Convert, which measures, allocates and then fills, and throws if either call
 * fails.
 */
#include "content/text/document/CodePages.h"

#include "framework/FrameworkException.h"

#include <algorithm>

namespace qel {

namespace {

struct Translation
{
    std::uint16_t codePage;
    std::uint8_t charset;
};

// These tables answer where the system has no translation.
constexpr Translation kTranslations[] = {
    {874, THAI_CHARSET},        {932, SHIFTJIS_CHARSET},    {936, GB2312_CHARSET},   {949, HANGUL_CHARSET},
    {950, CHINESEBIG5_CHARSET}, {1250, EASTEUROPE_CHARSET}, {1251, RUSSIAN_CHARSET}, {1252, ANSI_CHARSET},
    {1253, GREEK_CHARSET},      {1254, TURKISH_CHARSET},    {1255, HEBREW_CHARSET},  {1256, ARABIC_CHARSET},
    {1257, BALTIC_CHARSET},     {1258, VIETNAMESE_CHARSET}, {1361, JOHAB_CHARSET},
};
// This list and the Mac one are searched by bisection, so new entries must keep them in ascending
// order.
constexpr std::uint16_t kOemCodePages[] = {437, 708, 709, 710, 720, 737, 775, 850, 851, 852,
                                           855, 857, 860, 861, 862, 863, 864, 865, 866, 869};
constexpr std::uint16_t kMacRoman = 10000;
constexpr std::uint16_t kMacCodePages[] = {kMacRoman, 10001, 10006, 10007, 10029, 10079, 10081};

bool SystemTranslates(std::uintptr_t source, DWORD kind, CHARSETINFO& info)
{
    // For these two kinds of source the system expects the number itself in the pointer argument,
    // not the address of one.
    return TranslateCharsetInfo(reinterpret_cast<DWORD*>(source), &info, kind);
}

std::uint16_t MacCodePage()
{
    // The preset value is the answer if the locale query fails, as its result is not checked.
    DWORD codePage = kMacRoman;
    GetLocaleInfoA(GetThreadLocale(), LOCALE_IDEFAULTMACCODEPAGE | LOCALE_RETURN_NUMBER,
                   reinterpret_cast<char*>(&codePage), sizeof(codePage));
    return codePage;
}

/// Runs one of the system's conversions twice: to learn the length, and to fill the result.
template <class Text, class Conversion>
Text Convert(Conversion conversion)
{
    Text result(conversion(nullptr, 0), '\0');
    // Both system functions return 0 on failure. An empty text would look the same, which is why
    // the callers deal with it before they come here.
    if (result.empty() || conversion(result.data(), result.size()) == 0)
        throw FrameworkOleException(HRESULT_FROM_WIN32(GetLastError()));
    return result;
}

} // namespace

std::uint8_t CharsetFromCodePage(std::uint16_t codePage)
{
    if (CHARSETINFO info; SystemTranslates(codePage, TCI_SRCCODEPAGE, info))
        return info.ciCharset;
    // Many code pages share OEM_CHARSET, so the way back can differ: 850 may give OEM_CHARSET, for
    // which CodePageFromCharset can return another OEM code page.
    if (std::ranges::binary_search(kOemCodePages, codePage))
        return OEM_CHARSET;
    if (std::ranges::binary_search(kMacCodePages, codePage))
        return MAC_CHARSET;
    const auto* found = std::ranges::find(kTranslations, codePage, &Translation::codePage);
    return found == std::end(kTranslations) ? DEFAULT_CHARSET : found->charset;
}

std::uint16_t CodePageFromCharset(std::uint8_t charset)
{
    if (CHARSETINFO info; SystemTranslates(charset, TCI_SRCCHARSET, info))
        return info.ciACP;
    if (charset == OEM_CHARSET)
        return GetOEMCP();
    if (charset == MAC_CHARSET)
        return MacCodePage();
    const auto* found = std::ranges::find(kTranslations, charset, &Translation::charset);
    return found == std::end(kTranslations) ? CP_ACP : found->codePage;
}

std::wstring Decode(std::string_view bytes, unsigned codePage)
{
    if (bytes.empty())
        return {};
    // The length is passed explicitly, so NULs inside the text are converted too and no terminator
    // is added to the count.
    return Convert<std::wstring>([&](wchar_t* buffer, int size) {
        return MultiByteToWideChar(codePage, 0, bytes.data(), bytes.size(), buffer, size);
    });
}

std::string Encode(std::wstring_view text, unsigned codePage, const char* substitute)
{
    if (text.empty())
        return {};
    return Convert<std::string>([&](char* buffer, int size) {
        // With a substitute, best-fit mapping is turned off, or a similar character would be
        // written in its place. Without one, similar characters are allowed and the system's
        // default character stands for the rest.
        return WideCharToMultiByte(codePage, substitute ? WC_NO_BEST_FIT_CHARS : 0, text.data(), text.size(),
                                   buffer, size, substitute, nullptr);
    });
}

} // namespace qel
