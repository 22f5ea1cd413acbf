/*
 * Checks the passage between kit bitmaps and Windows' own picture forms: packed DIBs,
 * device-dependent bitmaps and DIB sections. Some tests compare exact bytes or go out and back
 * again. Others build a DIB by hand with the Dib helper, feed it to FromDib and compare colours,
 * so that header, palette, masks and runs are each pinned by known bytes. Malformed input must
 * come back as a Result code.
 */
#include "Pictures.h"
#include "kit/Dib.h"

#include <cstring>

namespace test {
namespace {

using kit::Bitmap;
using kit::Result;

// Packs the header and what follows it (masks, palette, pixels) into one block, as FromDib takes
// it. It fills in biSize and biPlanes, so callers leave them out.
Bytes Dib(BITMAPINFOHEADER header, const Bytes& rest)
{
    header.biSize = sizeof header;
    header.biPlanes = 1;
    Bytes dib(sizeof header + rest.size());
    std::memcpy(dib.data(), &header, sizeof header);
    std::ranges::copy(rest, dib.begin() + sizeof header);
    return dib;
}

TEST(KitDib, WritesBottomUpWhateverTheRowOrder)
{
    Bitmap bitmap = Picture(
        1, 2, 48, [](int, int y) { return y ? kBlue : kRed; }, kit::RowOrder::TopDown);
    bitmap.SetResolution({300, 96});
    const qel::GlobalMemory dib = kit::ToDib(bitmap);
    const qel::GlobalView view(dib);
    // A row of one 24-bit pixel is 3 bytes padded to 4, so two rows take 8. Blue, the lower row,
    // comes first. 300 dots an inch over 0.0254 m gives 11811, and 96 gives 3780.
    const Bytes expected = Dib({.biWidth = 1,
                                .biHeight = 2,
                                .biBitCount = 24,
                                .biSizeImage = 8,
                                .biXPelsPerMeter = 11811,
                                .biYPelsPerMeter = 3780},
                               {255, 0, 0, 0, 0, 0, 255, 0});
    EXPECT_EQ(Bytes(view.Data(), view.Data() + view.Size()), expected);
    EXPECT_FALSE(kit::ToDib(Bitmap()));
}

TEST(KitDib, EveryDepthComesBackFromADibAndADdb)
{
    for (int bits : kAllDepths) {
        SCOPED_TRACE(bits);
        Bitmap bitmap = Noise(11, 3, bits, kit::RowOrder::TopDown), back;
        bitmap.SetResolution({300, 72});
        ASSERT_DONE(kit::FromDib(kit::ToDib(bitmap).Get(), back));
        EXPECT_EQ(ColorsOf(back), ColorsOf(bitmap));
        // A DIB carries 8 bits a sample, so 48 comes back as 24 and 64 as 32.
        EXPECT_EQ(back.BitsPerPixel(), bits > 32 ? bits / 2 : bitmap.BitsPerPixel());
        EXPECT_EQ(back.IsGrey(), bitmap.IsGrey());
        EXPECT_EQ(back.GetResolution(), bitmap.GetResolution());

        ASSERT_DONE(kit::FromDdb(nullptr, kit::ToDdb(nullptr, bitmap).Get(), nullptr, back));
        EXPECT_EQ(ColorsOf(back), ColorsOf(bitmap));
    }
}

TEST(KitDib, ReadsEveryFormAndRefusesItCutShort)
{
    // Each block spells one row, red then blue. In the palettes blue is entry 0 and red entry 1,
    // so the RLE4 pair 2, 0x10 means two pixels with indices 1 and 0. The last block has the
    // 12-byte core header with 3-byte palette entries, and 0x80 holds the bits 1, 0.
    const Bytes dibs[] = {
        Dib({.biWidth = 2, .biHeight = -1, .biBitCount = 32}, {0, 0, 255, 0, 255, 0, 0, 0}),
        Dib({.biWidth = 2, .biHeight = 1, .biBitCount = 8, .biClrUsed = 2},
            {255, 0, 0, 0, 0, 0, 255, 0, 1, 0, 0, 0}),
        Dib({.biWidth = 2, .biHeight = 1, .biBitCount = 16, .biCompression = BI_BITFIELDS},
            {0, 0xF8, 0, 0, 0xE0, 7, 0, 0, 0x1F, 0, 0, 0, 0, 0xF8, 0x1F, 0}),
        Dib({.biWidth = 2,
             .biHeight = 1,
             .biBitCount = 4,
             .biCompression = BI_RLE4,
             .biSizeImage = 4,
             .biClrUsed = 2},
            {255, 0, 0, 0, 0, 0, 255, 0, 2, 0x10, 0, 1}),
        {12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0, 255, 0, 0, 0, 0, 255, 0x80, 0, 0, 0},
    };
    for (const Bytes& dib : dibs) {
        SCOPED_TRACE(&dib - dibs);
        Bitmap bitmap, alpha;
        ASSERT_DONE(kit::FromDib(dib, bitmap));
        // Stops 4 bytes short of the whole, since a cut within the last row's padding is still
        // accepted.
        for (std::size_t size = 0; size + 4 <= dib.size(); ++size)
            EXPECT_EQ(kit::FromDib(std::span(dib).first(size), bitmap), Result::BadFormat) << size;
        // The refused reads above wrote to the same bitmap, so this also shows that a failure
        // leaves it as it was.
        EXPECT_EQ(ColorsOf(bitmap), (Colors{kRed, kBlue}));
        ASSERT_DONE(kit::GetAlpha(bitmap, alpha));
        // The 32-bit block has zero in each fourth byte, yet must read as opaque.
        EXPECT_EQ(ColorsOf(alpha), Colors(2, kWhite));
    }
}

TEST(KitDib, RefusesAClaimBeyondItsBlockBeforeAllocating)
{
    Bitmap bitmap;
    // A row takes 300,000 bytes and the picture 30,000,000,000, which does not fit in 32 bits,
    // against 16 bytes given.
    const Bytes huge = Dib({.biWidth = 100'000, .biHeight = 100'000, .biBitCount = 24}, Bytes(16));
    EXPECT_EQ(kit::FromDib(huge, bitmap), Result::BadFormat);

    // The last row may lack its padding, and runs may end the picture anywhere.
    ASSERT_DONE(kit::FromDib(Dib({.biWidth = 1, .biHeight = 2, .biBitCount = 24}, Bytes(4 + 3)), bitmap));
    ASSERT_DONE(kit::FromDib(
        Dib({.biWidth = 100'000, .biHeight = 100, .biBitCount = 8, .biCompression = BI_RLE8, .biClrUsed = 1},
            {0, 0, 0, 0, 0, 1}),
        bitmap));
    EXPECT_EQ(bitmap.Height(), 100);
}

TEST(KitDib, ReadsASectionAtItsOwnDepth)
{
    for (int bits : {1, 8, kit::kGreyDepth, 32}) {
        const Bitmap bitmap = Noise(7, 3, bits, kit::RowOrder::TopDown);
        void* pixels = nullptr;
        const qel::GdiBitmap section(
            CreateDIBSection(nullptr, kit::DibInfo(bitmap).Get(), DIB_RGB_COLORS, &pixels, nullptr, 0));
        // Copies the pixels as they lie, so DibInfo must describe the same row order and row
        // length as the bitmap.
        std::ranges::copy(bitmap.Pixels(), static_cast<BYTE*>(pixels));
        Bitmap back;
        ASSERT_DONE(kit::FromDdb(nullptr, section, nullptr, back));
        EXPECT_EQ(back.BitsPerPixel(), bitmap.BitsPerPixel());
        EXPECT_EQ(ColorsOf(back), ColorsOf(bitmap)) << bits;
    }
    Bitmap untouched;
    // A pen is a valid GDI handle of the wrong kind.
    EXPECT_EQ(kit::FromDdb(nullptr, HBITMAP(GetStockObject(BLACK_PEN)), nullptr, untouched),
              Result::NoBitmap);
}

} // namespace
} // namespace test
