// Image files: what the module writes, and the variants that it only reads.

#include "support/Streams.h"
#include "targets/Elements.h"
#include "targets/Samples.h"
#include "targets/Seeds.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <numeric>

namespace fuzz {

using namespace test;

namespace {

// These numbers go to SaveFileToStream unchanged, so they are not free to be renumbered.
enum Format : long
{
    kGif = 2,
    kTiff = 3,
    kTga = 4,
    kBmp = 6,
    kPng = 75,
};

/// Odd, so that rows end within a byte and blocks within a row.
constexpr int kWidth = 5;
constexpr int kHeight = 3;

// The variants made by hand come first, then the sample bitmap as the module saves it at each of
// the depths.
Seeds WithWritten(Format format, std::initializer_list<long> depths, std::vector<Bytes> files)
{
    for (const long depth : depths)
        files.push_back(Written(
            [&](IStream* stream) { return SampleBitmap()->SaveFileToStream(stream, format, depth, 0); }));
    return Whole(files);
}

// Counts 0, 1, 2 and so on, and starts again at 0 after 255, so neighbouring samples differ and a
// seed is the same on each run.
Bytes Ramp(std::size_t size)
{
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}

// The header must already contain its colours or masks, because the pixels are said to start right
// after it. With a 40-byte header and two colours of 4 bytes, the offset is 14 + 48 = 62, and 24
// bytes of pixels make a file of 86.
Bytes Bmp(const Bytes& header, const Bytes& pixels)
{
    const DWORD offset = sizeof(BITMAPFILEHEADER) + header.size();
    return Record().Put(BytesOf("BM"), DWORD(offset + pixels.size()), DWORD{0}, offset, header, pixels);
}

// A negative height stores the rows from the top down. Up to 8 bits the colours must be exactly
// two palette entries, since that count is written; above that they are the channel masks, or
// empty, and the count is 0.
Bytes BmpHeader(LONG height, WORD depth, DWORD compression, const char* colors)
{
    const DWORD used = depth <= 8 ? 2 : 0;
    return Record().Put(
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, height, 1, depth, compression, 0, 0, 0, used},
        Hex(colors));
}

/// Stored without compression, so that edits reach the filters and the samples.
Bytes Png(int colorType, int depth, int interlace, bool transparent)
{
    Bytes file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const auto write = [](png_structp writer, png_bytep bytes, std::size_t size) {
        auto& written = *static_cast<Bytes*>(png_get_io_ptr(writer));
        written.insert(written.end(), bytes, bytes + size);
    };
    png_set_write_fn(png, &file, write, nullptr);
    png_set_compression_level(png, Z_NO_COMPRESSION);
    // The row size asked for below follows from these values, so they have to be set first.
    png_set_IHDR(png, info, kWidth, kHeight, depth, colorType, interlace, 0, 0);
    png_set_pHYs(png, info, 3000, 3000, PNG_RESOLUTION_METER);
    const png_color palette[] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, std::size(palette));
    const png_byte alpha[] = {0, 128};
    const png_color_16 clear = {};
    // One call serves all colour types: a palette takes the two alpha values for its first two
    // entries, while grey and RGB take the one clear colour, which is black. Types that have an
    // alpha channel must not ask for this, as PNG allows no such chunk beside one.
    if (transparent)
        png_set_tRNS(png, info, alpha, std::size(alpha), &clear);

