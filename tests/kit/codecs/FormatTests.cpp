// The kinds of BMP, TGA, GIF and PNG file that the kit reads but does not write, laid out by hand.

#include "Fixtures.h"

#include <zlib.h>

namespace kit {
namespace {

using test::Record;

/// `tables` are the masks or the palette.
Bytes Bmp(int width, int height, WORD bits, DWORD compression, const char* tables, const char* pixels)
{
    // The file header takes 14 bytes and the info header 40, and the pixels follow the tables.
    // Three masks of four bytes put them at 66. The file size stays zero, and the loader has to
    // cope with that.
    const DWORD offset = 54 + Hex(tables).size();
    return Record().Put(Hex("42 4D"), 0, 0, offset, BITMAPINFOHEADER{40, width, height, 1, bits, compression},
                        Hex(tables), Hex(pixels));
}

Bytes BigEndian(DWORD value)
{
    return Record().Put(_byteswap_ulong(value));
}

Bytes Chunk(const std::string& name, const Bytes& data)
{
    // The checksum covers the name and the data but not the length, and the length counts the data
    // alone.
    const Bytes body = Record().Put(Bytes(name.begin(), name.end()), data);
    return Record().Put(BigEndian(data.size()), body, BigEndian(crc32(0, body.data(), body.size())));
}

/// `kind` is the last five bytes of the header, and each row of `rows` begins with its filter.
Bytes Png(DWORD width, DWORD height, const char* kind, const char* rows, const Bytes& chunks = {})
{
    const Bytes plain = Hex(rows);
    // compress needs room for the worst case and then sets size to what it used, so the buffer is
    // cut down afterwards.
    uLongf size = compressBound(plain.size());
    Bytes packed(size);
    compress(packed.data(), &size, plain.data(), plain.size());
    packed.resize(size);
    // Extra chunks go between the header and the pixels, where a palette and its transparency have
    // to stand.
    return Record().Put(Hex("89 50 4E 47 0D 0A 1A 0A"),
                        Chunk("IHDR", Record().Put(BigEndian(width), BigEndian(height), Hex(kind))), chunks,
                        Chunk("IDAT", packed), Chunk("IEND", {}));
}

TEST(Bmp, WritesTheUsualLayout)
{
    Bitmap bitmap;
    ASSERT_EQ(bitmap.Create(1, 2, 24, RowOrder::TopDown), Result::Success);
    bitmap.Row(0)[2] = 0xAA;
    bitmap.Row(1)[0] = 0xBB;
    // A row of one pixel takes three bytes and one of padding, so two rows make the file 54 + 8 =
    // 62 bytes. The bottom row is written first although the bitmap is top-down, which puts BB
    // ahead of AA.
    const Bytes expected =
        Record().Put(Hex("42 4D"), 62, 0, 54, BITMAPINFOHEADER{40, 1, 2, 1, 24, BI_RGB, 8, 3780, 3780},
                     Hex("BB 00 00 00  00 00 AA 00"));
    EXPECT_EQ(Saved(bitmap, {Format::Bmp}), expected);
}

TEST(Bmp, OtherProgramsSeeTheHighBytesOfADeepPicture)
{
    Bitmap bitmap;
    ASSERT_EQ(bitmap.Create(1, 1, 48), Result::Success);
    std::ranges::copy(Hex("01 A1 02 A2 03 A3"), bitmap.Row(0).begin());
    const Bytes file = Saved(bitmap, {Format::Bmp});
    // These are the reserved bytes of the file header, which mark the deep form. Byte 28 holds the
    // depth that other readers see, and the pixels follow as an ordinary 24-bit picture of the
    // high bytes and then a second one of the low bytes, each padded to four.
    EXPECT_EQ(Bytes(file.begin() + 6, file.begin() + 10), Hex("51 4C 10 00"));
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()), Hex("A1 A2 A3 00  01 02 03 00"));
}

