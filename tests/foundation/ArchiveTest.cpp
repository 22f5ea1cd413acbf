/*
 * Checks the archives, and the records written through them, against bytes spelled out in hex.
 * Written collects what a callback writes, and Reading puts a stream archive over given bytes;
 * many cases use both, so that a record has to survive the way out and back. FailureOf turns an
 * exception into a value, which lets a test compare the result code and the start of the
 * description. Numbers in the records lie low byte first.
 */
#include "Failure.h"
#include "foundation/ArchiveDummy.h"
#include "foundation/ArchiveFile.h"
#include "foundation/ArchiveMemory.h"
#include "foundation/ArchiveStream.h"
#include "foundation/ItemKey.h"
#include "foundation/Tag.h"
#include "support/Streams.h"

namespace qel {
namespace {

using test::Failure;
using test::FailureOf;
using test::Hex;

template <class Write>
Bytes Written(Write&& write)
{
    CQelArchiveMemory archive;
    write(archive);
    return archive.Data();
}

CQelArchiveStream Reading(std::string_view hex)
{
    return CQelArchiveStream(test::MemoryStream(Hex(hex)).Get());
}

// Sets the type by hand and puts the bits into the widest integer member, whose low bytes the
// narrower members share: Typed(VT_I2, 0xFFFE) holds -2. With the bits left at 0, a VT_BSTR or
// VT_UNKNOWN holds a null pointer.
Variant Typed(VARTYPE type, LONGLONG bits = 0)
{
    Variant value;
    value.vt = type;
    value.llVal = bits;
    return value;
}

TEST(Archive, MemoryKeepsWhatWasWrittenAndRefusesToLeaveAGap)
{
    CQelArchiveMemory archive;
    Bytes block(6000, 7);
    EXPECT_EQ(FailureOf([&] { archive.Read(block.data(), 1); }), Failure{E_HANDLE});

    archive.Write(block.data(), 5000);
    archive.Seek(0, SeekOrigin::Start);
    // Asking for more than is there is no failure in itself; the returned count tells how much
    // came.
    EXPECT_EQ(archive.Read(block.data(), 6000), 5000u);

    // Going past the end is allowed, and only the write at 5010 is refused, since it would leave
    // ten bytes undefined. The data must come through unchanged.
    archive.Seek(10, SeekOrigin::End);
    EXPECT_EQ(FailureOf([&] { archive << true; }), Failure{E_INVALIDARG});
    EXPECT_EQ(archive.Data(), Bytes(5000, 7));
}

TEST(Archive, TheCountingArchiveMeasuresTheFurthestPosition)
{
    CQelArchiveDummy archive;
    archive << 1 << short(2);
    // Six bytes are written so far. The bool at 2 ends at 3, so the position falls behind while
    // the size stays 6, and the clone takes over that position.
    archive.Seek(2, SeekOrigin::Start);
    archive << true;
    EXPECT_EQ(archive.Size(), 6u);
    EXPECT_EQ(archive.Clone()->Seek(0, SeekOrigin::Current), 3);
    EXPECT_EQ(archive.Seek(0, SeekOrigin::End), 6);
}

TEST(Archive, AFileIsReadBackAndAnUnopenedOneIsRefused)
{
    const test::TempFolder folder;
    const FileHandle file(CreateFileA(folder.Path("a").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, 0, nullptr));
    CQelArchiveFile archive(file);
    archive << 1.5 << 42;
    // The double takes 8 bytes and the integer 4, so four bytes before the end is position 8.
    EXPECT_EQ(archive.Seek(-4, SeekOrigin::End), 8);
    EXPECT_EQ(archive.ReadLong(), 42);
    EXPECT_EQ(FailureOf([&] { archive.ReadByte(); }), test::kEndOfFile);

    CQelArchiveFile unopened(INVALID_HANDLE_VALUE);
    EXPECT_EQ(FailureOf([&] { unopened << 1; }), Failure{E_HANDLE});
}

TEST(Archive, AShortWriteIsAFailure)
{
    // A stream of which only Write is ever called: its table is that of IStream as far as Write.
    struct Stingy : test::HostObject<ISequentialStream>
    {
        STDMETHODIMP Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
        STDMETHODIMP Write(const void*, ULONG count, ULONG* written) override
        {
            *written = count - 1;
            // Success is reported with one byte missing, so the archive notices only if it
            // compares the count.
            return S_OK;
        }
    } stingy;
    CQelArchiveStream archive(reinterpret_cast<IStream*>(&stingy));
    EXPECT_EQ(FailureOf([&] { archive << 1; }), Failure{STG_E_MEDIUMFULL});
}

TEST(Records, StringsTakeTheShortestLength)
{
    // Lengths up to 254 fit one byte. FF announces a 16-bit length, which ends at 65533 because
    // FFFE marks wide text and FFFF announces a 32-bit length. So 65534 already needs the long
    // form, and 70000, which is 0x11170, is written as 70110100.
    const std::pair<std::size_t, const char*> cases[] = {{0, "00"},
                                                         {254, "FE"},
                                                         {255, "FF FF00"},
                                                         {65533, "FF FDFF"},
                                                         {65534, "FF FFFF FEFF0000"},
                                                         {70000, "FF FFFF 70110100"}};
    for (const auto& [length, prefix] : cases) {
        const std::string text(length, 'x');
        const Bytes record = Written([&](CQelArchive& out) { out << std::string_view(text); });
        EXPECT_EQ(Bytes(record.begin(), record.end() - length), Hex(prefix));
        CQelArchiveStream in(test::MemoryStream(record).Get());
        EXPECT_EQ(ReadString(in), text);
    }
    // The length of wide text counts characters, not bytes: 3 for the six bytes that follow.
    EXPECT_EQ(Written([](CQelArchive& out) { WriteWideString(out, L"abc"); }),
              Hex("FF FEFF 03 6100 6200 6300"));
}

TEST(Records, StringsAreReadInEveryForm)
{
    // Wide text is also recognised by a 32-bit length of FFFFFFFF. The last record holds four
    // characters, but the text ends at the null after the second.
    for (const char* record :
         {"02 41 42", "FF FEFF 02 4100 4200", "FF FFFF FFFFFFFF 02 4100 4200", "04 41 42 00 43"}) {
        auto in = Reading(record);
        EXPECT_EQ(ReadString(in), "AB") << record;
    }
}

TEST(Records, AFalseLengthEndsAtTheEndOfTheData)
{
    // The lengths claim far more than follows, up to 0x80000000 wide characters, whose size in
    // bytes no longer fits 32 bits. Reading must run into the end of the data and not fail on the
    // memory for the claimed size.
    for (const char* record :
         {"05 41 42", "FF FFFF F0FFFFFF 41 42", "FF FEFF FF FFFF 00000080 4100", "FF FEFF FF FEFF 4100"}) {
        auto in = Reading(record);
        EXPECT_EQ(FailureOf([&] { ReadString(in); }), test::kEndOfFile) << record;
    }
    auto in = Reading("0800 F0FFFFFF 6100");
    EXPECT_EQ(FailureOf([&] { ReadVariant(in); }), test::kEndOfFile);
}

TEST(Records, Variants)
{
    const struct
    {
        Variant value;
        const char* record;
        // Differs from the first record where only the type is written, as for VT_UNKNOWN and
        // VT_UI4: such a value is read back as empty and then written as 0000.
        const char* rewritten = record;
    } cases[] = {
        {Typed(VT_NULL), "0100"},
        {Typed(VT_I2, 0xFFFE), "0200 FEFF"},
        {Typed(VT_I4, 7), "0300 07000000"},
        {Typed(VT_CY, 0x0000000200000001), "0600 01000000 02000000"},
        {Variant(MakeBstr(L"ab")), "0800 04000000 6100 6200"},
        {Typed(VT_BSTR), "0800 00000000"},
        {Typed(VT_UI1, 200), "1100 C8"},
        {Typed(VT_UNKNOWN), "0D00", "0000"},
        {Typed(VT_UI4, 9), "1300", "0000"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(Written([&](CQelArchive& out) { WriteVariant(out, each.value); }), Hex(each.record));
        auto in = Reading(each.record);
        EXPECT_EQ(Written([&](CQelArchive& out) { WriteVariant(out, ReadVariant(in)); }),
                  Hex(each.rewritten));
    }
}

TEST(Records, APositionIsCheckedByTheHighByteOfItsSchema)
{
    // The unit comes first, then two doubles, each with a schema of its own in front.
    const std::string fields = "03000000 0000 000000000000F03F 0000 0000000000000040";
    const CQelPosition position{QelUnit::Inches, 1, 2};
    EXPECT_EQ(Written([&](CQelArchive& out) { out << position; }), Hex("0001" + fields));

    // FF01 is the schema 0x01FF, whose high byte is still 1, while 0002 is 0x0200 and too new. The
    // double below is stricter: it refuses 0x0001 although the high byte is 0.
    auto accepted = Reading("FF01" + fields);
    EXPECT_EQ(ReadPosition(accepted), position);
    auto newer = Reading("0002" + fields);
    EXPECT_EQ(FailureOf([&] { ReadPosition(newer); }), test::kBadSchema);
    auto newerDouble = Reading("0100 000000000000F03F");
    EXPECT_EQ(FailureOf([&] { ReadVersionedDouble(newerDouble); }), Failure{E_UNEXPECTED});
}

TEST(Tags, OnlyADifferentValueIsAChange)
{
    CQelTagMap tags;
    // An empty value for an unknown key changes nothing. Further down, the type counts as part of
    // the value, so a 5 as VT_I2 replaces a 5 as VT_I4.
    EXPECT_FALSE(tags.SetTag("k", Variant()));
    EXPECT_TRUE(tags.SetTag("k", Typed(VT_I4, 5)));
    EXPECT_FALSE(tags.SetTag("k", Typed(VT_I4, 5)));
    EXPECT_TRUE(tags.SetTag("k", Typed(VT_I2, 5)));
    // Keys differ by case, so this is a second tag. A VT_I1 is accepted while the key is new, but
    // setting it again fails, when there is an old value to compare with.
    EXPECT_TRUE(tags.SetTag("K", Typed(VT_I1, 1)));
    EXPECT_EQ(FailureOf([&] { tags.SetTag("K", Typed(VT_I1, 2)); }), Failure{E_INVALIDARG});
    EXPECT_EQ(tags.size(), 2u);
}

TEST(Tags, TheBlock)
{
    // One tag: the count, the schema, the key "k" as wide text, then a VT_I2 of 1.
    const char* block = "01000000 0001 FF FEFF 01 6B00 0200 0100";
    CQelTagMap tags;
    auto one = Reading(block);
    one >> tags;
    EXPECT_EQ(Written([&](CQelArchive& out) { out << tags; }), Hex(block));

    auto newer = Reading("01000000 0002");
    EXPECT_EQ(FailureOf([&] { newer >> tags; }), test::kBadSchema);
    // The failed load has emptied the map, so the tag from the first block is gone and only a
    // count of zero is written.
    EXPECT_EQ(Written([&](CQelArchive& out) { out << tags; }), Hex("00000000"));
}

TEST(Tags, ThoseOfAFailedLoadReachAnOwnerThatFailsToo)
{
    struct Owner final : TagOwner
    {
        void LoadTags(CQelTagMap tags) override
        {
            received = tags.size();
            throw CQelMemoryException();
        }
        std::size_t received = 0;
    } owner;
    const auto load = [&](const char* block) {
        return FailureOf([&] {
            CQelPendingTagMap tags(owner);
            auto in = Reading(block);
            in >> tags;
        });
    };

    // The count promises two tags and the data ends after one. The owner still receives that one,
    // and its own exception must not displace the earlier failure.
    EXPECT_EQ(load("02000000 0001 01 6B 0200 0100"), test::kEndOfFile);
    EXPECT_EQ(owner.received, 1u);
    // With nothing wrong in the block, it is the owner's exception that comes out.
    EXPECT_EQ(load("00000000"), Failure{E_OUTOFMEMORY});
}

TEST(ItemKey, TakesItsKindFromTheVariant)
{
    test::HostObject<IUnknown> object;
    Variant name(MakeBstr(L"ab"));
    const auto pointing = [](VARTYPE type, void* target) {
        VARIANT value = {};
        value.vt = type;
        value.byref = target;
        return value;
    };
    VARIANT reference = pointing(VT_BYREF | VT_VARIANT, &name);

    // These are plain VARIANT structures, which hold no references of their own, so the name and
    // the object have to outlive the list. A VT_I2 of -1 keeps its sign, whereas a VT_I1 of -1
    // becomes 255. The third case leads through two references to the text.
    const std::pair<VARIANT, const char*> cases[] = {
        {Typed(VT_I2, -1), "0001 01000000 FFFFFFFF"},
        {Typed(VT_I1, -1), "0001 01000000 FF000000"},
        {pointing(VT_BYREF | VT_VARIANT, &reference), "0001 02000000 02 61 62"},
        {Typed(VT_R8), "0001 00000000"},
        {pointing(VT_UNKNOWN, &object), "0001 00000000"},
    };
    for (const auto& [value, record] : cases) {
        const CQelItemKey key(value);
        EXPECT_EQ(object.references, value.vt == VT_UNKNOWN ? 1u : 0u);
        EXPECT_EQ(Written([&](CQelArchive& out) { key.Write(out); }), Hex(record));
        auto in = Reading(record);
        // An object cannot be restored from a record; its key is written as kind 0 and comes back
        // as the default key.
        EXPECT_EQ(CQelItemKey::Read(in), key.Object() ? CQelItemKey() : key);
    }
    EXPECT_EQ(object.references, 0u);

    auto objectRecord = Reading("0001 03000000");
    EXPECT_EQ(FailureOf([&] { CQelItemKey::Read(objectRecord); }), Failure{E_UNEXPECTED});
}

} // namespace
} // namespace qel