    Bytes row = Ramp(png_get_rowbytes(png, info));
    // All rows point to the same bytes. At 8 bits with a palette the pixels are 0 to 4, so the
    // last one lies just past the four colours.
    std::vector<png_bytep> rows(kHeight, row.data());
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, 0, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

// The seeds fill this in by position, so the order of the fields matters. Whatever is not named
// here goes into the tags.
struct TiffPage
{
    int bits, samples, photometric, compression;
    std::vector<std::pair<ttag_t, int>> tags;
    int width = kWidth;
};

void WritePage(TIFF* tiff, const TiffPage& page)
{
    std::vector<std::pair<ttag_t, int>> tags = {
        {TIFFTAG_IMAGEWIDTH, page.width},           {TIFFTAG_IMAGELENGTH, kHeight},
        {TIFFTAG_BITSPERSAMPLE, page.bits},         {TIFFTAG_SAMPLESPERPIXEL, page.samples},
        {TIFFTAG_PHOTOMETRIC, page.photometric},    {TIFFTAG_COMPRESSION, page.compression},
        {TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG}};
    // The page's own tags come last for two reasons: they can override the basic ones, as separate
    // planes do, and those that belong to a codec, such as the predictor or the JPEG colour mode,
    // are known to libtiff only once the compression is set.
    tags.insert(tags.end(), page.tags.begin(), page.tags.end());
    for (const auto& [tag, value] : tags)
        TIFFSetField(tiff, tag, value);
    const WORD alpha = EXTRASAMPLE_ASSOCALPHA;
    // An even number of samples means that the last one is alpha: 2 are grey and alpha, 4 are RGB
    // and alpha. Separated pages are left out, since their four samples are all inks.
    if (page.samples % 2 == 0 && page.photometric != PHOTOMETRIC_SEPARATED)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    // libtiff reads two to the power of the sample's bits from each of the three arrays, so four
    // levels serve a palette of 2 bits and no wider one. All channels share them, which makes the
    // colours greys.
    const WORD levels[] = {0, 0x5555, 0xAAAA, 0xFFFF};
    if (page.photometric == PHOTOMETRIC_PALETTE)
        TIFFSetField(tiff, TIFFTAG_COLORMAP, levels, levels, levels);

    const bool tiled = TIFFIsTiled(tiff);
    // With separate planes the count covers the blocks of every plane, so one loop fills them all.
    for (DWORD block = 0; block < (tiled ? TIFFNumberOfTiles : TIFFNumberOfStrips)(tiff); ++block) {
        // Filled anew for each block, since libtiff may swap bytes or apply the predictor within
        // the buffer it is given. A tile is always given in full, even where it reaches beyond the
        // picture.
        Bytes samples = Ramp((tiled ? TIFFTileSize : TIFFStripSize)(tiff));
        (tiled ? TIFFWriteEncodedTile : TIFFWriteEncodedStrip)(tiff, block, samples.data(), samples.size());
    }
    // Ends this page and clears the tags, so the next page starts from none.
    TIFFWriteDirectory(tiff);
}

/// The mode is libtiff's: "wb" for big-endian, "w8" for 64-bit offsets.
Bytes Tiff(const char* mode, std::initializer_list<TiffPage> pages, bool asChildren = false)
{
    const TempFolder folder;
    TIFF* const tiff = TIFFOpen(folder.Path("seed").c_str(), mode);
    // Only the number of children matters: the offsets are placeholders that libtiff fills in as
    // it writes them. There must be at least one page, or the subtraction wraps.
    const std::vector<toff_t> children(pages.size() - 1);
    // Set before the first page is written, so that it belongs to that page; libtiff then takes
    // the directories that follow as its children instead of as further pages.
    if (asChildren)
        TIFFSetField(tiff, TIFFTAG_SUBIFD, static_cast<int>(children.size()), children.data());
    for (const TiffPage& page : pages)
        WritePage(tiff, page);
    // Closing writes out what is still buffered, so it has to come before the file is read.
    TIFFClose(tiff);
    return ReadFileBytes(folder.Path("seed"));
}

Bytes Jpeg(J_COLOR_SPACE space, int components, const std::function<void(jpeg_compress_struct&)>& adjust = {})
{
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    // The library reports errors through this from its first call on, so it is set before the
    // compressor is created.
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_mem_dest(&jpeg, &memory, &size);
    // One more than 16, so a picture with halved chroma needs a second block across, nearly all of
    // it padding.
    jpeg.image_width = 17;
    jpeg.image_height = kHeight;
    jpeg.input_components = components;
    jpeg.in_color_space = space;
    // The defaults depend on the input colour space, which must be set by now, and they overwrite
    // earlier choices, so the adjustments come after them.
    jpeg_set_defaults(&jpeg);
    jpeg.optimize_coding = TRUE;
    if (adjust)
        adjust(jpeg);

    jpeg_start_compress(&jpeg, TRUE);
    Bytes samples = Ramp(jpeg.image_width * components);
    // Every scanline is the same ramp. All of them have to be written, as finishing early is an
    // error to the library.
    for (JSAMPROW row = samples.data(); jpeg.next_scanline < jpeg.image_height;)
        jpeg_write_scanlines(&jpeg, &row, 1);
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    // The pointer and the size are final only once compression has finished. The library allocated
    // the buffer and leaves it to the caller, so it is copied and then freed.
    const Bytes file(memory, memory + size);
    std::free(memory);
    return file;
}

// Without the JFIF header the file has no application segment of its own, so one that is put in by
// JpegWithSegment is the first that a reader meets.
Bytes BareJpeg()
{
    return Jpeg(JCS_GRAYSCALE, 1, [](auto& jpeg) { jpeg.write_JFIF_header = FALSE; });
}

Bytes JpegWithSegment(BYTE marker, const Bytes& payload)
{
    // The length is big-endian and counts its own two bytes but not the marker: a payload of 100
    // bytes is written as 00 66. The payload can therefore have 65533 bytes at most.
    const Bytes segment = Record().Put(BYTE{0xFF}, marker, _byteswap_ushort(payload.size() + 2), payload);
    Bytes file = BareJpeg();
    // The first two bytes are the marker that starts the image, which must stay in front.
    file.insert(file.begin() + 2, segment.begin(), segment.end());
    return file;
}

/// A main directory, one of camera settings, and one for the thumbnail.
Bytes ExifJpeg(bool bigEndian)
{
    struct Entry
    {
        WORD tag, type;
        DWORD count, value;
    };
    // Offsets count from the byte order mark. The header takes 8 bytes and the shared values 24; a
    // directory takes 6 bytes, for its count and its link, and 12 for each entry. That puts the
    // main directory at 32, the camera's at 110, the thumbnail's at 188 and the thumbnail itself
    // at 218. Adding an entry or a value means changing these sums as well.
    constexpr DWORD kValues = 8, kMain = kValues + 24, kCamera = kMain + 6 + 12 * 6,
                    kStamp = kCamera + 6 + 12 * 6;
    constexpr DWORD kStampFile = kStamp + 6 + 12 * 2;
    const Bytes stamp = BareJpeg();

    Record block;
    const auto word = [&](WORD value) { block.Put(bigEndian ? _byteswap_ushort(value) : value); };
    const auto dword = [&](DWORD value) { block.Put(DWORD(bigEndian ? _byteswap_ulong(value) : value)); };
    const auto directory = [&](std::initializer_list<Entry> entries, DWORD next) {
        word(entries.size());
        for (const Entry& entry : entries) {
            word(entry.tag);
            word(entry.type);
            dword(entry.count);
            // A single short sits in the first two bytes of the four-byte field. The orientation 6
            // must read 00 06 00 00 in big-endian order, so it is shifted up before its bytes are
            // swapped.
            dword(bigEndian && entry.type == TIFF_SHORT && entry.count == 1 ? entry.value << 16
                                                                            : entry.value);
        }
        dword(next);
    };
    block.Put(BytesOf(bigEndian ? "MM" : "II"));
    word(TIFF_VERSION_CLASSIC);
    // The first number is the header's link to the main directory, and the other six are the 24
    // bytes of shared values. They begin with 300 / 1, the resolution, and the maker's name starts
    // 8 bytes in.
    for (const DWORD value : {kMain, 300ul, 1ul, 0x41424344ul, 0x45460000ul, 7ul, 2ul})
        dword(value);
    // The camera settings are reached only through their entry here, while the thumbnail's
    // directory is the next one in the chain.
    directory({{TIFFTAG_MAKE, TIFF_ASCII, 8, kValues + 8},
               {TIFFTAG_ORIENTATION, TIFF_SHORT, 1, ORIENTATION_RIGHTTOP},
               {TIFFTAG_XRESOLUTION, TIFF_RATIONAL, 1, kValues},
               {TIFFTAG_YRESOLUTION, TIFF_RATIONAL, 1, kValues},
               {TIFFTAG_RESOLUTIONUNIT, TIFF_SHORT, 1, RESUNIT_CENTIMETER},
               {TIFFTAG_EXIFIFD, TIFF_LONG, 1, kCamera}},
              kStamp);
    // Several entries point to the same shared values under different types, and none reaches past
    // their 24 bytes: the longest, two rationals, takes 16. The version is spelled the same in
    // both byte orders.
    directory({{EXIFTAG_ISOSPEEDRATINGS, TIFF_SHORT, 3, kValues},
               {EXIFTAG_EXIFVERSION, TIFF_UNDEFINED, 4, 0x30323230},
               {EXIFTAG_EXPOSUREBIASVALUE, TIFF_SRATIONAL, 2, kValues},
               {EXIFTAG_MAKERNOTE, TIFF_BYTE, 9, kValues},
               {EXIFTAG_PIXELXDIMENSION, TIFF_SLONG, 1, 17},
               {EXIFTAG_GAMMA, TIFF_DOUBLE, 1, kValues}},
              0);
    directory({{TIFFTAG_JPEGIFOFFSET, TIFF_LONG, 1, kStampFile},
               {TIFFTAG_JPEGIFBYTECOUNT, TIFF_LONG, 1, DWORD(stamp.size())}},
              0);
    // The thumbnail has to follow the block directly, because its offset is the block's size. The
    // identifier in front is not counted in any offset.
    return JpegWithSegment(JPEG_APP0 + 1, Record().Put("Exif\0", block, stamp));
}

} // namespace

