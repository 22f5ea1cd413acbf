/*
 * Has the kit read TIFF files made on the spot and compares pixels, formats and result codes with
 * known values. A test describes its pages as Page values; Tiff has libtiff write them through
 * WritePage into a temporary file and hands back the bytes, which mostly go straight to the
 * loaders in memory. OldStyleJpegTiff lays out its file byte by byte instead.
 */
#include "Fixtures.h"

#include <tiffio.h>

#include <algorithm>

namespace kit {
namespace {

using Tags = std::vector<std::pair<ttag_t, int>>;

// The tests fill this by position, so a new member belongs at the end.
struct Page
{
    int width, height, bits, samples, photometric;
    /// The strips or tiles as stored; with none, one strip is filled with `level` and compressed.
    std::vector<Bytes> blocks;
    // Set after the tags that WritePage derives itself, so an entry here replaces a default such
    // as the contiguous planar configuration.
    Tags tags;
    std::optional<WORD> extraSample;
    BYTE level = 0x60;
    /// Red, then green, then blue.
    std::vector<WORD> colorMap;
};

void WritePage(TIFF* tiff, Page page)
{
    // These go first because libtiff checks the number of extra samples against SamplesPerPixel
    // and takes the length of a colour map from BitsPerSample.
    Tags tags{{TIFFTAG_IMAGEWIDTH, page.width},        {TIFFTAG_IMAGELENGTH, page.height},
              {TIFFTAG_BITSPERSAMPLE, page.bits},      {TIFFTAG_SAMPLESPERPIXEL, page.samples},
              {TIFFTAG_PHOTOMETRIC, page.photometric}, {TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG}};
    tags.insert(tags.end(), page.tags.begin(), page.tags.end());
    for (const auto& [tag, value] : tags)
        TIFFSetField(tiff, tag, value);
    if (page.extraSample)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &*page.extraSample);
    if (const std::size_t entries = page.colorMap.size() / 3; entries > 0) {
        TIFFSetField(tiff, TIFFTAG_COLORMAP, &page.colorMap[0], &page.colorMap[entries],
                     &page.colorMap[2 * entries]);
    }

