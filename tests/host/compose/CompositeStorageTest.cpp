/*
 * Compares the bytes that a composite writes into a structured storage with records built by hand,
 * and loads such records back. The attributes element ends with the counts of items and lookups,
 * and those counts decide how many records are read from the other two elements. Images are
 * written as identities, so saving and loading go through one cache that the fixture keeps for the
 * whole test. Damaged records and a failing cache show what a load reports and what a failed save
 * leaves behind.
 */
#include "Compose.h"

namespace test {
namespace {

constexpr wchar_t kAttributes[] = L"Composite@Attributes";
constexpr wchar_t kItems[] = L"Composite@Items";
constexpr wchar_t kLookups[] = L"Composite@Lookups";
constexpr std::uint64_t kReserved = 0;

// The length is a parameter so that a damaged record can state 47 where a good one states 48.
Bytes FrameBlock(const CQelFrame& frame, std::uint32_t length = 48)
{
    return Joined(Hex("00 01"), length, frame.unit,
                  Versioned({frame.x, frame.y, frame.width, frame.height, frame.rotation}));
}

Bytes ClipHead(std::uint32_t kind, std::uint32_t length = 56)
{
    return Joined(Hex("00 01"), length, kind);
}

const Bytes kNoKey = Hex("00 01 00 00 00 00");

class CompositeStorage : public HostTest
{
protected:
    HRESULT Save(const Image& image)
    {
        return As<IQelPersistStorage>(image)->Save(storage.Get(), cache.Context());
    }
    HRESULT Load(const Image& image)
    {
        return As<IQelPersistStorage>(image)->Load(storage.Get(), cache.Context(), TRUE);
    }

