#include "content/text/rtf/RtfKeywords.h"

#include <qel/Text.h>

#include <algorithm>
#include <array>

namespace qel {

namespace {

using enum RtfAction;

constexpr RtfKeyword Opens(std::string_view name, RtfDestination destination)
{
    return {name, Destination, static_cast<int>(destination)};
}

constexpr RtfKeyword Skips(std::string_view name)
{
    return Opens(name, RtfDestination::Skipped);
}

template <class Value>
constexpr RtfKeyword Sets(std::string_view name, RtfAction property, Value value)
{
    return {name, property, static_cast<int>(value), true};
}

constexpr RtfKeyword Page(std::string_view name)
{
    return {name, PageProperty};
}

// The code pages of the character sets that RTF names.
constexpr int kMacRoman = 10000;
constexpr int kPc = 437;
constexpr int kPcMultilingual = 850;

constexpr auto kKeywords = [] {
    // clang-format off
    auto keywords = std::to_array<RtfKeyword>({
        {"par", Character, '\n'}, {"\n", Character, '\n'}, {"\r", Character, '\n'}, {"tab", Character, '\t'},
        {"ldblquote", Character, '"'}, {"rdblquote", Character, '"'},
        {"{", Character, '{'}, {"}", Character, '}'}, {"\\", Character, '\\'},
        // A line break ends a line as a paragraph does, and the text has no other way to say it.
        {"line", Character, '\n'},
        {"lquote", Symbol, u'\u2018'}, {"rquote", Symbol, u'\u2019'}, {"endash", Symbol, u'\u2013'},
        {"emdash", Symbol, u'\u2014'}, {"bullet", Symbol, u'\u2022'}, {"enspace", Symbol, u'\u2002'},
        {"emspace", Symbol, u'\u2003'}, {"qmspace", Symbol, u'\u2005'}, {"~", Symbol, u'\u00A0'},
        {"_", Symbol, u'\u2011'}, {"zwj", Symbol, u'\u200D'}, {"zwnj", Symbol, u'\u200C'},
        {"ltrmark", Symbol, u'\u200E'}, {"rtlmark", Symbol, u'\u200F'},

        {"bin", Binary}, {"'", Hex}, {"*", SkipIfUnknown},

        Opens("fonttbl", RtfDestination::FontTable), Opens("colortbl", RtfDestination::ColorTable),
        Opens("upr", RtfDestination::Alternatives), Opens("ud", RtfDestination::UnicodeAlternative),
        Opens("qellabelstart", RtfDestination::LabelStart), Opens("qellabelend", RtfDestination::LabelEnd),
        Skips("author"), Skips("buptim"), Skips("comment"), Skips("creatim"), Skips("doccomm"), Skips("fldinst"),
        Skips("footer"), Skips("footerf"), Skips("footerl"), Skips("footerr"), Skips("footnote"),
        Skips("ftncn"), Skips("ftnsep"), Skips("ftnsepc"), Skips("header"), Skips("headerf"),
        Skips("headerl"), Skips("headerr"), Skips("info"), Skips("keywords"), Skips("operator"),
        Skips("pict"), Skips("printim"), Skips("private1"), Skips("revtim"), Skips("rxe"),
        Skips("stylesheet"), Skips("subject"), Skips("tc"), Skips("title"), Skips("txe"), Skips("xe"),

        // The document's character set, where a font's charset names none: ANSI is the system's, unless the
        // code page follows.
        {"ansicpg", DocumentCodePage}, Sets("mac", DocumentCodePage, kMacRoman), Sets("pc", DocumentCodePage, kPc),
        Sets("pca", DocumentCodePage, kPcMultilingual), {"uc", FallbackCount}, {"deff", DefaultFont},
        {"qelvalign", VerticalAlignment}, {"qelwrap", Wrap},

        Sets("fnil", FontFamily, FF_DONTCARE), Sets("froman", FontFamily, FF_ROMAN),
        Sets("fswiss", FontFamily, FF_SWISS), Sets("fmodern", FontFamily, FF_MODERN),
        Sets("fscript", FontFamily, FF_SCRIPT), Sets("fdecor", FontFamily, FF_DECORATIVE),
        {"cpg", FontCodePage}, {"fcharset", FontCharset}, {"fprq", FontPitch},
        {"red", Red}, {"green", Green}, {"blue", Blue},

        {"f", Font}, {"cf", Color}, {"fs", Size, kDefaultRtfSize}, {"b", Bold, 1}, {"i", Italic, 1},
        {"u", Underline, 1}, {"ul", Underline, 1}, {"uld", Underline, 1}, {"uldash", Underline, 1},
        {"uldashd", Underline, 1}, {"uldashdd", Underline, 1}, {"uldb", Underline, 1}, {"ulth", Underline, 1},
        {"ulw", Underline, 1}, {"ulwave", Underline, 1}, Sets("ulnone", Underline, 0),
        {"strike", Strikeout, 1}, {"striked", Strikeout, 1}, {"qelbreak", BreakMode},

        Sets("ql", Alignment, QelTextAlignment::Left), Sets("qc", Alignment, QelTextAlignment::Centre),
        Sets("qr", Alignment, QelTextAlignment::Right), {"qelalign", Alignment}, {"qj", OtherParagraphProperty},
        {"li", OtherParagraphProperty}, {"ri", OtherParagraphProperty}, {"fi", OtherParagraphProperty},

        Page("cols"), Page("sbknone"), Page("sbkcol"), Page("sbkeven"), Page("sbkodd"), Page("sbkpage"),
        Page("pgnx"), Page("pgny"), Page("pgndec"), Page("pgnucrm"), Page("pgnlcrm"), Page("pgnucltr"),
        Page("pgnlcltr"), Page("paperw"), Page("paperh"), Page("margl"), Page("margr"), Page("margt"),
        Page("margb"), Page("pgnstart"), Page("facingp"), Page("landscape"),
    });
    // clang-format on
    std::ranges::sort(keywords, {}, &RtfKeyword::name);
    return keywords;
}();

} // namespace

const RtfKeyword* FindRtfKeyword(std::string_view name)
{
    const auto found = std::ranges::lower_bound(kKeywords, name, {}, &RtfKeyword::name);
    return found != kKeywords.end() && found->name == name ? &*found : nullptr;
}

} // namespace qel