    // Raw writes store a block as given, neither compressed nor byte-swapped, so 16-bit samples
    // must be spelled big-endian. The choice depends on the tile tags set above.
    const auto write = TIFFIsTiled(tiff) ? TIFFWriteRawTile : TIFFWriteRawStrip;
    for (std::size_t i = 0; i < page.blocks.size(); ++i)
        EXPECT_GT(write(tiff, i, page.blocks[i].data(), page.blocks[i].size()), 0);
    // No page sets RowsPerStrip, so one strip spans the whole picture. The encoded write is what
    // runs the compression named in the tags.
    if (page.blocks.empty()) {
        Bytes strip(TIFFStripSize(tiff), page.level);
        EXPECT_GT(TIFFWriteEncodedStrip(tiff, 0, strip.data(), strip.size()), 0);
    }
    EXPECT_TRUE(TIFFWriteDirectory(tiff));
}

/// Big-endian, unlike what the kit writes.
Bytes Tiff(std::initializer_list<Page> pages)
{
    const test::TempFolder folder;
    TIFF* const tiff = TIFFOpen(folder.Path("a.tif").c_str(), "wb");
    for (const Page& page : pages)
        WritePage(tiff, page);
    TIFFClose(tiff);
    return test::ReadFileBytes(folder.Path("a.tif"));
}

constexpr int kGrey = PHOTOMETRIC_MINISBLACK;
constexpr int kRgb = PHOTOMETRIC_RGB;
constexpr std::pair<ttag_t, int> kSeparate{TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE};

TEST(Tiff, ReadsEveryKindOfSample)
{
    // Expected colours are in the order blue, green, red, alpha. With white as 0, the 2-bit
    // samples 0 and 2 of byte 20 give 255 and 255 - 2 * 85 = 0x55. Premultiplied red 33 under
    // alpha 33 is divided back to FF, and green 11 to 55.
    ExpectPixels({
        {"white is 0", Tiff({{2, 1, 8, 1, PHOTOMETRIC_MINISWHITE, {Hex("00 F0")}}}), 8, "FF 0F"},
        {"2 bits", Tiff({{2, 1, 2, 1, PHOTOMETRIC_MINISWHITE, {Hex("20")}}}), 4, "FF FF FF 55 55 55", false,
         24},
        {"16-bit grey", Tiff({{1, 1, 16, 1, kGrey, {Hex("12 34")}}}), 48, "34 12 34 12 34 12"},
        {"grey and alpha",
         Tiff({{1, 1, 8, 2, kGrey, {Hex("10"), Hex("20")}, {kSeparate}, EXTRASAMPLE_UNASSALPHA}}), 32,
         "10 10 10 20", true},
        {"planes", Tiff({{2, 1, 8, 3, kRgb, {Hex("01 02"), Hex("03 04"), Hex("05 06")}, {kSeparate}}}), 24,
         "05 03 01 06 04 02"},
        {"premultiplied", Tiff({{1, 1, 8, 4, kRgb, {Hex("33 11 00 33")}, {}, EXTRASAMPLE_ASSOCALPHA}}), 32,
         "00 55 FF 33", true},
        // libtiff's own conversion leaves out the alpha of these, or refuses them.
        {"4-bit grey and alpha", Tiff({{2, 1, 4, 2, kGrey, {Hex("F5 3A")}, {}, EXTRASAMPLE_UNASSALPHA}}), 32,
         "FF FF FF 55  33 33 33 AA", true},
        {"palette and alpha",
         Tiff({{2,
                1,
                1,
                2,
                PHOTOMETRIC_PALETTE,
                {Hex("B0")},
                {},
                EXTRASAMPLE_UNASSALPHA,
                0,
                {0, 0xFFFF, 0, 0x8000, 0, 0x1000}}}),
         32, "10 80 FF 00  10 80 FF FF", true},
        {"8-bit palette and premultiplied alpha",
         Tiff({{1,
                1,
                8,
                2,
                PHOTOMETRIC_PALETTE,
                {Hex("01 80")},
                {},
                EXTRASAMPLE_ASSOCALPHA,
                0,
                [] {
                    std::vector<WORD> map(3 * 256);
                    // Entry 1 of the red, green and blue parts, which start at 0, 256 and 512.
                    // Alpha 80 about doubles the colours when it is divided out: red 0x40 * 255 /
                    // 128 rounds to 0x80.
                    map[1] = 0x4000, map[256 + 1] = 0x2000, map[512 + 1] = 0x1000;
                    return map;
                }()}}),
         32, "20 40 80 80", true},
        {"inks", Tiff({{1, 2, 8, 4, PHOTOMETRIC_SEPARATED, {Hex("FF 00 00 00  00 00 00 FF")}}}), 24,
         "FF FF 00  00 00 00"},
        {"turned", Tiff({{2, 2, 8, 1, kGrey, {Hex("01 02 03 04")}, {{TIFFTAG_ORIENTATION, 6}}}}), 8,
         "03 01 04 02"},
    });
}

TEST(Tiff, ReadsEveryCompression)
{
    const struct
    {
        int code, bits;
        const char* name;
    } cases[] = {{COMPRESSION_LZW, 8, "LZW"},
                 {COMPRESSION_ADOBE_DEFLATE, 8, "ZIPLIB"},
                 {COMPRESSION_PACKBITS, 8, "Run Length"},
                 {COMPRESSION_JPEG, 8, "JPEG"},
                 {COMPRESSION_CCITTFAX3, 1, "CCITT"},
                 {COMPRESSION_CCITTFAX4, 1, "CCITT"}};
    for (const auto& [code, bits, name] : cases) {
        const Bytes file = Tiff({{16, 16, bits, 1, kGrey, {}, {{TIFFTAG_COMPRESSION, code}}}});
        EXPECT_EQ(InfoOf(file).compression, name);
        EXPECT_EQ(PixelsOf(Loaded(file)), Bytes(16 * 16 * bits / 8, 0x60)) << name;
    }

    // The compression must stand first, as libtiff knows the JPEG colour mode only once that codec
    // is chosen. The mode lets the strip be given as RGB.
    const Tags jpeg{{TIFFTAG_COMPRESSION, COMPRESSION_JPEG}, {TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB}};
    const Bytes file = Tiff({{16, 16, 8, 3, PHOTOMETRIC_YCBCR, {}, jpeg}});
    EXPECT_EQ(PixelsOf(Loaded(file)), Bytes(16 * 16 * 3, 0x60));
}

/// Old-style JPEG as older programs wrote it: the tables and the frame header of a JPEG file are
/// an interchange stream of their own, the scan that follows is the one strip, and the tags are the frame's.
Bytes OldStyleJpegTiff(const Bytes& jpeg, WORD width, WORD height)
{
    constexpr BYTE kStartOfScan = 0xDA;
    // Starts behind the two-byte start-of-image marker. A segment is a two-byte marker and a
    // big-endian length that counts itself, so a length of 67 moves on by 69. After the last step
    // `scan` is past the scan header, at the compressed data.
    std::size_t scan = 2;
    while (jpeg.at(scan + 1) != kStartOfScan)
        scan += 2 + (jpeg.at(scan + 2) << 8 | jpeg.at(scan + 3));
    scan += 2 + (jpeg.at(scan + 2) << 8 | jpeg.at(scan + 3));

    constexpr WORD kShort = 3, kLong = 4;
    // Laid out like a directory entry, 12 bytes without padding, so that `sizeof entries` below
    // equals what is written. TIFF wants the entries in ascending order of tag.
    const struct
    {
        WORD tag, type;
        DWORD count, value;
    } entries[] = {
        {TIFFTAG_IMAGEWIDTH, kShort, 1, width},
        {TIFFTAG_IMAGELENGTH, kShort, 1, height},
        {TIFFTAG_BITSPERSAMPLE, kShort, 3, 0}, // an offset, set below
        {TIFFTAG_COMPRESSION, kShort, 1, COMPRESSION_OJPEG},
        {TIFFTAG_PHOTOMETRIC, kShort, 1, PHOTOMETRIC_YCBCR},
        {TIFFTAG_STRIPOFFSETS, kLong, 1, 0},
        {TIFFTAG_SAMPLESPERPIXEL, kShort, 1, 3},
        {TIFFTAG_ROWSPERSTRIP, kShort, 1, height},
        {TIFFTAG_STRIPBYTECOUNTS, kLong, 1, DWORD(jpeg.size() - scan)},
        {TIFFTAG_PLANARCONFIG, kShort, 1, PLANARCONFIG_CONTIG},
        {TIFFTAG_JPEGPROC, kShort, 1, JPEGPROC_BASELINE},
        {TIFFTAG_JPEGIFOFFSET, kLong, 1, 0},
        {TIFFTAG_JPEGIFBYTECOUNT, kLong, 1, DWORD(scan)},
        {TIFFTAG_YCBCRSUBSAMPLING, kShort, 2, 2 | 2 << 16},
    };
    // Header, entry count, 14 entries and the link to a next directory: 8 + 2 + 168 + 4 = 182. The
    // three 16-bit sample depths take 6 bytes more, so the JPEG data starts at 188.
    const DWORD samples = 8 + 2 + sizeof entries + 4;
    const DWORD start = samples + 6;
    test::Record file;
    file.Put(Hex("49 49 2A 00"), DWORD(8), WORD(std::size(entries)));
    for (auto [tag, type, count, value] : entries) {
        value = tag == TIFFTAG_BITSPERSAMPLE  ? samples
                : tag == TIFFTAG_STRIPOFFSETS ? start + DWORD(scan)
                : tag == TIFFTAG_JPEGIFOFFSET ? start
                                              : value;
        file.Put(tag, type, count, value);
    }
    file.Put(DWORD(0), WORD(8), WORD(8), WORD(8), jpeg);
    return file;
}

TEST(Tiff, ReadsOldStyleJpeg)
{
    // The pixels are those that Pillow reads from the same file.
    const Bytes file = OldStyleJpegTiff(Saved(Gradient(8, 4), {Format::Jpeg, 24, 12}), 8, 4);
    EXPECT_EQ(InfoOf(file).bitsPerPixel, 24);
    EXPECT_EQ(PixelsOf(Loaded(file)),
              Hex("00 0B B5 00 0E B8 3E 0A B5 41 0D B8 7D 0B B2 81 0F B6 BE 0B B4 C0 0D B6 "
                  "1F 30 DA 22 33 DD 63 2F DA 66 32 DD A2 30 D7 A6 34 DB E3 30 D9 E5 32 DB "
                  "00 8D B5 00 8F B7 39 8B B4 3D 8F B8 7A 8D B3 7D 90 B6 B9 8B B5 BC 8E B8 "
                  "1B B1 D9 1E B4 DC 5E B0 D9 62 B4 DD 9E B1 D7 A2 B5 DB DE B0 DA E1 B3 DD"));
}

TEST(Tiff, CutsTilesAtTheEdges)
{
    // Two tiles across and two down, numbered row by row. Column 15 is the last of the left tiles
    // and only columns 16 and 17 come from the right ones; the two bytes that pad the row from 18
    // to 20 must stay 0.
    const std::vector tiles{Bytes(256, 1), Bytes(256, 2), Bytes(256, 3), Bytes(256, 4)};
    const Bitmap loaded =
        Loaded(Tiff({{18, 17, 8, 1, kGrey, tiles, {{TIFFTAG_TILEWIDTH, 16}, {TIFFTAG_TILELENGTH, 16}}}}));
    ASSERT_EQ(loaded.Height(), 17);
    EXPECT_TRUE(std::ranges::equal(loaded.Row(15).subspan(15), Hex("01 02 02 00 00")));
    EXPECT_TRUE(std::ranges::equal(loaded.Row(16).subspan(15), Hex("03 04 04 00 00")));
}

TEST(Tiff, ListsAndLoadsReducedResolutions)
{
    const Tags reduced{{TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE}};
    const Page full{16, 8, 8, 1, kGrey}, half{8, 4, 8, 1, kGrey, {}, reduced, {}, 2},
        quarter{4, 2, 8, 1, kGrey, {}, reduced, {}, 4};
    // The reduced page behind a second full one does not make a pyramid. Below, the reductions
    // follow the first page and do; their sizes are listed from the largest down, whatever their
    // order in the file.
    EXPECT_EQ(InfoOf(Tiff({full, full, half})).format, Format::Tiff);

    const Bytes file = Tiff({full, quarter, half, full});
    EXPECT_EQ(InfoOf(file).format, Format::TiffPyramid);
    const test::TempFolder folder;
    test::WriteFileBytes(folder.Path("a.tif"), file);
    std::vector<SIZE> sizes;
    ASSERT_EQ(GetStoredSizes(folder.Path("a.tif"), sizes), Result::Success);
    EXPECT_TRUE(std::ranges::equal(sizes, std::array{16, 8, 4}, {}, &SIZE::cx));

    const auto at = [&](LONG width, LONG height) {
        return PixelsOf(Loaded(file, {.storedSize = {width, height}}));
    };
    // The fill byte tells which page was loaded. The smallest one that covers the request is
    // taken: 4 by 3 is too high for the 4 by 2 page, so the 8 by 4 page serves. No size, or one
    // too large, gives the full picture.
    EXPECT_EQ(at(4, 2), Bytes(8, 4));
    EXPECT_EQ(at(4, 3), Bytes(32, 2));
    EXPECT_EQ(at(0, 0), Bytes(128, 0x60));
    EXPECT_EQ(at(99, 99), Bytes(128, 0x60));
}

TEST(Tiff, SurvivesHostileDirectories)
{
    Bytes looped = Tiff({{2, 1, 8, 1, kGrey, {}, {{TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE}}}});
    // The values of this page all fit into their entries, so the file ends with the link to the
    // next directory. Copying the header's offset there makes the directory its own successor, and
    // a reader that just follows links would never finish.
    std::copy_n(looped.begin() + 4, 4, looped.end() - 4);
    EXPECT_EQ(InfoOf(looped).format, Format::Tiff);
    EXPECT_EQ(PixelsOf(Loaded(looped)), Hex("60 60"));

    Bitmap bitmap;
    EXPECT_EQ(LoadMemory(Tiff({{60000, 60000, 8, 1, kGrey, {Hex("00")}}}), bitmap), Result::NoMemory);
    EXPECT_EQ(
        LoadMemory(Tiff({{1, 1, 32, 1, kGrey, {}, {{TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP}}}}), bitmap),
        Result::BadFormat);
    // A tile of 32768 by 32768 bytes is 1 GiB, claimed for a picture of one pixel.
    const Tags hugeTile{{TIFFTAG_TILEWIDTH, 32768}, {TIFFTAG_TILELENGTH, 32768}};
    EXPECT_EQ(LoadMemory(Tiff({{1, 1, 8, 1, kGrey, {Hex("00")}, hugeTile}}), bitmap), Result::Malformed);
}

} // namespace
} // namespace kit
