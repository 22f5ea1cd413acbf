// What holds for all formats alike.

#include "Fixtures.h"

#include "kit/Status.h"
#include "kit/codecs/Redirection.h"

#include <algorithm>

namespace kit {
namespace {

/// An image in the middle of a longer stream.
struct Stream : Redirection
{
    Bytes bytes;
    std::size_t position = 0;
    // The size a write must not pass; a test lowers it to make a save run out of room.
    std::size_t capacity = SIZE_MAX;
    int openCount = 0;

    // From here until the destructor clears it, the kit uses this stream for an empty path, so
    // only one may live at a time.
    Stream() { SetRedirection(this); }
    ~Stream() { SetRedirection(nullptr); }

    // Rewinds but keeps the bytes, so that a load can follow a save. The count is above 0 after
    // the increment, which makes the answer true.
    bool Open() override { return position = 0, ++openCount; }
    void Close() override { --openCount; }

    std::size_t Read(std::span<BYTE> room) override
    {
        const std::size_t count = std::min(room.size(), bytes.size() - position);
        std::copy_n(bytes.begin() + position, count, room.begin());
        return position += count, count;
    }

    std::size_t Write(std::span<const BYTE> more) override
    {
        if (position + more.size() > capacity)
            throw std::runtime_error("full");
        // Grows but never shrinks: in a stream of 10 bytes, writing 4 at position 2 leaves the
        // size at max(10, 6) = 10 and the tail as it was.
        bytes.resize(std::max(bytes.size(), position + more.size()));
        std::ranges::copy(more, bytes.begin() + position);
        return position += more.size(), more.size();
    }

    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override
    {
        // Indexed by the origin's value, so the order must be that of SeekOrigin. A negative
        // offset counts back: from the end of 10 bytes, -4 gives 6.
        const std::size_t bases[] = {0, position, bytes.size()};
        return position = bases[static_cast<int>(origin)] + offset;
    }
};

TEST(LoadSave, LosslessFormatsGiveBackThePixels)
{
    const std::vector<int> all{kGreyDepth, 1, 4, 8, 16, 24, 32, 48, 64};
    const std::pair<Format, std::vector<int>> cases[] = {
        {Format::Bmp, all},
        {Format::Png, all},
        {Format::Tiff, {kGreyDepth, 1, 4, 8, 24, 32, 48, 64}},
        {Format::Tga, {kGreyDepth, 8, 16, 24, 32}},
        {Format::Gif, {kGreyDepth, 8}}};
    for (const auto& [format, depths] : cases) {
        for (const int depth : depths) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << ", depth " << depth);
            // Thirteen pixels end within a byte at 1 and 4 bits and make rows of 39 bytes at 24,
            // so row padding is covered. Depths that 16 divides are built bottom-up, the others
            // top-down.
            Bitmap bitmap = Noise(13, 7, depth, depth % 16 ? RowOrder::TopDown : RowOrder::BottomUp);
            bitmap.SetResolution({300, 150});
            const Bytes file = Saved(bitmap, {format});
            const Bitmap loaded = Loaded(file);
            EXPECT_EQ(loaded.BitsPerPixel(), bitmap.BitsPerPixel());
            EXPECT_EQ(loaded.IsGrey(), depth == kGreyDepth);
            EXPECT_EQ(PixelsOf(loaded, 64), PixelsOf(bitmap, 64));
            if (format != Format::Tga && format != Format::Gif) {
                EXPECT_EQ(loaded.GetResolution(), bitmap.GetResolution());
            }

            const FileInfo info = InfoOf(file);
            EXPECT_EQ(std::tuple(info.format, info.width, info.height, info.fileSize, info.memorySize),
                      std::tuple(format, 13, 7, file.size(), bitmap.Pixels().size()));
            EXPECT_EQ(info.HasAlpha(), depth == 32 || depth == 64);
        }
    }
}

