#include "TextHost.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace test;

namespace {

using TextRecord = HostTest;
using Word = std::uint16_t;

constexpr GUID kIdentity = QelGuid("00112233-4455-6677-8899-AABBCCDDEEFF");

Bytes Ascii(std::string_view text)
{
    return {text.begin(), text.end()};
}

const Bytes kEmptyRtf =
    Ascii("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc0\n"
          "{\\fonttbl{\\f0\\fswiss\\fprq2\\cpg1252 ARIAL;}}\n"
          "{\\colortbl;\\red0\\green0\\blue0;}\n"
          "\\qelvalign1\\qelwrap0\\qc\\f0\\fs100\\b0\\i0\\ul0\\strike0\\cf1\\qelbreak0 \n}");

/// No tags, and the default size and position.
const Record kPlacement = Record().Put(0L, Word{0x100}, 2L, Word{}, 1.0, Word{}, 1.0, Word{}, 0.0,
                                       Word{0x100}, 2L, Word{}, 0.5, Word{}, 0.5);

Record Mapping(long units, double value)
{
    return Record().Put(Word{0x100}, units, Word{}, value);
}

/// A record of the text image whose fields stand between the placement and the text.
Bytes TextImageRecord(Word schema, const Record& fields, const Bytes& rtf = kEmptyRtf)
{
    return Record().Put(schema, schema >= 0x200 ? Record().Put(kIdentity) : Record(), 0L, kPlacement, fields,
                        rtf);
}

} // namespace

TEST_F(TextRecord, NewImagesWriteTheirDefaults)
{
    const Bytes records[] = {
        TextImageRecord(0x500, Record().Put(Word{1}, Mapping(2, 1), 0.0)),
        Record().Put(Word{0x100}, kIdentity, kPlacement, 0.3, Mapping(2, 0.25), 1.0, kEmptyRtf)};
    for (const int i : {0, 1}) {
        const TextHost host(kTextClasses[i]);
        Must(host.image->PutObjectID(&kIdentity));
        EXPECT_EQ(host.Save(), records[i]);
        ULARGE_INTEGER size = {};
        EXPECT_EQ(host.persist->GetSizeMax(&size), E_NOTIMPL);
        EXPECT_EQ(size.QuadPart, records[i].size());
    }
}

TEST_F(TextRecord, OlderRecordsLoadWithDefaultsForWhatTheyLack)
{
    const std::pair<Bytes, Record> cases[] = {
        {TextImageRecord(0x400, Record().Put(Word{7}, Mapping(3, 2))),
         Record().Put(Word{7}, Mapping(3, 2), 0.0)},
        {TextImageRecord(0x300, Record().Put(Word{0}, 4L, 9.0)), Record().Put(Word{0}, Mapping(4, 9), 0.0)},
        {TextImageRecord(0x200, {}), Record().Put(Word{1}, Mapping(2, 1), 0.0)},
        {TextImageRecord(0x100, {}), Record().Put(Word{1}, Mapping(2, 1), 0.0)},
    };
    const TextHost host(CLSID_QelTextImage);
    for (const auto& [record, fields] : cases) {
        Must(host.layout->SetShrinkStep(0.5));
        EXPECT_OK(host.Load(record));
        EXPECT_EQ(host.Save(), TextImageRecord(0x500, fields));
    }
    EXPECT_EQ(host.Load(TextImageRecord(0x600, {})), E_UNEXPECTED);
}

TEST_F(TextRecord, LoadedImageDrawsAndSavesAlike)
{
    const TextHost lines(CLSID_QelTextImage, L"one two three\rfour"), arc(CLSID_QelTextPathImage, L"arched");
    Must(As<IQelTextImage>(lines.image)->SetWrapMode(QelTextWrap::AtBreakChars));
    Must(As<IQelTextImage>(lines.image)->SetVerticalAlignment(QelVerticalAlignment::Top));
    Must(As<IQelTextPathImage>(arc.image)->SetSpacing(0.5));
    Must(As<IQelTextPathImage>(arc.image)->SetAlignment(QelTextAlignment::Right));
    for (const TextHost* host : {&lines, &arc}) {
        host->SetPixelSize(45);
        const TextHost loaded(kTextClasses[host == &arc]);
        ASSERT_OK(loaded.Load(host->Save()));
        EXPECT_EQ(loaded.persist->IsDirty(), S_FALSE);
        EXPECT_EQ(loaded.Ink(), host->Ink());
        EXPECT_EQ(loaded.Save(), host->Save());
    }
}

TEST_F(TextRecord, FailedLoadKeepsTheText)
{
    for (const CLSID& classId : kTextClasses) {
        Bytes cut = TextHost(classId, L"new").Save();
        cut.pop_back();
        const TextHost host(classId, L"old");
        EXPECT_EQ(host.Load(cut), E_UNEXPECTED);
        EXPECT_EQ(host.Text(), L"old");
    }
}

