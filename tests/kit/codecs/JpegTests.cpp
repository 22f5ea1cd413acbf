/*
 * Tests reading and writing of JPEG files in memory, and of thumbnails through files in a
 * temporary folder. Files that the kit does not write itself are either coded here with libjpeg or
 * made by putting a handmade segment into a saved picture. The last two tests walk through index
 * files in fixture folders and demand exact equality, then check how many entries they saw.
 */
#include "Fixtures.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include <jpeglib.h>

namespace kit {
namespace {

using test::Record;

/// A file of one colour, 16 pixels square.
Bytes FlatJpeg(J_COLOR_SPACE given, J_COLOR_SPACE stored, const Bytes& pixel, bool progressive = false)
{
    jpeg_error_mgr errors;
    // The error handler has to be in place before the codec is created, since creating it can
    // already report an error.
    jpeg_compress_struct codec{.err = jpeg_std_error(&errors)};
    jpeg_create_compress(&codec);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // With a null pointer given, the library allocates the buffer with malloc and replaces it as
    // the file grows. Pointer and size are final only after jpeg_finish_compress, and the buffer
    // is then freed here.
    jpeg_mem_dest(&codec, &bytes, &size);
    codec.image_width = codec.image_height = 16;
    codec.input_components = pixel.size();
    codec.in_color_space = given;
    jpeg_set_defaults(&codec);
    // The defaults choose a stored colour space of their own, so the wanted one is set after them.
    // The progressive scans depend on it and follow later still.
    jpeg_set_colorspace(&codec, stored);
    jpeg_set_quality(&codec, 100, TRUE);
    if (progressive)
        jpeg_simple_progression(&codec);
    jpeg_start_compress(&codec, TRUE);
    Bytes row;
    for (int x = 0; x < 16; ++x)
        row.insert(row.end(), pixel.begin(), pixel.end());
    for (JSAMPROW samples = row.data(); codec.next_scanline < 16;)
        jpeg_write_scanlines(&codec, &samples, 1);
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    const Bytes file(bytes, bytes + size);
    std::free(bytes);
    return file;
}

/// A picture of 8 by 4 pixels that begins with an application segment.
Bytes WithSegment(BYTE marker, const Bytes& segment)
{
    const Bytes file = Saved(Gradient(8, 4), {Format::Jpeg});
    // The length of a segment counts its own two bytes. The start marker is written anew in front
    // of the segment, so the one in the file is left out.
    return Record().Put(Hex("FF D8 FF"), marker, _byteswap_ushort(segment.size() + 2), segment,
                        Bytes(file.begin() + 2, file.end()));
}

/// Big-endian, with orientation 6 and a thumbnail.
Bytes ExifSegment(const Bytes& thumbnail)
{
    // Offsets count from the byte order mark 4D 4D. The first directory at 8 has one entry and
    // takes 2 + 12 + 4 bytes, so the second is at 26 or 1A. That one has two entries, which puts
    // the thumbnail at 26 + 2 + 24 + 4 = 56 or 38.
    return Record().Put(Hex("45 78 69 66 00 00  4D 4D 00 2A 00 00 00 08"
                            "  00 01  01 12 00 03 00 00 00 01 00 06 00 00  00 00 00 1A"
                            "  00 02  02 01 00 04 00 00 00 01 00 00 00 38  02 02 00 04 00 00 00 01"),
                        _byteswap_ulong(thumbnail.size()), 0, thumbnail);
}

TEST(Jpeg, TheQualityFactorRunsFromUnchangedToSmallest)
{
    const Bitmap noise = Noise(32, 32, 24);
    // Factors below 2 count as 2 and those above 255 as 255. Noise has no smooth areas, so any
    // lost detail shows at once.
    const auto at = [&](int factor) { return Saved(noise, {Format::Jpeg, 0, factor}); };
    EXPECT_LE(LargestDifference(PixelsOf(Loaded(at(2))), PixelsOf(noise)), 4);
    EXPECT_EQ(at(0), at(2));
    EXPECT_EQ(at(-1), at(2));
    EXPECT_GT(at(2).size(), at(20).size());
    EXPECT_GT(at(20).size(), at(255).size());
    EXPECT_EQ(at(INT_MAX), at(255));
}

TEST(Jpeg, BothFormsKeepTheirNameAndTheResolution)
{
    Bitmap bitmap = Noise(9, 9, kGreyDepth);
    // The two directions differ so that swapping them would be noticed.
    bitmap.SetResolution({300, 200});
    for (const Format format : {Format::Jpeg, Format::Exif}) {
        const Bytes file = Saved(bitmap, {format});
        const FileInfo info = InfoOf(file);
        EXPECT_EQ(std::tuple(info.format, info.compression, info.resolution),
                  std::tuple(format, "JPEG", bitmap.GetResolution()));
        EXPECT_TRUE(Loaded(file).IsGrey());
    }
}

TEST(Jpeg, ReadsProgressiveAndInkedFiles)
{
    // Inks are stored inverted: this is half black over full cyan and half magenta.
    const Bytes inks = Hex("00 80 FF 80");
    for (const Bytes& file : {FlatJpeg(JCS_RGB, JCS_YCbCr, Hex("00 40 80"), true),
                              FlatJpeg(JCS_CMYK, JCS_CMYK, inks), FlatJpeg(JCS_CMYK, JCS_YCCK, inks)}) {
        const Bytes pixels = PixelsOf(Loaded(file));
        ASSERT_EQ(pixels.size(), 16u * 16 * 3);
        EXPECT_LE(LargestDifference(Bytes(pixels.end() - 3, pixels.end()), Hex("80 40 00")), 2);
    }
}

TEST(Jpeg, WarningsLoadButMissingPixelsDoNot)
{
    const Bytes file = Saved(Noise(32, 64, 24), {Format::Jpeg});
    Bytes stray = file;
    // Offset 20 lies after the start marker and the 18 bytes of the JFIF segment, so the stray
    // bytes stand between two segments, where the decoder skips them with a warning.
    stray.insert(stray.begin() + 20, 3, 0x55);
    EXPECT_EQ(PixelsOf(Loaded(stray)), PixelsOf(Loaded(file)));
    // Only the end marker is missing here, and every pixel is there, so the file still loads.
    EXPECT_EQ(PixelsOf(Loaded({file.begin(), file.end() - 2})), PixelsOf(Loaded(file)));

    Bitmap bitmap;
    // Half the coded data and a proper end marker: the file looks complete but lacks pixels, which
    // counts as damage and not as a short read.
    const Bytes closedEarly = Record().Put(Bytes(file.begin(), file.begin() + file.size() / 2), Hex("FF D9"));
    EXPECT_EQ(LoadMemory(closedEarly, bitmap), Result::Malformed);
    const Bytes progressive = FlatJpeg(JCS_RGB, JCS_YCbCr, Hex("00 40 80"), true);
    // A progressive file cut at any length is a failed read, even if only its end marker is
    // incomplete, because further scans could have followed.
    for (std::size_t size = 2; size < progressive.size(); ++size)
        ASSERT_EQ(LoadMemory(std::span(progressive).first(size), bitmap), Result::ReadFailed) << size;
}

TEST(Jpeg, AFileOfEndlessScansIsRefused)
{
    Bytes file = FlatJpeg(JCS_GRAYSCALE, JCS_GRAYSCALE, Hex("40"), true);
    // From the last scan header up to the end marker. A thousand copies of it go in front of that
    // marker, each a short scan that costs a pass over the picture.
    const Bytes lastScan(std::ranges::find_end(file, Hex("FF DA")).begin(), file.end() - 2);
    for (int i = 0; i < 1000; ++i)
        file.insert(file.end() - 2, lastScan.begin(), lastScan.end());
    Bitmap bitmap;
    EXPECT_EQ(LoadMemory(file, bitmap), Result::Malformed);
}

TEST(Jpeg, TheExifOrientationHoldsUnlessAnotherIsGiven)
{
    const Bytes file = WithSegment(0xE1, ExifSegment({}));
    const FileInfo info = InfoOf(file);
    // The information gives the width as stored, 8, together with the orientation. Loading applies
    // the turn, so the picture of 8 by 4 becomes 4 wide; an orientation given by the caller
    // replaces the one in the file.
    EXPECT_EQ(
        std::tuple(info.format, info.width, info.orientation, info.flags),
        std::tuple(Format::Exif, 8, Orientation::TurnRight, FileInfo::kOriented | FileInfo::kJpegFrame));
    EXPECT_EQ(Loaded(file).Width(), 4);
    EXPECT_EQ(Loaded(file, {.orientation = Orientation::Upright}).Width(), 8);
}

TEST(Jpeg, TheStampIsTheEmbeddedThumbnail)
{
    const test::TempFolder folder;
    const auto stampOf = [&](const Bytes& file) {
        test::WriteFileBytes(folder.Path("a.jpg"), file);
        Bitmap stamp;
        const Result result = LoadStamp(folder.Path("a.jpg"), stamp);
        return std::pair(result, PixelsOf(stamp));
    };
    const Bytes thumbnail = Saved(Gradient(3, 2), {Format::Jpeg});
    const auto decoded = std::pair(Result::Success, PixelsOf(Loaded(thumbnail)));
    EXPECT_EQ(stampOf(WithSegment(0xE1, ExifSegment(thumbnail))), decoded);
    EXPECT_EQ(stampOf(WithSegment(0xE0, Record().Put("JFXX", BYTE{0x10}, thumbnail))), decoded);

    // Both thumbnails are a single uncoded pixel. The first stores it directly as red, green,
    // blue. The second has a palette of 768 bytes, of which 765 are zero, so the colour is entry
    // 255, and the index FF picks it.
    const auto plain = std::pair(Result::Success, Hex("03 02 01"));
    EXPECT_EQ(stampOf(WithSegment(0xE0, Record().Put("JFIF", Hex("01 02 00 00 01 00 01  01 01  01 02 03")))),
              plain);
    EXPECT_EQ(
        stampOf(WithSegment(0xE0, Record().Put("JFXX", Hex("11 01 01"), Bytes(765), Hex("01 02 03 FF")))),
        plain);

    // The directory still gives the full length, so the thumbnail now reaches one byte past its
    // segment. That is refused like a file with no thumbnail at all.
    Bytes cut = ExifSegment(thumbnail);
    cut.pop_back();
    for (const Bytes& file : {WithSegment(0xE1, cut), thumbnail, Saved(Gradient(3, 2), {Format::Png})})
        EXPECT_EQ(stampOf(file).first, Result::BadFormat);
}

/// The pixels of a binary PPM as `PixelsOf` gives them at 24 bits, and its size.
std::pair<Bytes, SIZE> PpmPixels(const Bytes& file)
{
    std::istringstream header(
        std::string(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 32)));
    std::string magic;
    SIZE size{};
    int maximum = 0;
    header >> magic >> size.cx >> size.cy >> maximum;
    // Exactly one white-space byte separates the maximum from the pixels.
    Bytes pixels(file.begin() + static_cast<std::ptrdiff_t>(header.tellg()) + 1, file.end());
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
        std::swap(pixels[i], pixels[i + 2]);
    return {pixels, size};
}

TEST(Jpeg, AReducedDecodeGivesThePixelsOfTheUnpatchedLibrary)
{
    const std::string folder = test::FixtureFolder("jpeg-drafts");
    const Bytes index = test::ReadFileBytes(folder + "index.txt");
    std::istringstream names(std::string(index.begin(), index.end()));
    int compared = 0;
    for (std::string name; std::getline(names, name); ++compared) {
        SCOPED_TRACE(name);
        const auto [expected, size] = PpmPixels(test::ReadFileBytes(folder + name + ".ppm"));
        // The size of the expected picture is passed on as the stored size, which makes the
        // decoder reduce while it decodes.
        const Bitmap draft = Loaded(test::ReadFileBytes(folder + name + ".jpg"), {.storedSize = size});
        ASSERT_EQ(draft.Width(), size.cx);
        ASSERT_EQ(draft.Height(), size.cy);
        EXPECT_EQ(LargestDifference(PixelsOf(draft, 24), expected), 0);
    }
    // Six photographs, each written three ways and two of them damaged two ways.
    EXPECT_EQ(compared, 42);
}

TEST(Jpeg, PhotographsAreCodedToTheBytesThatPillowWrites)
{
    const std::string folder = test::FixtureFolder("jpeg-encodings");
    const Bytes index = test::ReadFileBytes(folder + "index.txt");
    std::istringstream lines(std::string(index.begin(), index.end()));
    int compared = 0;
    std::string picture, coded;
    // Each entry names a source picture, the coded file and the factor, separated by white space.
    for (int factor = 0; lines >> picture >> coded >> factor; ++compared) {
        SCOPED_TRACE(coded);
        const Bitmap bitmap = Loaded(test::ReadFileBytes(folder + picture + ".bmp"));
        // The whole file: markers, tables, the density and every coded byte.
        EXPECT_EQ(Saved(bitmap, {Format::Jpeg, 0, factor}), test::ReadFileBytes(folder + coded + ".jpg"));
    }
    // Five photographs, each at three factors in colour and once in grey.
    EXPECT_EQ(compared, 20);
}

} // namespace
} // namespace kit