TEST(LoadSave, AWhollyTransparentPictureStaysSo)
{
    Bitmap bitmap;
    ASSERT_EQ(bitmap.Allocate(3, 2, 32), Result::Success);
    // Six pixels of four bytes make 24 zeros, alpha included. A reader that took all-zero alpha
    // for missing alpha and made the picture opaque would fail here.
    for (const Format format : {Format::Bmp, Format::Png, Format::Tiff, Format::Tga})
        EXPECT_EQ(PixelsOf(Loaded(Saved(bitmap, {format}))), Bytes(24, 0)) << int(format);
}

TEST(LoadSave, AFormatTakesTheNearestDepthItHas)
{
    const struct
    {
        Format format;
        // The bitmap's depth, the depth passed to the save (0 names none) and the depth that loads
        // back. JPEG turns 8-bit colour into 24 bits even when 8 is asked, but keeps grey at 8.
        int own, asked, stored;
    } cases[] = {
        {Format::Bmp, 24, 4, 4},   {Format::Png, 8, 32, 32},         {Format::Gif, 24, 0, 8},
        {Format::Gif, 1, 0, 8},    {Format::Tga, 1, 0, 8},           {Format::Tga, 64, 0, 32},
        {Format::Tiff, 16, 0, 24}, {Format::Jpeg, 32, 0, 24},        {Format::Jpeg, 24, 8, 8},
        {Format::Jpeg, 8, 8, 24},  {Format::Jpeg, kGreyDepth, 0, 8}, {Format::Jpeg, kGreyDepth, 24, 24}};
    for (const auto& [format, own, asked, stored] : cases) {
        EXPECT_EQ(Loaded(Saved(Noise(9, 5, own), {format, asked})).BitsPerPixel(), stored)
            << int(format) << " from " << own;
    }
}

TEST(LoadSave, ALoadAppliesTheOrientationItIsGiven)
{
    Bitmap bitmap;
    ASSERT_EQ(bitmap.Create(3, 2, kGreyDepth), Result::Success);
    std::ranges::copy(Hex("01 02 03"), bitmap.Row(0).begin());
    std::ranges::copy(Hex("04 05 06"), bitmap.Row(1).begin());
    // Indexed by code: 0 and 6 change nothing here, 1 mirrors left to right, 2 top to bottom, 3 is
    // a half turn, 4 a quarter turn clockwise, 5 and 7 mirror across the diagonals and 8 turns
    // counterclockwise. TIFF's orientation tag numbers these differently: there 6 is the clockwise
    // turn.
    const char* const expected[] = {"01 02 03 04 05 06", "03 02 01 06 05 04", "04 05 06 01 02 03",
                                    "06 05 04 03 02 01", "04 01 05 02 06 03", "01 04 02 05 03 06",
                                    "01 02 03 04 05 06", "06 03 05 02 04 01", "03 06 02 05 01 04"};
    for (int code = 0; code <= 8; ++code) {
        const Bitmap loaded = Loaded(Saved(bitmap, {Format::Png}), {.orientation = Orientation(code)});
        EXPECT_EQ(PixelsOf(loaded), Hex(expected[code])) << code;
    }
}

TEST(LoadSave, BandsCoverThePictureOnce)
{
    const Bitmap bitmap = Noise(8, 40, kGreyDepth);
    for (const Format format : kWrittenFormats) {
        SCOPED_TRACE(int(format));
        Bytes shown;
        std::vector<std::uint32_t> flags;
        // Serves both the save and the load. Rows are 8 bytes, so a band that starts at row 16
        // must find 128 bytes gathered; a gap, an overlap or a wrong order fails.
        const auto gather = [&](const RowBand& band) {
            EXPECT_EQ(band.firstRow * 8u, shown.size());
            EXPECT_EQ(band.rowCount * 8u, band.pixels.size());
            shown.insert(shown.end(), band.pixels.begin(), band.pixels.end());
            flags.push_back(band.flags);
            return true;
        };
        const Bytes file = Saved(bitmap, {.format = format, .onRows = gather});
        // The exchange empties `shown`, so that the load is gathered from row 0 again, while
        // `flags` goes on to hold both passes.
        EXPECT_TRUE(std::ranges::equal(std::exchange(shown, {}), bitmap.Pixels()));
        const Bitmap loaded = Loaded(file, {.onRows = [&](auto&, auto& band) { return gather(band); }});
        EXPECT_EQ(shown, PixelsOf(loaded));
        // Three bands for the save, then three for the load: 7 is 3 with bit 4 added on the first
        // band, 11 is 3 with bit 8 added on the last.
        EXPECT_EQ(flags, (std::vector<std::uint32_t>{7, 3, 11, 7, 3, 11}));
    }
}