TEST_F(TextRecord, UnknownUnitsFailOnlyWhenTheyAreUsed)
{
    const TextHost host(CLSID_QelTextImage);
    ASSERT_OK(host.Load(TextImageRecord(0x500, Record().Put(Word{0}, Mapping(9, 1), 0.0))));
    EXPECT_EQ(host.Draw(Canvas(1, 1)), E_FAIL);
    Must(host.layout->SetAutoSize(VARIANT_TRUE));
    EXPECT_OK(host.Draw(Canvas(1, 1)));
}

namespace {

/// A text image that holds the RTF of another program.
TextHost Holding(std::string_view rtf)
{
    TextHost host(CLSID_QelTextImage);
    Must(host.Load(TextImageRecord(0x500, Record().Put(Word{1}, Mapping(2, 1), 0.0), Ascii(rtf))));
    return host;
}

QELCHARFORMAT FormatAt(const TextHost& host, long position)
{
    QELCHARFORMAT format{.mask = QelCharMask::All};
    Must(host.content->GetCharFormat(position, 1, &format));
    return format;
}

} // namespace

TEST_F(TextRecord, AFontsCharsetDecidesHowItsTextReads)
{
    const std::pair<const char*, const wchar_t*> cases[] = {
        // As a word processor of another system writes a Latin text on a Chinese one.
        {R"({\rtf1\ansi\ansicpg950\cocoartf1038{\fonttbl\f0\fswiss\fcharset0 Helvetica;}\f0\fs24 Copyright \'a9 2004})",
         L"Copyright \u00A9 2004"},
        // ANSI is the system's own code page, 1252 here; the document's serves where no charset says one.
        {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 A;}{\f1 B;}{\f2\fcharset204 C;}{\f3\fcharset99 D;}})"
         R"(\f0\'c0\f1\'c0\f2\'c0\f3\'c0})",
         L"\u00C0\u0410\u0410\u0410"},
        {R"({\rtf1\ansi\ansicpg1251 \'c0})", L"\u0410"},
    };
    for (const auto& [rtf, text] : cases)
        EXPECT_EQ(Holding(rtf).Text(), text) << rtf;
}

TEST_F(TextRecord, ReadsTheRtfOfAnotherWordProcessor)
{
    // Written by a word processor of another system, and shipped with the sources of the JPEG library.
    std::ifstream file(QEL_LIBRARY_SOURCES "/libjpeg-turbo/release/License.rtf", std::ios::binary);
    ASSERT_TRUE(file) << QEL_LIBRARY_SOURCES;
    const std::string rtf{std::istreambuf_iterator<char>(file), {}};
    const TextHost host = Holding(rtf);

    const std::wstring text = host.Text();
    EXPECT_TRUE(text.starts_with(L"Redistribution and use in source and binary forms")) << text.substr(0, 80);
    // Its bullets are bytes of the ANSI charset, under list groups that the reader does not know.
    EXPECT_EQ(std::ranges::count(text, L'\u2022'), 3);
    EXPECT_NE(text.find(L"conditions are met:\r\r\u2022Redistributions of source code"), text.npos);
    const QELCHARFORMAT format = FormatAt(host, 0);
    EXPECT_EQ(format.size, 0.24);
    EXPECT_STREQ(format.face, L"Helvetica");
    EXPECT_NE(host.Ink(), RECT{});
}

TEST_F(TextRecord, WhatFollowsTheDocumentsGroupIsNoPartOfIt)
{
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 a b-c\\par\r\n}\r\n-99999999", L"a b-c\r"},
        {"{\\rtf1 a}}{\\b", L"a"},
        // Text that opens with no group of its own is read to the end.
        {"a{\\b b}c", L"abc"},
    };
    for (const auto& [rtf, text] : cases)
        EXPECT_EQ(Holding(rtf).Text(), text) << rtf;
}

TEST_F(TextRecord, PlainRtfDrawsAtTwelvePointsInTheDefaultFace)
{
    const TextHost plain = Holding("{\\rtf1 Hello}");
    const QELCHARFORMAT format = FormatAt(plain, 0);
    EXPECT_EQ(format.size, 0.24);
    EXPECT_STREQ(format.face, L"ARIAL");
    EXPECT_NE(plain.Ink(), RECT{});

    for (const char* huge : {"{\\rtf1\\fs99999999999 a}", "{\\rtf1\\fs-2000000000 a}"})
        EXPECT_GT(FormatAt(Holding(huge), 0).size, 0) << huge;
}

