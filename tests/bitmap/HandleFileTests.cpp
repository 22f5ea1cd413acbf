/*
 * Saves, loads and records small pictures and compares bytes, pixels and numeric error codes.
 * `Saved` writes noise into the test's folder and `Loaded` opens it, while `Written` and `Holding`
 * carry records between a handle and a memory archive. `JpegWith` puts extra segments into a real
 * file for the full loading path, whereas `Scan` gives a bare header to `GetFileInfoFast`. Several
 * tests delete or overwrite a picture's source on purpose, because a loaded handle can stay
 * pending on it.
 */
#include "Handles.h"
#include "bitmap/handle/Callbacks.h"
#include "bitmap/handle/info/BitmapInformation.h"
#include "foundation/ArchiveMemory.h"
#include "support/Registry.h"
#include "support/Streams.h"

#include <cmath>

namespace test {
namespace {

using qel::CQelArchiveMemory;
using qel::SeekOrigin;

constexpr int kBmp = 6;
constexpr int kJpeg = 10;
constexpr int kPng = 75;

/// An archive that cannot seek.
struct Pipe : qel::CQelArchive
{
    std::uint32_t Read(void* buffer, std::uint32_t count) override { return memory.Read(buffer, count); }
    void Write(const void* buffer, std::uint32_t count) override { memory.Write(buffer, count); }

    CQelArchiveMemory memory;
};

// The length is big-endian and counts its own two bytes but not the marker, so a payload of 6
// bytes gives 00 08. It has 16 bits, which limits a payload to 65533 bytes.
Bytes Segment(BYTE marker, const Bytes& payload)
{
    const int length = payload.size() + 2;
    return Record().Put(BYTE{0xFF}, marker, HIBYTE(length), LOBYTE(length), payload);
}

// Offsets within `block` count from its own first byte, after the six-byte prefix.
Bytes ExifSegment(const Bytes& block)
{
    return Segment(0xE1, Record().Put(Hex("45 78 69 66 00 00"), block));
}

/// A little-endian block whose first directory has these entries.
Bytes ExifWith(const std::vector<std::array<std::uint32_t, 4>>& entries, const Bytes& rest = {})
{
    Record block;
    block.Put(Hex("49 49 2A 00 08 00 00 00"), WORD(entries.size()));
    for (const auto& [tag, type, count, value] : entries)
        block.Put(WORD(tag), WORD(type), count, value);
    // The four zero bytes say that no directory follows. `rest` therefore begins at 8 + 2 + 12 per
    // entry + 4, which is offset 38 with two entries.
    return ExifSegment(block.Put(0, rest));
}

class HandleFile : public testing::Test
{
protected:
    // The default noise comes out the same each time, so tests compare a loaded file with a fresh
    // `Noise(16, 8)`.
    std::string Saved(const char* name, int format, Handle image = Noise(16, 8))
    {
        image.SaveFile(nullptr, folder.Path(name), format, 0, 2);
        return folder.Path(name);
    }

    /// A real 16 by 8 JPEG file with more segments at its start.
    std::string JpegWith(const Bytes& segments)
    {
        const std::string path = Saved("tagged.jpg", kJpeg);
        Bytes file = ReadFileBytes(path);
        // The first two bytes are the start marker; the new segments go before all that the
        // encoder wrote.
        file.insert(file.begin() + 2, segments.begin(), segments.end());
        WriteFileBytes(path, file);
        return path;
    }

    /// Only the header of a 640 by 480 JPEG file, which the kit would refuse.
    qel::CQelKitFileInfo Scan(const Bytes& segments)
    {
        // In the frame segment 0x01E0 is the height, 480, and 0x0280 the width, 640. Three
        // components of 8 bits make 24 bits per pixel.
        const Bytes file = Record().Put(Hex("FF D8"), segments, Segment(0xC0, Hex("08 01E0 0280 03")));
        WriteFileBytes(folder.Path("header.jpg"), file);
        qel::CQelKitFileInfo info;
        scanned = qel::GetFileInfoFast(folder.Path("header.jpg"), info);
        return info;
    }

    static Handle Loaded(const std::string& path)
    {
        Handle handle;
        handle.LoadFile(nullptr, path);
        return handle;
    }