TEST(LoadSave, StoppingLeavesTheFileAndTheBitmapAsTheyWere)
{
    const test::TempFolder folder;
    const std::string path = folder.Path("only copy");
    const Bitmap bitmap = Gradient(20, 40);
    const LoadOptions refusing{.onRows = [](auto&, auto&) { return false; }};
    for (const Format format : kWrittenFormats) {
        SCOPED_TRACE(int(format));
        ASSERT_EQ(SaveFile(path, bitmap, {format}), Result::Success);
        const Bytes file = test::ReadFileBytes(path);
        EXPECT_EQ(file, Saved(bitmap, {format}));

        // Accepts the first band and refuses the next, so the save stops half done. It saves
        // another picture, which would show if it reached the file.
        const auto firstBandOnly = [](const RowBand& band) { return band.firstRow == 0; };
        EXPECT_EQ(SaveFile(path, Noise(9, 40, 8), {.format = format, .onRows = firstBandOnly}),
                  Result::Cancelled);
        Bitmap kept = Gradient(1, 1);
        EXPECT_EQ(LoadFile(path, kept, refusing), Result::Cancelled);
        // Stays in force for later calls until SetStatus({}) removes it, which must happen before
        // the plain loads at the end of the loop.
        SetStatus({[](int percent, void*) { return percent < 50 ? Result::Success : Result::Cancelled; }});
        EXPECT_EQ(SaveFile(path, Noise(9, 40, 8), {format}), Result::Cancelled);
        EXPECT_EQ(LoadMemory(file, kept), Result::Cancelled);
        SetStatus({});

        EXPECT_EQ(kept.Width(), 1);
        EXPECT_EQ(test::ReadFileBytes(path), file);
        // A single name means that no temporary file is left beside the kept one.
        EXPECT_EQ(folder.FileNames().size(), 1u);
        // The load of a resource goes on whatever its callback answers.
        EXPECT_EQ(PixelsOf(Loaded(file, refusing)), PixelsOf(Loaded(file)));
    }
}

TEST(LoadSave, ARedirectionEndsUpJustAfterTheImage)
{
    const Bitmap bitmap = Noise(301, 300, 24);
    for (const Format format : kWrittenFormats) {
        SCOPED_TRACE(int(format));
        const Bytes file = Saved(bitmap, {format});
        Stream stream;
        ASSERT_EQ(SaveFile("", bitmap, {format}), Result::Success);
        EXPECT_TRUE(stream.bytes == file);
        EXPECT_EQ(stream.position, file.size());

        // The filler tells a reader that stops after the image from one that runs on to the end of
        // the stream. A reader that buffers must seek back over what it took too much.
        stream.bytes.resize(file.size() + 100, 0xEE);
        Bitmap loaded;
        ASSERT_EQ(LoadFile("", loaded), Result::Success);
        EXPECT_TRUE(PixelsOf(loaded) == PixelsOf(Loaded(file)));
        EXPECT_EQ(stream.position, file.size());

        // One byte short, so the write that reaches the image's last byte fails. The stream must
        // be closed all the same.
        stream.capacity = file.size() - 1;
        EXPECT_EQ(SaveFile("", bitmap, {format}), Result::WriteFailed);
        EXPECT_EQ(stream.openCount, 0);
    }
}

