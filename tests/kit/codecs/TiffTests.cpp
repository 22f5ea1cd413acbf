#include "Fixtures.h"

#include <tiffio.h>

#include <algorithm>

namespace kit {
namespace {

using Tags = std::vector<std::pair<ttag_t, int>>;

struct Page
{
    int width, height, bits, samples, photometric;
    /// The strips or tiles as stored; with none, one strip is filled with `level` and compressed.
    std::vector<Bytes> blocks;
    Tags tags;
    std::optional<WORD> extraSample;
    BYTE level = 0x60;
};

void WritePage(TIFF* tiff, Page page)
{
    Tags tags{{TIFFTAG_IMAGEWIDTH, page.width},        {TIFFTAG_IMAGELENGTH, page.height},
              {TIFFTAG_BITSPERSAMPLE, page.bits},      {TIFFTAG_SAMPLESPERPIXEL, page.samples},
              {TIFFTAG_PHOTOMETRIC, page.photometric}, {TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG}};
    tags.insert(tags.end(), page.tags.begin(), page.tags.end());
    for (const auto& [tag, value] : tags)
        TIFFSetField(tiff, tag, value);
    if (page.extraSample)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &*page.extraSample);

    const auto write = TIFFIsTiled(tiff) ? TIFFWriteRawTile : TIFFWriteRawStrip;
    for (std::size_t i = 0; i < page.blocks.size(); ++i)
        EXPECT_GT(write(tiff, i, page.blocks[i].data(), page.blocks[i].size()), 0);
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

    const Tags jpeg{{TIFFTAG_COMPRESSION, COMPRESSION_JPEG}, {TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB}};
    const Bytes file = Tiff({{16, 16, 8, 3, PHOTOMETRIC_YCBCR, {}, jpeg}});
    EXPECT_EQ(PixelsOf(Loaded(file)), Bytes(16 * 16 * 3, 0x60));
}

TEST(Tiff, CutsTilesAtTheEdges)
{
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
    EXPECT_EQ(at(4, 2), Bytes(8, 4));
    EXPECT_EQ(at(4, 3), Bytes(32, 2));
    EXPECT_EQ(at(0, 0), Bytes(128, 0x60));
    EXPECT_EQ(at(99, 99), Bytes(128, 0x60));
}

TEST(Tiff, SurvivesHostileDirectories)
{
    Bytes looped = Tiff({{2, 1, 8, 1, kGrey, {}, {{TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE}}}});
    std::copy_n(looped.begin() + 4, 4, looped.end() - 4);
    EXPECT_EQ(InfoOf(looped).format, Format::Tiff);
    EXPECT_EQ(PixelsOf(Loaded(looped)), Hex("60 60"));

    Bitmap bitmap;
    EXPECT_EQ(LoadMemory(Tiff({{60000, 60000, 8, 1, kGrey, {Hex("00")}}}), bitmap), Result::NoMemory);
    EXPECT_EQ(
        LoadMemory(Tiff({{1, 1, 32, 1, kGrey, {}, {{TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP}}}}), bitmap),
        Result::BadFormat);
    const Tags hugeTile{{TIFFTAG_TILEWIDTH, 32768}, {TIFFTAG_TILELENGTH, 32768}};
    EXPECT_EQ(LoadMemory(Tiff({{1, 1, 8, 1, kGrey, {Hex("00")}, hugeTile}}), bitmap), Result::Malformed);
}

} // namespace
} // namespace kit