// Masked channels are stretched to the full range: in 5-6-5 the pixel 0x0400 has green 32 of 63,
// which rounds to 130 or 0x82. A fourth byte without a mask of its own is not alpha and loads as
// FF.
TEST(Bmp, ReadsEveryForm)
{
    const char* const palette = "00 00 00 00  10 20 30 00";
    // In the 8-bit runs, a run of nine stops at the fourth pixel of the bottom row. The next row
    // takes three literal indices and a padding byte, then a move of (0, 1) goes up to column 3 of
    // the top row, where 05 is set. Pixels that are skipped stay 0, and whatever is drawn after a
    // move out of the picture is dropped. A 4-bit run alternates its two halves, so 03 12 gives 1,
    // 2, 1.
    ExpectPixels({
        {"top-down", Bmp(1, -2, 24, BI_RGB, "", "01 02 03 00  04 05 06 00"), 24, "01 02 03 04 05 06"},
        {"unused fourth bytes", Bmp(1, 1, 32, BI_RGB, "", "01 02 03 00"), 32, "01 02 03 FF"},
        {"5-6-5", Bmp(2, 1, 16, BI_BITFIELDS, "00 F8 00 00 E0 07 00 00 1F 00 00 00", "00 F8 00 04"), 24,
         "00 00 FF  00 82 00"},
        {"4-4-4-4", Bmp(1, 1, 16, 6, "00 0F 00 00 F0 00 00 00 0F 00 00 00 00 F0 00 00", "21 43 00 00"), 32,
         "11 22 33 44", true},
        {"empty and full masks",
         Bmp(1, 1, 32, BI_BITFIELDS, "FF FF FF FF 00 00 00 00 00 00 00 80", "FF FF FF FF"), 24, "FF 00 FF"},
        {"8-bit runs",
         Bmp(4, 3, 8, BI_RLE8, palette, "09 07 00 00  00 03 01 02 03 00  00 02 00 01  01 05 00 01"), 8,
         "00 00 00 05  01 02 03 00  07 07 07 07"},
        {"4-bit runs", Bmp(6, 1, 4, BI_RLE4, palette, "03 12  00 03 34 50  00 01"), 4, "12 13 45"},
        {"a move out of the picture", Bmp(2, 1, 8, BI_RLE8, palette, "01 01  00 02 FF FF  05 05"), 8,
         "01 00"},
        {"the oldest header",
         Record().Put(Hex("42 4D"), 0, 0, 32, BITMAPCOREHEADER{12, 2, 1, 1, 1},
                      Hex("01 02 03 04 05 06  80 00 00 00")),
         1, "04 05 06 01 02 03", false, 24},
    });
}

TEST(Tga, ReadsEveryForm)
{
    // The first run has three pixels and so goes on into the second row; rows are stored from the
    // bottom, which puts 07 09 on top. The descriptor 30 turns both directions round. Index 5
    // means the first stored map entry when the map starts at 5. The run FF claims 128 pixels, but
    // the picture takes only one.
    ExpectPixels({
        {"runs across rows", Hex("01 00 0B 00 00 00 00 00  00 00 00 00 02 00 02 00 08 00  EE  82 07 00 09"),
         8, "07 09 07 07"},
        {"from the top right",
         Hex("00 00 02 00 00 00 00 00  00 00 00 00 02 00 01 00 18 30  01 02 03 04 05 06"), 24,
         "04 05 06 01 02 03"},
        {"a 16-bit map from entry 5",
         Hex("00 01 01 05 00 01 00 10  00 00 00 00 01 00 01 00 08 00  00 7C  05"), 8, "00 00 FF", false, 24},
        {"no alpha bits", Hex("00 00 0A 00 00 00 00 00  00 00 00 00 01 00 01 00 20 00  FF 01 02 03 00"), 32,
         "01 02 03 FF"},
    });
}