TEST(LoadSave, RefusesWhatCannotBeDone)
{
    const test::TempFolder folder;
    Bitmap bitmap = Gradient(2, 2);
    const std::string path = folder.Path("new");
    EXPECT_EQ(SaveFile(path, Bitmap(), {}), Result::NoBitmap);
    EXPECT_EQ(SaveFile(path, bitmap, {Format::Eps}), Result::BadFormat);
    EXPECT_EQ(SaveFile(path, bitmap, {Format::Png, 7}), Result::BadParameter);
    // GIF keeps its width in 16 bits, so 65535 is the widest it can state.
    EXPECT_EQ(SaveFile(path, Noise(65536, 1, 8), {Format::Gif}), Result::BadParameter);
    EXPECT_EQ(SaveFile(folder.Path("no\\folder"), bitmap, {}), Result::WriteFailed);
    EXPECT_EQ(SaveFile("", bitmap, {}), Result::WriteFailed);
    EXPECT_TRUE(folder.FileNames().empty());

    EXPECT_EQ(LoadFile(path, bitmap), Result::FileNotFound);
    EXPECT_EQ(LoadFile("", bitmap), Result::FileNotFound);
    EXPECT_EQ(LoadMemory({}, bitmap), Result::BadFormat);
    EXPECT_EQ(LoadMemory(Bytes(100, 'x'), bitmap), Result::BadFormat);
    EXPECT_EQ(LoadMemory(Saved(bitmap, {}), bitmap, {.bitsPerPixel = 7}), Result::BadParameter);
}

TEST(LoadSave, DrawingsAreRecognisedButNotLoaded)
{
    const std::pair<Bytes, Format> cases[] = {
        {Hex("D7 CD C6 9A 00 00"), Format::Metafile},
        {Hex("01 00 09 00 00 03"), Format::Metafile},
        {test::Record().Put(1, Bytes(36), Hex("20 45 4D 46 00 00 01 00")), Format::Metafile},
        {test::Record().Put("%!PS-Adobe-3.0 EPSF-3.0"), Format::Eps},
        {Hex("C5 D0 D3 C6 1E 00"), Format::Eps}};
    for (const auto& [file, format] : cases) {
        EXPECT_EQ(InfoOf(file).format, format);
        Bitmap bitmap;
        EXPECT_EQ(LoadMemory(file, bitmap), Result::BadFormat);
    }
}

TEST(LoadSave, ATruncatedFileIsRefusedUnlessThePictureIsWhole)
{
    for (const Format format : kWrittenFormats) {
        const Bytes file = Saved(Noise(19, 17, 24), {format});
        const Bytes whole = PixelsOf(Loaded(file));
        for (std::size_t size = 0; size < file.size(); ++size) {
            Bitmap bitmap;
            const Result result = LoadMemory(std::span(file).first(size), bitmap);
            // A refusal needs a code below Result::Failure and an unallocated bitmap. A success
            // counts only with all pixels right, as when just trailing bytes are cut off.
            ASSERT_TRUE(Failed(result) ? result < Result::Failure && !bitmap.IsAllocated()
                                       : PixelsOf(bitmap) == whole)
                << "format " << int(format) << ", " << size << " of " << file.size() << " bytes";
        }
    }
}

TEST(LoadSave, AnEnormousHeaderIsRefused)
{
    // Overwrites the size fields of a valid 8 by 8 file. The bytes 60 EA are 0xEA60 in
    // little-endian order, so most claims are 60000 by 60000, or 3.6 billion pixels.
    const auto claim = [](Format format, std::size_t offset, const char* sizes) {
        Bytes file = Saved(Noise(8, 8, 1), {format});
        std::ranges::copy(Hex(sizes), file.begin() + offset);
        Bitmap bitmap;
        return LoadMemory(file, bitmap);
    };
    EXPECT_EQ(claim(Format::Bmp, 18, "60 EA 00 00 60 EA 00 00"), Result::NoMemory);
    // A negative height marks a top-down BMP, but this one is -2147483648, which has no positive
    // counterpart in 32 bits.
    EXPECT_EQ(claim(Format::Bmp, 18, "08 00 00 00 00 00 00 80"), Result::Malformed);
    EXPECT_EQ(claim(Format::Tga, 12, "60 EA 60 EA"), Result::NoMemory);
    EXPECT_EQ(claim(Format::Gif, 6, "60 EA 60 EA"), Result::NoMemory);
    // The sizes stand 5 bytes into the frame header, big-endian, so 163 holds only while the kit
    // writes 158 bytes before that header.
    EXPECT_EQ(claim(Format::Jpeg, 163, "EA 60 EA 60"), Result::NoMemory);
}

} // namespace
} // namespace kit
