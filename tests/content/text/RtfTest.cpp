/*
 * Checks the RTF writer against exact text, the reader against the writer's output, and the reader
 * against RTF that uses other features and against malformed input. A rich document with escapes,
 * a label and an unused slot serves both the writer's test and the round trip. Archives in memory
 * carry the bytes between the two sides. Errors are compared by code, and extreme numbers and
 * lengths must lead to such an error or be passed over.
 */
#include "Documents.h"
#include "content/text/rtf/RtfReader.h"
#include "content/text/rtf/RtfScanner.h"
#include "content/text/rtf/RtfWriter.h"
#include "foundation/ArchiveMemory.h"

using namespace qel;
using namespace test;

namespace {

std::string Written(const CQelTextDocument& document, TextFlow flow = {})
{
    CQelArchiveMemory archive;
    WriteRtf(archive, document, flow);
    return {archive.Data().begin(), archive.Data().end()};
}

RtfContent Read(std::string_view rtf)
{
    CQelArchiveMemory archive;
    archive.Write(rtf.data(), rtf.size());
    // Writing leaves the position at the end, so it must go back before the reader starts.
    archive.Seek(0, SeekOrigin::Start);
    return ReadRtf(archive);
}

std::wstring TextRead(std::string_view rtf)
{
    // Taking the raw pointer ends the string at the null character that closes the text, so
    // expected texts need not contain it.
    return Read(rtf).document.Text().data();
}

/// Has a free slot, escapes of every kind, a label, and a last paragraph without text.
CQelTextDocument RichDocument()
{
    CQelTextDocument document = DocumentOf(L"a{\\}\u00E9\u03A91\rxy\u03A9z\r");
    // Gives "x" slot 1 for a while. Its bold is taken off again below, after slots 2 and 3 are in
    // use, which leaves slot 1 free and a gap in the writer's font numbers.
    document.SetCharFormat({8, 1}, kBold);
    // The character set is left out of the mask so that it follows from code page 1253, which the
    // font table shows as 161.
    document.SetCharFormat({10, 1}, {.mask = QelCharMask::All & ~QelCharMask::Charset,
                                     .size = 0.5,
                                     .effects = QelCharEffect::Italic | QelCharEffect::Strikeout,
                                     .color = RGB(1, 2, 3),
                                     .codePage = 1253,
                                     .pitchAndFamily = FF_ROMAN | FIXED_PITCH,
                                     .breakMode = QelBreakMode::Anywhere,
                                     .face = L"A}B"});
    document.SetCharFormat(
        {13, 1},
        {.mask = QelCharMask::Size | QelCharMask::Color, .size = 0.25, .effects = QelCharEffect::AutoColor});
    document.SetCharFormat({8, 1}, {.mask = QelCharMask::Bold});
    document.SetParagraphFormat({8, 1}, Aligned(QelTextAlignment::Right));
    document.SetParagraphFormat({13, 1}, Aligned(QelTextAlignment::Left));
    // Covers "y" and the omega behind it, so the label crosses a change of format. The brace in
    // its name must be escaped.
    document.SetLabel({9, 2}, L"n{");
    return document;
}

} // namespace

TEST(RtfWriter, WritesEveryPieceOfTheDialect)
{
    const std::string plain = R"(\f0\fs100\b0\i0\ul0\strike0\cf1\qelbreak0 )";
    const std::string expected =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc0\n"
        R"({\fonttbl{\f0\fswiss\fprq2\cpg1252 ARIAL;}{\f2\froman\fcharset161\fprq1\cpg1253 A\}B;})"
        "{\\f3\\fswiss\\fprq2\\cpg1252 ARIAL;}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;;\\red1\\green2\\blue3;\\red0\\green0\\blue0;}\n"
        "\\qelvalign2\\qelwrap3\\qc" +
        plain + "a\\{\\\\\\}\xE9\\u937 1\\par\n\\qr" + plain +
        "x{\\upr{\\*\\qellabelstart n\\{}{\\*\\ud\\uc0{\\*\\qellabelstart \\u110\\u123}}}y"
        "\\f2\\fs50\\b0\\i\\ul0\\strike\\cf3\\qelbreak1 \xD9"
        "{\\upr{\\*\\qellabelend n\\{}{\\*\\ud{\\*\\qellabelend \\u110\\u123}}}" +
        plain + "z\\par\n\\ql\\f3\\fs25\\b0\\i0\\ul0\\strike0\\cf0\\qelbreak0 \n}";
    EXPECT_EQ(Written(RichDocument(), {QelVerticalAlignment::Bottom, QelTextWrap::Both}), expected);
}