    HoldingCache cache;
    ComPtr<IStorage> storage = MemoryStorage();
    Image page = Create<IQelImage>(CLSID_QelCompositeImage);
    ComPtr<IQelCompositeImage> list = As<IQelCompositeImage>(page);
};

TEST_F(CompositeStorage, ANewCompositeIsItsAttributesAlone)
{
    ASSERT_OK(Save(page));
    const Bytes one = Hex("00 00  00 00 00 00 00 00 F0 3F"), half = Hex("00 00  00 00 00 00 00 00 E0 3F");
    // The twelve zero bytes are the eight reserved ones and a tag count of 0; the last eight are
    // the two counts, of items and of lookups.
    EXPECT_EQ(ReadElement(storage.Get(), kAttributes),
              Joined(Hex("00 02"), IdentityOf(page), Bytes(12), Hex("00 01 02 00 00 00"), one, one, Bytes(10),
                     Hex("00 01 02 00 00 00"), half, half, Bytes(8)));
    // Destroying an element that was never created fails with this code, which proves that an
    // empty list writes no element.
    EXPECT_EQ(storage->DestroyElement(kItems), STG_E_FILENOTFOUND);
    EXPECT_EQ(storage->DestroyElement(kLookups), STG_E_FILENOTFOUND);
}

TEST_F(CompositeStorage, WritesItsRecordsAndReadsThemBack)
{
    const Image child = SolidImage(kRed), object = SolidImage(kBlue);
    const CQelSize size = {QelUnit::Inches, 8, 10, 0.5};
    const CQelFrame frame = {QelUnit::Millimetres, 1, 2, 3, 4, 0.25};
    const CQelClip clip = ClipTo(kWhole), intersection = {.kind = QelClipKind::Intersection, .count = 2};
    Must(page->PutSize(&size));
    Must(page->SetTag(_bstr_t(L"n"), _variant_t(7L)));
    Must(list->AddItem(_variant_t(L"key"), _bstr_t(L"ab"), &frame, &clip, child.Get()));
    Must(list->AddItem(_variant_t(child.Get()), nullptr, &kWhole, &intersection, nullptr));
    Must(list->AddLookup(_variant_t(5L), _bstr_t(L"c"), object.Get()));

    const auto expectRecords = [&] {
        EXPECT_EQ(ReadElement(storage.Get(), kAttributes),
                  Joined(Hex("00 02"), IdentityOf(page), kReserved, 1, Hex("00 01  FF FE FF 01 6E 00  03 00"),
                         7, SizeBlock(3, 8, 10, 0.5), PositionBlock(), 2, 1));
        // Each item opens with the reserved bytes. The first has a string key, written as its
        // length 3 and its letters. The second is keyed by an object and is written like an item
        // without a key, so that key is lost on loading. A missing child is an empty GUID, and the
        // intersection is written as its head alone, with no frames after it.
        EXPECT_EQ(ReadElement(storage.Get(), kItems),
                  Joined(kReserved, Hex("00 01 02 00 00 00 03 6B 65 79  02 61 62"), FrameBlock(frame),
                         ClipHead(1), FrameBlock(kWhole), IdentityOf(child), kReserved, kNoKey, Hex("00"),
                         FrameBlock(kWhole), ClipHead(2), GUID{}));
        EXPECT_EQ(ReadElement(storage.Get(), kLookups),
                  Joined(kReserved, Hex("00 01 01 00 00 00 05 00 00 00  01 63"), IdentityOf(object)));
    };
    ASSERT_OK(Save(page));
    EXPECT_FALSE(IsDirty(page));
    expectRecords();

    const Image loaded = Composite(1, 1);
    // The target already holds an item, so the load has to replace the list and not add to it.
    Place(loaded, object, kWhole);
    Listener listener(loaded);
    ASSERT_OK(Load(loaded));
    EXPECT_EQ(listener.heard, "Changed Changed Changed Changed Loaded ");
    EXPECT_TRUE(IsDirty(loaded));
    // A fresh storage makes sure that the second comparison reads what the loaded image wrote.
    // Since the same records are expected, it must also have taken over the identity of page.
    storage = MemoryStorage();
    ASSERT_OK(Save(loaded));
    expectRecords();
}

TEST_F(CompositeStorage, ReadsTheSchemaWithoutIdentity)
{
    // This schema carries no identity, so the image must keep the one it had before the load.
    const GUID identity = IdentityOf(page);
    WriteElement(storage.Get(), kAttributes,
                 Joined(Hex("FF 01"), kReserved, 0, SizeBlock(1, 40, 30), PositionBlock(1, 7, 7), 0, 0));
    ASSERT_OK(Load(page));
    ASSERT_OK(Save(page));
    // A position in pixels has given way to the centre.
    EXPECT_EQ(ReadElement(storage.Get(), kAttributes),
              Joined(Hex("00 02"), identity, kReserved, 0, SizeBlock(1, 40, 30), PositionBlock(), 0, 0));
}

TEST_F(CompositeStorage, DamageFailsWithoutALoadedNotice)
{
    const auto attributes = [](const char* schema, std::int32_t items, std::int32_t lookups = 0) {
        return Joined(Hex(schema), GUID{}, kReserved, 0, SizeBlock(), PositionBlock(), items, lookups);
    };
    const auto item = [](const Bytes& key, std::uint32_t frameLength, std::uint32_t clipLength) {
        return Joined(kReserved, key, Hex("00"), FrameBlock(kWhole, frameLength), ClipHead(0, clipLength),
                      GUID{});
    };
    // A wrong length is reported as BadSchema, while an unknown schema or key kind gives
    // E_UNEXPECTED without a text. With a count of INT32_MAX and a single record, the load fails
    // when it reaches the end of the data. The last row counts a lookup although no lookups
    // element was written.
    const struct
    {
        Bytes attributes, items;
        HRESULT result;
        const wchar_t* description;
    } cases[] = {
        {attributes("00 03", 0), {}, E_UNEXPECTED, L""},
        {attributes("00 02", 1), item(kNoKey, 47, 56), E_FAIL, L"BadSchema"},
        {attributes("00 02", 1), item(kNoKey, 48, 57), E_FAIL, L"BadSchema"},
        {attributes("00 02", 1), item(Hex("00 01 03 00 00 00"), 48, 56), E_UNEXPECTED, L""},
        {attributes("00 02", INT32_MAX), item(kNoKey, 48, 56), E_FAIL, L"EndOfFile"},
        {attributes("00 02", 0, 1), {}, STG_E_FILENOTFOUND, L""},
    };
    Listener listener(page);
    for (const auto& each : cases) {
        WriteElement(storage.Get(), kAttributes, each.attributes);
        WriteElement(storage.Get(), kItems, each.items);
        EXPECT_EQ(Load(page), each.result) << &each - cases;
        EXPECT_EQ(TakeErrorInfo().description, each.description);
    }
    // Other notices may have been heard before a failure, so only the closing one is ruled out.
    EXPECT_EQ(listener.heard.find("Loaded"), std::string::npos);
}

TEST_F(CompositeStorage, AChildThatCannotBeStoredLeavesTheEarlierRecordWhole)
{
    Place(page, SolidImage(kRed), kWhole);
    ASSERT_OK(Save(page));
    const Bytes attributes = ReadElement(storage.Get(), kAttributes),
                items = ReadElement(storage.Get(), kItems);

    Place(page, SolidImage(kBlue), kWhole);
    cache.storeResult = STG_E_MEDIUMFULL;
    EXPECT_EQ(Save(page), STG_E_MEDIUMFULL);
    EXPECT_TRUE(IsDirty(page));
    // The failure comes from storing a child, and both elements must still hold the bytes of the
    // first save. A save may therefore not give up the old record before its children are stored.
    EXPECT_EQ(ReadElement(storage.Get(), kAttributes), attributes);
    EXPECT_EQ(ReadElement(storage.Get(), kItems), items);
}

} // namespace
} // namespace test