Seeds BmpSeeds()
{
    constexpr char kTwoColors[] = "00000000 FF804000";
    // Ten bits each for red, green and blue, and the top two for alpha. Its single row of five
    // pixels takes 20 bytes.
    const BITMAPV4HEADER withAlpha = {
        sizeof(withAlpha), kWidth,  1,     1,         32, BI_BITFIELDS, 0, 0, 0, 0, 0,
        0x3FF00000,        0xFFC00, 0x3FF, 0xC0000000};
    // Uncompressed rows are padded to four bytes: five pixels take 8 bytes at 8 bits, 12 at 16
    // bits and 4 at 1 bit, hence 24, 36 and 12 bytes for three rows. The ramp at 8 bits also gives
    // pixel values beyond the two colours.
    return WithWritten(
        kBmp, {1, 4, 16, 24, 32, 48, 64},
        {
            Bmp(BmpHeader(-kHeight, 8, BI_RGB, kTwoColors), Ramp(24)),
            Bmp(BmpHeader(kHeight, 8, BI_RLE8, kTwoColors),
                Hex("0201 0003 000100 00 0000 0002 0101 0301 0001")),
            Bmp(BmpHeader(kHeight, 4, BI_RLE4, kTwoColors), Hex("0201 0003 0100 0000 0002 0101 0310 0001")),
            Bmp(BmpHeader(kHeight, 16, BI_BITFIELDS, "00F80000 E0070000 1F000000"), Ramp(36)),
            Bmp(Record().Put(withAlpha), Ramp(20)),
            Bmp(Record().Put(BITMAPCOREHEADER{sizeof(BITMAPCOREHEADER), kWidth, kHeight, 1, 1}, Ramp(6)),
                Ramp(12)),
        });
}