TEST(RtfWriter, ReplacesACodePageOfSeveralBytes)
{
    // Code page 936 uses two bytes for such a character. The font is written with 1252 instead,
    // and the character as its Unicode number, 0x4E2D = 20013.
    CQelTextDocument document = DocumentOf(L"\u4E2D");
    document.SetCharFormat(
        {0, 1}, {.mask = QelCharMask::CodePage | QelCharMask::Size, .size = 0.125, .codePage = 936});
    const std::string rtf = Written(document);
    EXPECT_NE(rtf.find(R"({\f0\fswiss\fprq2\cpg1252 ARIAL;})"), rtf.npos) << rtf;
    // The size 0.125 gives 12.5, which is rounded up to 13.
    EXPECT_NE(rtf.find(R"(\fs13\b0\i0\ul0\strike0\cf1\qelbreak0 \u20013 )"), rtf.npos) << rtf;
}

TEST(RtfReader, ReadsBackWhatWasWritten)
{
    CQelTextDocument document = RichDocument();
    // The range runs past the end and is cut there; the name needs a Unicode escape.
    document.SetLabel({12, 99}, L"\u03A9 to the end");
    const RtfContent read = Read(Written(document, {QelVerticalAlignment(-1), QelTextWrap::AtBreakChars}));
    EXPECT_EQ(read.document.Text(), document.Text());
    // Compared by position, since the reader need not give out the same slot numbers as a document
    // with a free slot.
    EXPECT_EQ(Spread(read.document.Formats()), Spread(document.Formats()));
    EXPECT_EQ(Spread(read.document.Paragraphs()), Spread(document.Paragraphs()));
    EXPECT_EQ(Spread(read.document.Labels()), Spread(document.Labels()));
    EXPECT_EQ(read.flow.verticalAlignment, QelVerticalAlignment(-1));
    EXPECT_EQ(read.flow.wrap, QelTextWrap::AtBreakChars);
}

TEST(RtfReader, ReadsTheTextOfOtherPrograms)
{
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"{\\rtf1 a\\unknown5 b\r\nc\\tab\\\nd}", L"abc\rd"},
        {"{\\u233?x\\u233 x\\u-3913?}", L"\u00E9x\u00E9\uF0B7"},
        {"{\\uc0\\u233 x{\\uc2\\u233\\b?y}\\u233z}", L"\u00E9x\u00E9y\u00E9z"},
        {"{\\u937\\'3fa\\'E9}", L"\u03A9a\u00E9"},
        {"{a{\\*\\unknown b}{\\info{\\title c}}{\\pict\\bin2 }{}d\\bin1 }\\bin0 e}", L"ad}e"},
        // Characters of their own control words, of which the curved double quotes alone read plain.
        {"{\\lquote a\\rquote\\emdash b\\endash\\bullet\\~c\\_d\\line e\\ldblquote}",
         L"\u2018a\u2019\u2014b\u2013\u2022\u00A0c\u2011d\re\""},
        {"{\\uc1\\u233\\bullet x}", L"\u00E9x"},
        // A field shows its result, also where its instructions are not marked as a destination to skip.
        {"{a{\\field{\\fldinst HYPERLINK x}{\\fldrslt b}}c}", L"abc"},
        {"{\\*\\b a\\pard b}", L"ab"},
        {"{{\\fonttbl{\\f1\\fcharset161{\\*\\panose 02}G;}{\\f2\\fcharset134 C;}}\\f1\\'d9\\f2\\'d6\\'d0}",
         L"\u03A9\u4E2D"},
        {"{\\ansicpg1251{\\fonttbl\\f0 A;\\f1\\cpg1253 B;\\f2\\fcharset0 C;}\\f0\\'c0\\f1\\'d9\\f2\\'c0}",
         L"\u0410\u03A9\u00C0"},
        // The character sets of the Macintosh and of the IBM PC, in English and in several languages.
        {"{\\rtf0\\mac \\deff3 lanc\\'8e qu\\'d5il}", L"lanc\u00E9 qu\u2019il"},
        {"{\\rtf1\\pc \\'82\\'9f}", L"\u00E9\u0192"},
        {"{\\rtf1\\pca \\'82\\'d5}", L"\u00E9\u0131"},
    };
    for (const auto& [rtf, text] : cases)
        EXPECT_EQ(TextRead(rtf), text) << rtf;
}