TEST_F(TextRecord, WhatTheRtfCannotSayPlainlyStillReadsBack)
{
    const TextHost host(CLSID_QelTextImage, L"\u00E9\rtiny");
    const QELPARAFORMAT justified{.mask = QelParaMask::Alignment, .alignment = QelTextAlignment(3)};
    const QELCHARFORMAT tiny{.mask = QelCharMask::Size, .size = 0.001};
    const QELCHARFORMAT noCodePage{.mask = QelCharMask::CodePage, .codePage = 0};
    Must(host.content->SetCharFormat(0, 1, &noCodePage));
    Must(As<IQelTextParagraph>(host.image)->SetParagraphFormat(2, 1, &justified));
    Must(host.content->SetCharFormat(2, 4, &tiny));

    const Bytes record = host.Save();
    const std::string rtf(record.begin(), record.end());
    // An unusable code page is written as the system's own, with the ANSI charset, and the text in it.
    EXPECT_EQ(rtf.find("\\cpg0"), rtf.npos) << rtf;
    EXPECT_EQ(rtf.find("\\fcharset"), rtf.npos) << rtf;
    EXPECT_NE(rtf.find("\\qelbreak0 \xE9"), rtf.npos) << rtf;

    const TextHost loaded(CLSID_QelTextImage);
    ASSERT_OK(loaded.Load(record));
    EXPECT_EQ(loaded.Text(), L"\u00E9\rtiny");
    QELPARAFORMAT paragraph{.mask = QelParaMask::Alignment};
    ASSERT_OK(As<IQelTextParagraph>(loaded.image)->GetParagraphFormat(2, 1, &paragraph));
    EXPECT_EQ(paragraph.alignment, QelTextAlignment(3));
    EXPECT_EQ(FormatAt(loaded, 2).size, 0.01);
}

namespace {

/// The paragraphs of a text, each without its white space, where the two readers part ways, and with the
/// curved double quotes plain, as the library reads those of their control words.
std::vector<std::wstring> Paragraphs(std::wstring_view text, wchar_t mark)
{
    std::vector<std::wstring> paragraphs(1);
    for (const wchar_t unit : text) {
        if (unit == mark)
            paragraphs.emplace_back();
        else if (unit == L'\u201C' || unit == L'\u201D')
            paragraphs.back() += L'"';
        else if (!std::iswspace(unit) && unit != L'\u00A0')
            paragraphs.back() += unit;
    }
    return paragraphs;
}

/// Where the paragraphs of two texts part: for each paragraph, a few units of each from where they part.
std::vector<std::wstring> Partings(const std::vector<std::wstring>& ours,
                                   const std::vector<std::wstring>& theirs)
{
    constexpr std::size_t kShown = 40;
    std::vector<std::wstring> partings;
    for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
        const std::size_t unit = std::ranges::mismatch(ours[i], theirs[i]).in1 - ours[i].begin();
        if (unit == ours[i].size() && unit == theirs[i].size())
            continue;
        const std::size_t from = unit - std::min(unit, kShown / 2);
        partings.push_back(ours[i].substr(from, kShown) + L" | " + theirs[i].substr(from, kShown));
    }
    return partings;
}

/// Where unrtf reads amiss, as what each reader reads from where they part. The forms of other faults of the
/// tool are changed before it reads them: see tests/support/rtf_readings.py.
struct ToolsFault
{
    std::string_view file;
    std::vector<std::wstring> partings;
};

const ToolsFault kToolsFaults[] = {
    // It drops the non-breaking hyphen.
    {"RTF-Writer-la_dame", {L"\u2011TranslationSeanM.Burke,2001 | TranslationSeanM.Burke,2001"}},
    {"AbiWord-release-rtftest", {L"Nonbreakinghyphen\u2011 | Nonbreakinghyphen"}},
};

std::wstring FromUtf8(const Bytes& bytes)
{
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                    text.data(), text.size()));
    return text;
}

} // namespace

TEST_F(TextRecord, ReadsOtherProgramsRtfAsAnotherReaderDoes)
{
    // See tests/support/rtf_readings.py.
    const std::string folder = FixtureFolder("rtf-readings");
    const Bytes index = ReadFileBytes(folder + "index.txt");
    if (index.empty())
        GTEST_SKIP() << "set-up fetched no RTF of other programs: see scripts/lib/samples.sh";
    std::istringstream names(std::string(index.begin(), index.end()));
    for (std::string name; std::getline(names, name);) {
        SCOPED_TRACE(name);
        const Bytes rtf = ReadFileBytes(folder + name + ".rtf");
        const TextHost host = Holding({reinterpret_cast<const char*>(rtf.data()), rtf.size()});
        const std::vector<std::wstring> ours = Paragraphs(host.Text(), L'\r');
        const std::vector<std::wstring> theirs =
            Paragraphs(FromUtf8(ReadFileBytes(folder + name + ".txt")), L'\n');
        EXPECT_EQ(ours.size(), theirs.size());
        const auto known = std::ranges::find(kToolsFaults, name, &ToolsFault::file);
        EXPECT_EQ(Partings(ours, theirs),
                  known == std::end(kToolsFaults) ? std::vector<std::wstring>{} : known->partings);
        EXPECT_OK(host.Draw(Canvas(TextHost::kSide, TextHost::kSide)));
    }
}