Seeds TgaSeeds()
{
    // Run-length forms: with a colour map, in true colour from the top right, and in grey with a comment.
    return WithWritten(
        kTga, {16, 24, 32},
        {
            Hex("00 01 09 0100 0200 18 00000000 0300 0200 08 00  102030 405060  83 01 01 0201"),
            Hex("00 01 01 0000 0200 10 00000000 0300 0100 08 00  1F00 E003  000100"),
            Hex("00 00 0A 0000 0000 00 00000000 0300 0200 20 38  84 10203040 00 50607080"),
            Hex("02 00 0B 0000 0000 00 00000000 0300 0200 08 20  4142  82 10 02 203040"),
        });
}

Seeds GifSeeds()
{
    // Interlaced, with a transparent colour and a palette of its own, inside a larger screen.
    return WithWritten(
        kGif, {1, 4},
        {
            Hex("474946383961 0400 0400 80 00 00 000000 FFFFFF  21 F9 04 01 0000 01 00  21 FE 02 4142 00"
                "2C 0100 0100 0200 0200 C0 FF0000 0000FF  02 03 44 02 05 00  3B"),
        });
}

Seeds PngSeeds()
{
    return WithWritten(kPng, {16, 24},
                       {
                           Png(PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_ADAM7, false),
                           Png(PNG_COLOR_TYPE_GRAY, 4, PNG_INTERLACE_NONE, true),
                           Png(PNG_COLOR_TYPE_GRAY, 16, PNG_INTERLACE_NONE, false),
                           Png(PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE, false),
                           Png(PNG_COLOR_TYPE_PALETTE, 2, PNG_INTERLACE_ADAM7, true),
                           Png(PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, false),
                           Png(PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, true),
                           Png(PNG_COLOR_TYPE_RGB_ALPHA, 16, PNG_INTERLACE_ADAM7, false),
                       });
}

void RepairPng(Bytes& file)
{
    // After the signature, each chunk is its length, its name, its data and the checksum of those two.
    constexpr std::size_t kSignature = 8, kField = 4;
    // A chunk without data still takes 12 bytes, so the walk ends when fewer are left, and a file
    // below 20 bytes stays as it is.
    for (std::size_t at = kSignature; at + 3 * kField <= file.size();) {
        const std::size_t length = png_get_uint_32(&file[at]);
        // Compared by subtracting from the size, which the loop's condition keeps from going below
        // zero, so a huge length cannot wrap the sum. From such a chunk on, the checksums stay as
        // they are.
        if (length > file.size() - at - 3 * kField)
            return;
        // For a first chunk at 8 with 13 bytes of data, the checksum covers 17 bytes from 12 and
        // is stored at 29; the next chunk starts at 33.
        png_save_uint_32(&file[at + 2 * kField + length], crc32(0, &file[at + kField], kField + length));
        at += 3 * kField + length;
    }
}