TEST(RtfReader, GroupsAndTablesDecideTheFormat)
{
    const CQelTextDocument document =
        Read(R"({\rtf1\deff1{\fonttbl{\f0 A;}{\f1\froman\fprq2{\*\panose 0}B;}}{\colortbl;\red255\blue9;})"
             R"(a\qr\qj\fs0 b{\ulwave\cf1\f0 c}d\cf99\f2000000000 e})")
            .document;
    // \deff1 selects the roman face B for text that names no font. The size 0.24 comes from the
    // RTF default of 24 half points, and \fs0 does not change it.
    const CQelTextCharFormat plain{
        .effects = QelCharEffect::AutoColor, .size = 0.24, .pitchAndFamily = 0x12, .face = {'B'}};
    // The missing green counts as 0, and a wavy underline becomes a plain one. The closing brace
    // brings back the former format for "d".
    const CQelTextCharFormat inner{
        .effects = QelCharEffect::Underline, .size = 0.24, .color = RGB(255, 0, 9), .face = {'A'}};
    // Colour and font numbers without a table entry fall back to black and the default face, not
    // to the format before them.
    const CQelTextCharFormat undefined{.size = 0.24, .face = CQelTextCharFormat::Default().face};
    EXPECT_EQ(Spread(document.Formats()), (std::vector{plain, plain, inner, plain, undefined, undefined}));
    // \qj is passed over, so the \qr before it stays in force.
    EXPECT_EQ(document.Paragraphs()[0], QelTextAlignment::Right);
}

TEST(RtfReader, RefusesMalformedAndHostileText)
{
    std::string labels;
    // Labels that are opened and not ended count as nesting, although each group closes at once.
    for (int i = 0; i < 2000; ++i)
        labels += "{\\qellabelstart n}a";
    // The \bin count is too large for any integer and reaches past the end, so the group is
    // reported as unclosed.
    const std::pair<std::string, RtfError> cases[] = {
        {"{" + labels + "}", RtfError::NestedTooDeeply},
        {"}}", RtfError::UnopenedGroup},
        {"{\\rtf1 abc", RtfError::UnclosedGroup},
        {"{\\'4g}", RtfError::BadHexDigit},
        {"{\\'4\\u65}", RtfError::UnicodeInHex},
        {"{\\", RtfError::EndInControlWord},
        {"{\\fs-", RtfError::EndInControlWord},
        {std::string(1'000'000, '{'), RtfError::NestedTooDeeply},
        {"{\\bin99999999999999999999999 }", RtfError::UnclosedGroup},
    };
    for (const auto& [rtf, error] : cases) {
        try {
            Read(rtf);
            // Reached only when the reader accepted the text.
            ADD_FAILURE() << rtf.substr(0, 40);
        } catch (const RtfException& exception) {
            EXPECT_EQ(exception.Error(), error) << rtf.substr(0, 40);
        }
    }
    // An unknown word of any length, with a number of any length, is skipped as a whole, and the
    // text behind it is read.
    EXPECT_EQ(TextRead("{\\" + std::string(100'000, 'k') + std::string(100'000, '9') + " a}"), L"a");
    // Extreme and negative numbers for fonts and colours do no harm to the text, and a negative
    // \bin takes no bytes.
    EXPECT_EQ(TextRead("{{\\fonttbl{\\f2147483647 A;}{\\f-1 B;}}\\f-5\\cf-1\\bin-3 a}"), L"a");
}
