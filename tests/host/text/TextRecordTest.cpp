#include "TextHost.h"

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