    static Bytes Written(Handle handle, bool compress, int quality = 0)
    {
        CQelArchiveMemory archive;
        handle.Write(nullptr, archive, compress, quality);
        // The writer must leave the archive at the end of the record, where the next item would
        // go.
        EXPECT_EQ(archive.Seek(0, SeekOrigin::Current), std::ssize(archive.Data()));
        return archive.Data();
    }

    // A record that holds a file: two bytes of head, a little-endian size, then the file from
    // offset 6.
    static Bytes ByValue(const Bytes& file) { return Record().Put(Hex("00 01"), DWORD(file.size()), file); }

    // The reference is good until the next call, which replaces the archive. Writing leaves the
    // position at the end, hence the seek.
    CQelArchiveMemory& Holding(const Bytes& bytes)
    {
        stored.emplace().WriteBlock(bytes);
        stored->Seek(0, SeekOrigin::Start);
        return *stored;
    }

    TempFolder folder;
    std::optional<CQelArchiveMemory> stored;
    kit::Result scanned{};
};

TEST_F(HandleFile, StaysPendingUntilThePixelsAreNeeded)
{
    Handle image = Loaded(Saved("a.png", kPng));
    Handle copy;
    // A crop to the full picture takes over the pending source instead of decoding it.
    copy.CropFrom(image, 0, 0, 16, 8);
    EXPECT_NE(copy.GetDIB().Get(), nullptr);
    // A row has 48 bytes, already a multiple of four, so there is no padding to count.
    EXPECT_EQ(copy.GetMemorySize(), 16u * 8 * 3);
    EXPECT_TRUE(copy.IsSourcePending());

    // Decoding one handle must not decode the other, which still reports the file's own
    // compression below.
    image.DecodeSource();
    EXPECT_FALSE(image.IsSourcePending());
    EXPECT_EQ(PixelsOf(image), PixelsOf(Noise(16, 8)));
    qel::CQelBitmapInformation information;
    copy.GetInformation(information);
    EXPECT_EQ(information.compression, QelCompressionZip);
    EXPECT_EQ(KitError([&] { image.GetInformation(information); }), 0);

    // The copy knows its pixels only through the file, so without it the decoding fails and leaves
    // the handle invalid.
    DeleteFileA(folder.Path("a.png").c_str());
    EXPECT_EQ(KitError([&] { copy.DecodeSource(); }), -10);
    EXPECT_FALSE(copy.IsValid());
}

TEST_F(HandleFile, RefusesWhatHoldsNoSuchPixels)
{
    const std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n";
    WriteFileBytes(folder.Path("a.eps"), Bytes(text.begin(), text.end()));
    Handle image;
    // -9 stands for a source that is there but has no such pixels, -10 for one that cannot be
    // found.
    EXPECT_EQ(KitError([&] { Loaded(folder.Path("a.eps")); }), -9);
    EXPECT_EQ(KitError([&] { Loaded(folder.Path("missing")); }), -10);
    EXPECT_EQ(KitError([&] { image.LoadFileResolution(nullptr, Saved("a.bmp", kBmp), {4, 2}, 0); }), -9);
    EXPECT_EQ(KitError([&] { image.LoadResource(nullptr, "PNG", "MISSING", 0); }), -10);
}

TEST_F(HandleFile, CarriesTheMaskAsTheAlphaChannel)
{
    Handle image = Noise(16, 8), mask = Noise(16, 8, 8, 5);
    for (const int format : {3, 4, kBmp, kPng, kJpeg}) {
        image.SaveFile(nullptr, folder.Path("a"), format, 0, 2, &mask);
        // The mask starts as a picture of one pixel, so the JPEG case proves that loading empties
        // it when the file has no alpha channel.
        Handle loaded, loadedMask = Noise(1, 1);
        loaded.LoadFile(nullptr, folder.Path("a"), 0, &loadedMask);
        EXPECT_EQ(loaded.GetBitsPerPixel(), 24);
        EXPECT_EQ(PixelsOf(loadedMask), format == kJpeg ? Colors() : PixelsOf(mask)) << format;
        // JPEG is lossy, so its colors are not compared.
        EXPECT_TRUE(format == kJpeg || PixelsOf(loaded) == PixelsOf(image)) << format;
    }
}

TEST_F(HandleFile, SavesHeldBytesAsTheyAreAndNeverHarmsAFile)
{
    const std::string path = Saved("a.jpg", kJpeg);
    const Bytes file = ReadFileBytes(path);
    Handle onDisk = Loaded(path), inMemory;
    // This handle has the same file bytes as `onDisk` but no path to them.
    inMemory.ReadDeferred(Holding(ByValue(file)));
    for (Handle* image : {&onDisk, &inMemory}) {
        // The last two names are the source file itself, spelled differently. Saving over it must
        // not destroy the bytes being read.
        for (const char* name : {"b.jpg", "A.JPG", ".\\a.jpg"}) {
            // Format 0 keeps the file's own format. Encoding again at this quality would change
            // the bytes, so equality shows a plain copy.
            image->SaveFile(nullptr, folder.Path(name), 0, 0, 100);
            EXPECT_EQ(ReadFileBytes(folder.Path(name)), file) << name;
        }
        // The folder `no` does not exist. The error depends on where the bytes come from, and the
        // failure leaves both sources pending.
        EXPECT_EQ(KitError([&] { image->SaveFile(nullptr, folder.Path("no\\a.jpg"), 0, 0, 0); }),
                  image == &onDisk ? -5 : -7);
        EXPECT_TRUE(image->IsSourcePending());
    }
    // An unknown format must be refused before the target is touched, as the next line checks.
    EXPECT_EQ(KitError([&] { inMemory.SaveFile(nullptr, path, 9999, 0, 0); }), -5);
    EXPECT_EQ(ReadFileBytes(path), file);

    // With its source gone the save fails, yet the older `b.jpg` must keep its content. The file
    // count shows that no partial file stays behind either.
    DeleteFileA(path.c_str());
    EXPECT_EQ(KitError([&] { onDisk.SaveFile(nullptr, folder.Path("b.jpg"), 0, 0, 0); }), -7);
    EXPECT_EQ(ReadFileBytes(folder.Path("b.jpg")), file);
    EXPECT_EQ(folder.FileNames().size(), 1u);
}

TEST_F(HandleFile, CallbacksServeOnceAndCanStopTheWork)
{
    const std::string path = Saved("a.png", kPng);
    int calls = 0;
    qel::CQelBitmapCallbacks callbacks;
    // Returns false on the first call, which stops that load, and would return true on a second.
    callbacks.information = [&](const qel::CQelBitmapInformation& information, const qel::BandNotice& band) {
        EXPECT_EQ(std::tuple(information.width, band.row, band.height), std::tuple(16, 0, 8));
        return ++calls > 1;
    };
    Handle image;
    EXPECT_EQ(KitError([&] { image.LoadFile(&callbacks, path); }), -100);
    // The stopped load has used up the callback, so this one runs without it and `calls` stays at
    // 1.
    image.LoadFile(&callbacks, path);
    EXPECT_EQ(calls, 1);

    callbacks.progress = [](const qel::BandNotice&) { return false; };
    EXPECT_EQ(KitError([&] { image.SaveFile(&callbacks, path, kBmp, 0, 0); }), -5);
    EXPECT_FALSE(callbacks.progress);
    // An exception from a callback must reach the caller as it is, not as a kit error.
    callbacks.progress = [](const qel::BandNotice&) -> bool { throw std::bad_alloc(); };
    EXPECT_THROW(image.SaveFile(&callbacks, path, kJpeg, 0, 0), std::bad_alloc);
    // Both broken-off saves aimed at the picture's own file, which must still hold the first
    // pixels.
    EXPECT_EQ(PixelsOf(Loaded(path)), PixelsOf(image));
}

TEST(BandRelay, ThinsTheNotifications)
{
    // Each case pairs a progress count with the rows reported out of 100, in bands of 10. A count
    // of 2 gives notices at 0 and 10 and again at 50 and 60, and a count of 0 gives none.
    const std::pair<int, std::vector<int>> cases[] = {
        {2, {0, 10, 50, 60}}, {0, {}}, {INT_MAX, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}}};
    for (const auto& [count, expected] : cases) {
        std::vector<int> rows;
        qel::CQelBitmapCallbacks callbacks{.progressCount = count};
        callbacks.progress = [&rows](const qel::BandNotice& band) { return rows.push_back(band.row), true; };
        qel::BandRelay relay;
        const kit::SaveCallback onRows = relay.SaveProgressCallback(&callbacks, 100);
        // The relay must answer true for the bands it holds back as well, or the save would stop.
        for (int row = 0; row < 100; row += 10)
            EXPECT_TRUE(onRows({row, 10}));
        EXPECT_EQ(rows, expected);
    }
}

TEST_F(HandleFile, RecordKeepsAFilesOwnBytesWhereItCan)
{
    // An empty handle still writes a whole record, with a size of 0.
    EXPECT_EQ(Written({}, true), Hex("00 01 00 00 00 00"));
    const std::string jpeg = Saved("a.jpg", kJpeg), bmp = Saved("a.bmp", kBmp), png = Saved("a.png", kPng);
    // A JPEG file goes in unchanged whether or not compression is asked for; a BMP file is turned
    // into PNG when it is.
    EXPECT_EQ(Written(Loaded(jpeg), true), ByValue(ReadFileBytes(jpeg)));
    EXPECT_EQ(Written(Loaded(jpeg), false), ByValue(ReadFileBytes(jpeg)));
    EXPECT_EQ(Written(Loaded(bmp), true), ByValue(ReadFileBytes(png)));
    // Pixels without a file become BMP uncompressed and JPEG when compressed with a quality. With
    // quality 0, as in the pipe below, they become PNG.
    EXPECT_EQ(Written(Noise(16, 8), false, 2), ByValue(ReadFileBytes(bmp)));
    EXPECT_EQ(Written(Noise(16, 8), true, 2), ByValue(ReadFileBytes(jpeg)));
    // A file with an orientation tag is not kept when uncompressed: offset 6 is the file's first
    // byte, and `B` begins a BMP.
    EXPECT_EQ(Written(Loaded(JpegWith(ExifWith({{274, 3, 1, 6}}))), false).at(6), 'B');

    Pipe pipe;
    // The size stands before the file's bytes, and a pipe cannot go back to fill it in, so it must
    // be right when first written.
    Noise(16, 8).Write(nullptr, pipe, true, 0);
    EXPECT_EQ(pipe.memory.Data(), ByValue(ReadFileBytes(png)));
}

TEST_F(HandleFile, RecordRefersToAPathThatBeginsLikeAShare)
{
    const std::string path = "\\\\?\\" + Saved("a.png", kPng);
    // This kind of record holds only the path, with its length in one byte, so it is of use only
    // while the file exists.
    const Bytes record = Record().Put(Hex("00 02"), BYTE(path.size()), Bytes(path.begin(), path.end()));
    EXPECT_EQ(Written(Loaded(path), true), record);

    Handle image;
    // Four records in a row: skipped, read, skipped, read deferred. Each call must stop exactly at
    // the next record, or the one after it would fail.
    Holding(Record().Put(record, record, ByValue({1, 2, 3}), record));
    Handle::SkipStream(*stored);
    image.Read(nullptr, *stored);
    EXPECT_EQ(PixelsOf(image), PixelsOf(Noise(16, 8)));
    Handle::SkipStream(*stored);
    image.ReadDeferred(*stored);
    EXPECT_TRUE(image.IsSourcePending());

    DeleteFileA(path.c_str());
    // A missing file is no damage to the archive, so this gives an invalid handle and no
    // exception.
    image.ReadDeferred(Holding(record));
    EXPECT_FALSE(image.IsValid());
}

TEST_F(HandleFile, DamagedRecordsEndInTheirError)
{
    Handle image;
    // Two unknown kinds, a size cut short, a size far beyond the data, and a path of nine
    // characters with one present. All three ways of passing over a record must notice.
    for (const char* record : {"00 03", "00 00", "00 01 05", "00 01 FF FF FF FF 01 02", "00 02 09 41"}) {
        EXPECT_THROW(image.Read(nullptr, Holding(Hex(record))), qel::CQelArchiveException) << record;
        EXPECT_THROW(image.ReadDeferred(Holding(Hex(record))), qel::CQelArchiveException) << record;
        EXPECT_THROW(Handle::SkipStream(Holding(Hex(record))), qel::CQelArchiveException) << record;
    }
    // This record is complete, but its two bytes are no picture. The archive is sound, so the
    // failure shows in the handle and not as an exception.
    image.Read(nullptr, Holding(Hex("05 01 02 00 00 00 AA BB")));
    EXPECT_FALSE(image.IsValid());
    EXPECT_TRUE(image.Failed());
}

TEST_F(HandleFile, TravelsAsABareFileInTheMiddleOfAnArchive)
{
    for (const int format : {3, kBmp, kPng}) {
        CQelArchiveMemory archive;
        // Four bytes ahead of the picture, so that loading must start from the current position
        // and not from the archive's beginning.
        archive << 7;
        const std::uint32_t size = Noise(16, 8).SaveToArchive(nullptr, archive, format, 0, 0);
        EXPECT_EQ(size + 4, archive.Data().size());

        archive.Seek(4, SeekOrigin::Start);
        Handle image;
        EXPECT_EQ(image.LoadFromArchive(nullptr, archive, 0), size);
        EXPECT_EQ(PixelsOf(image), PixelsOf(Noise(16, 8)));
    }
}

TEST_F(HandleFile, SidewaysPhotographsStayAsStored)
{
    // Tag 274 is the orientation, here 6, which would turn the picture to 8 by 16 if it were
    // obeyed.
    Handle image = Loaded(JpegWith(ExifWith({{274, 3, 1, 6}})));
    EXPECT_EQ(SizeOf(image), std::pair(16, 8));
    EXPECT_EQ(PixelsOf(image), PixelsOf(Loaded(Saved("plain.jpg", kJpeg))));
}

TEST_F(HandleFile, SidewaysPhotographsAreTurnedWhenTheRegistrySaysSo)
{
    const ImageFlag flag("AdjustPerspective", 1);
    Handle image = Loaded(JpegWith(ExifWith({{274, 3, 1, 6}})));
    EXPECT_EQ(SizeOf(image), std::pair(8, 16));
    // This file has no orientation tag, so the flag leaves it alone and the quarter turn below is
    // the only one.
    Handle expected = Loaded(Saved("plain.jpg", kJpeg));
    expected.Rotate(-0.25f, false, 0);
    EXPECT_EQ(PixelsOf(image), PixelsOf(expected));
}

TEST_F(HandleFile, ScanReadsTheSegmentsBeforeTheFrame)
{
    // Unit 02 means dots per centimetre: 0x76 is 118, and 118 * 2.54 is about 300 dots per inch.
    const Bytes jfif = Segment(0xE0, Hex("4A 46 49 46 00 0101 02 0076 0076 01 01"));
    const Bytes others =
        Record().Put(Hex("FF FF FF 01"), Segment(0xE2, Bytes(30000)), Segment(0xE1, Bytes(9000)));
    // Fill bytes, a marker without a length and long foreign segments must be passed over, and
    // none of them settles the format.
    EXPECT_EQ(Scan(others).format, kit::Format::Unknown);
    // The first segment that names a format decides, so Exif before JFIF gives `Exif`. In the
    // reverse order below the format is `Jpeg`, yet the orientation is still read.
    EXPECT_EQ(Scan(Record().Put(ExifWith({}), jfif)).format, kit::Format::Exif);

    const qel::CQelKitFileInfo info = Scan(Record().Put(others, jfif, ExifWith({{274, 3, 1, 6}})));
    EXPECT_EQ(scanned, kit::Result::Success);
    EXPECT_EQ(std::tuple(info.format, info.width, info.height, info.bitsPerPixel, info.compression),
              std::tuple(kit::Format::Jpeg, 640, 480, 24, "JPEG"));
    EXPECT_EQ(info.resolution, (kit::Resolution{300, 300}));
    EXPECT_EQ(info.orientation, kit::Orientation::TurnRight);
    EXPECT_EQ(info.flags, 0x2104u);
}

TEST_F(HandleFile, ScanReadsEveryKindOfTag)
{
    // Big-endian. The second directory lies at 0x56 and leads back to the first.
    const qel::CQelKitFileInfo info = Scan(ExifSegment(
        Hex("4D4D 002A 00000008 0006"
            "010F 0002 00000002 4E000000  011A 0005 00000001 000000A4  011B 0005 00000001 000000A4"
            "0128 0003 00000001 00020000  8769 0004 00000001 00000056  0001 0001 00000001 07000000  00000000"
            "0006"
            "010F 0002 00000002 53000000  9286 0007 0000000B 000000B4  9204 000A 00000001 000000AC"
            "A005 0004 00000001 00000008  0002 0004 00000001 FFFFFFFF  0003 0003 00000002 00010002  00000000"
            "00000091 00000002  FFFFFFFF 00000000  4153434949000000 486921")));
    ASSERT_EQ(scanned, kit::Result::Success);
    // Both resolution tags give 72.5, which comes out as the whole number 72.
    EXPECT_EQ(info.resolution, (kit::Resolution{72, 72}));
    EXPECT_EQ(info.tags.size(), 8u);
    // Both directories have tag 0x010F, and the first value, `N`, wins over the later `S`.
    EXPECT_STREQ(info.tags.at(0x010F).bstrVal, L"N");
    // The count of 11 covers an eight-byte character code, which is dropped, and the three
    // letters.
    EXPECT_STREQ(info.tags.at(0x9286).bstrVal, L"Hi!");
    // The value lies at 0xA4 as a fraction: 0x91 / 2 = 145 / 2 = 72.5.
    EXPECT_EQ(info.tags.at(0x011A).dblVal, 72.5);
    // The fraction at 0xAC is -1 / 0, which must become an infinity and not a trap.
    EXPECT_EQ(info.tags.at(0x9204).dblVal, -INFINITY);
    // Short values stand at the front of the four-byte field, so a big-endian 07000000 is the byte
    // 7 and 00020000 the 16-bit number 2.
    EXPECT_EQ(std::tuple(info.tags.at(1).vt, info.tags.at(1).bVal), std::tuple(VT_UI1, 7));
    // An unsigned 32-bit value keeps its bits in a signed variant, so FFFFFFFF reads as -1.
    EXPECT_EQ(std::tuple(info.tags.at(2).vt, info.tags.at(2).lVal), std::tuple(VT_I4, -1));
    EXPECT_EQ(std::tuple(info.tags.at(0x128).vt, info.tags.at(0x128).iVal), std::tuple(VT_I2, 2));
}

TEST_F(HandleFile, DamagedExifBlocksAreLeftToTheKit)
{
    // Two thousand tags that all name the same long text.
    std::vector<std::array<std::uint32_t, 4>> echoes;
    // The shared text begins right after the directory, at 14 + 2000 * 12 = 24014. Copying it for
    // every tag would take 80 million bytes from a block of 64014.
    for (std::uint32_t tag = 1; tag <= 2000; ++tag)
        echoes.push_back({tag, 2, 40000, 14 + 2000 * 12});

    // In turn: a text longer than the block, a fraction whose end wraps past 32 bits, a linked
    // directory that claims 65535 entries but has none, and the echoes.
    for (const Bytes& segment :
         {ExifWith({{1, 3, 1, 5}, {2, 2, 0xFFFFFFFF, 8}}), ExifWith({{1, 3, 1, 5}, {2, 5, 1, 0xFFFFFFFC}}),
          ExifWith({{1, 3, 1, 5}, {34665, 4, 1, 38}}, Hex("FF FF")), ExifWith(echoes, Bytes(40000, 'x'))}) {
        qel::CQelBitmapInformation information;
        Handle::GetFileInformation(JpegWith(segment), information);
        EXPECT_EQ(information.width, 16);
        EXPECT_GT(information.fileSize, 0u) << "only the kit tells the size";
        // The tag read before the damage is kept, and the upper limit shows that the echoes were
        // cut off early.
        EXPECT_TRUE(information.tags.contains(1));
        EXPECT_LT(information.tags.size(), 10u);
    }
}

} // namespace
} // namespace test