TEST(Gif, PlacesAnInterlacedFrameOnItsTransparentScreen)
{
    Bitmap frame;
    const RGBQUAD palette[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {9, 9, 9}};
    ASSERT_EQ(frame.Create(1, 3, 8, RowOrder::TopDown, palette), Result::Success);
    frame.Row(1)[0] = 1;
    frame.Row(2)[0] = 2;
    Bytes file = Saved(frame, {Format::Gif});
    // The frame descriptor comes after 13 bytes of headers and a palette of 256 entries, at 781.
    // Both edits below use this offset, so they are made before the control block is inserted and
    // shifts everything.
    constexpr std::size_t kFrame = 13 + 3 * 256;
    file[kFrame + 1] = 1;     // left
    file[kFrame + 9] |= 0x40; // interlaced
    const Bytes control = Hex("21 F9 04 01 00 00 03 00");
    file.insert(file.begin() + kFrame, control.begin(), control.end());
    // Interlacing stores rows 0, 2, 1 of three, so the indices 0, 1, 2 show as 0, 2, 1. The frame
    // moved one to the right, and the column it left free takes the transparent index 3.
    ExpectPixels({{"indices", file, 8, "03 00  03 02  03 01", true},
                  {"alpha", file, 8,
                   "09 09 09 00 01 01 01 FF  09 09 09 00 03 03 03 FF  09 09 09 00 02 02 02 FF", true, 32}});
}

TEST(Png, ReadsEveryColourType)
{
    const Bytes palette = Chunk("PLTE", Hex("01 02 03 04 05 06"));
    // Samples are big-endian with red first and come out little-endian with blue first. The grey
    // byte 1C holds 0, 1, 3 and a spare, which become 00, 55 and FF. In the interlaced file each
    // of the three passes with pixels has its own filter byte. Palette entries beyond the
    // transparency list are opaque, and a key makes only the exactly matching colour transparent.
    ExpectPixels({
        {"2-bit grey", Png(3, 1, "02 00 00 00 00", "00 1C"), 8, "00 00 00 55 55 55 FF FF FF", false, 24},
        {"16-bit grey", Png(1, 1, "10 00 00 00 00", "00 12 34"), 48, "34 12 34 12 34 12"},
        {"16-bit colour", Png(1, 1, "10 02 00 00 00", "00 01 02 03 04 05 06"), 48, "06 05 04 03 02 01"},
        {"grey and alpha", Png(1, 1, "08 04 00 00 00", "00 12 34"), 32, "12 12 12 34", true},
        {"interlaced", Png(2, 2, "08 00 00 00 01", "00 01  00 02  00 03 04"), 8, "01 02 03 04"},
        {"palette alpha",
         Png(2, 1, "01 03 00 00 00", "00 40", Record().Put(palette, Chunk("tRNS", Hex("80")))), 8,
         "03 02 01 80  06 05 04 FF", true, 32},
        {"grey key", Png(2, 1, "04 00 00 00 00", "00 12", Chunk("tRNS", Hex("00 02"))), 8,
         "11 11 11 FF  22 22 22 00", true, 32},
        {"colour key",
         Png(2, 1, "08 02 00 00 00", "00 01 02 03 04 05 06", Chunk("tRNS", Hex("00 01 00 02 00 03"))), 32,
         "03 02 01 00  06 05 04 FF", true},
    });
    EXPECT_EQ(InfoOf(Png(1, 1, "08 00 00 00 00", "00 00")).compression, "ZIPLIB");
}

TEST(Png, RefusesDamage)
{
    Bitmap bitmap;
    // The header alone asks for 7500 bytes in each of 60000 rows, and that is refused ahead of the
    // missing data. The next file has one row where its header promises two.
    EXPECT_EQ(LoadMemory(Png(60000, 60000, "01 00 00 00 00", "00"), bitmap), Result::NoMemory);
    EXPECT_EQ(LoadMemory(Png(1, 2, "08 00 00 00 00", "00 01"), bitmap), Result::Malformed);
    const Bytes file = Saved(Noise(4, 4, 24), {Format::Png});
    // Flips one bit in each of the 48 bytes before the closing chunk, which is 12 bytes long. The
    // checksum has to catch every one of them.
    for (std::size_t at = file.size() - 60; at < file.size() - 12; ++at) {
        Bytes damaged = file;
        damaged[at] ^= 1;
        EXPECT_EQ(LoadMemory(damaged, bitmap), Result::Malformed) << at;
    }
}

} // namespace
} // namespace kit
