#pragma once

#include <string_view>

namespace qel {

/// What becomes of the text in a group.
enum class RtfDestination
{
    Text,
    Skipped,
    FontTable,
    ColorTable,
    Alternatives, ///< \upr: the same content first in ANSI, then in Unicode
    UnicodeAlternative,
    LabelStart,
    LabelEnd,
};

enum class RtfAction
{
    Character,
    /// A character that is the same in every code page, given as its UTF-16 unit.
    Symbol,
    Destination,

    Binary,
    Hex,
    SkipIfUnknown,

    DocumentCodePage,
    FallbackCount,
    DefaultFont,
    VerticalAlignment,
    Wrap,

    FontFamily,
    FontCodePage,
    FontCharset,
    FontPitch,
    Red,
    Green,
    Blue,

    Font,
    Color,
    Size,
    Bold,
    Italic,
    Underline,
    Strikeout,
    BreakMode,

    Alignment,
    /// A paragraph property that the document has no room for.
    OtherParagraphProperty,
    /// A section or page property. It counts as known, so that \* does not skip its group.
    PageProperty,
};

struct RtfKeyword
{
    std::string_view name;
    RtfAction action;
    int value = 0;      ///< the character, the destination, or the value of a property without a parameter
    bool fixed = false; ///< whether the value holds even against a parameter
};

/// The size, in hundredths of a text unit, of text that names none.
inline constexpr int kDefaultRtfSize = 24;

/// Null for a keyword that the reader does not know.
const RtfKeyword* FindRtfKeyword(std::string_view name);

} // namespace qel