Seeds TiffSeeds()
{
    constexpr std::pair<ttag_t, int> kPlanes = {TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE};
    // TIFF wants tile sides in multiples of 16, so even the smallest tile is larger than most of
    // these pictures.
    constexpr std::pair<ttag_t, int> kTileWidth = {TIFFTAG_TILEWIDTH, 16},
                                     kTileLength = {TIFFTAG_TILELENGTH, 16};
    constexpr std::pair<ttag_t, int> kStrips = {TIFFTAG_ROWSPERSTRIP, 1};
    // The layouts vary along with the colours and the codecs: a width of 17 needs two tiles, one
    // row per strip gives three strips, and separate planes give a strip for each of four samples.
    return WithWritten(
        kTiff, {4, 24},
        {
            Tiff("w", {{1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, {kTileWidth, kTileLength}, 17}}),
            Tiff("w", {{1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX3}}),
            Tiff("wb", {{2, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS, {kStrips}}}),
            Tiff("wb", {{16,
                         2,
                         PHOTOMETRIC_MINISBLACK,
                         COMPRESSION_NONE,
                         {{TIFFTAG_ORIENTATION, ORIENTATION_LEFTBOT}}}}),
            Tiff("w",
                 {{8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, {{TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL}}}}),
            Tiff("w8", {{16, 4, PHOTOMETRIC_RGB, COMPRESSION_NONE, {kPlanes}}}),
            Tiff("w", {{8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, {kTileWidth, kTileLength}}}),
            Tiff("w", {{8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE, {kStrips}}}),
            Tiff("w", {{8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_NONE}}),
            Tiff("w", {{8, 3, PHOTOMETRIC_CIELAB, COMPRESSION_NONE}}),
            Tiff("w",
                 {{8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG, {{TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB}}}}),
        });
}

Seeds TiffPyramidSeeds()
{
    const TiffPage full = {8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE};
    // Two pixels wide but as high as the full picture, since the height is the same for all pages.
    const TiffPage reduced = {
        8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, {{TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE}}, 2};
    // The reduced picture is tried both as a second page and as a child of the first.
    return Whole({Tiff("w", {full, reduced}), Tiff("w", {full, reduced, reduced}, true)});
}

Seeds JpegSeeds()
{
    // YCCK is chosen after the defaults and changes only how the CMYK samples are stored. A
    // restart interval of 1 puts a marker between the two blocks of the picture. Arithmetic coding
    // has no Huffman tables to optimize, so that option is turned off with it.
    return Whole({
        BareJpeg(),
        ExifJpeg(false),
        Jpeg(JCS_RGB, 3),
        Jpeg(JCS_CMYK, 4),
        Jpeg(JCS_CMYK, 4, [](auto& jpeg) { jpeg_set_colorspace(&jpeg, JCS_YCCK); }),
        Jpeg(JCS_RGB, 3, [](auto& jpeg) { jpeg_simple_progression(&jpeg); }),
        Jpeg(JCS_RGB, 3, [](auto& jpeg) { jpeg.restart_interval = 1; }),
        Jpeg(JCS_RGB, 3, [](auto& jpeg) { jpeg.arith_code = TRUE, jpeg.optimize_coding = FALSE; }),
    });
}

Seeds JpegHeaderSeeds()
{
    // The ramps hold thumbnails of two pixels by one: 6 bytes in RGB, or a palette of 256 colours
    // at 3 bytes each followed by two indexes.
    return Whole({
        ExifJpeg(false),
        ExifJpeg(true),
        ExifJpeg(false),
        ExifJpeg(true),
        JpegWithSegment(JPEG_APP0, Record().Put("JFIF", Hex("0102 02 0076 0076 02 01"), Ramp(6))),
        JpegWithSegment(JPEG_APP0, Record().Put("JFXX", Hex("10"), BareJpeg())),
        JpegWithSegment(JPEG_APP0, Record().Put("JFXX", Hex("11 02 01"), Ramp(3 * 256 + 2))),
        JpegWithSegment(JPEG_APP0, Record().Put("JFXX", Hex("13 02 01"), Ramp(6))),
    });
}

} // namespace fuzz
