/*
 * Makes small bitmaps for the tests and turns bitmaps back into lists of colours. Writing goes
 * through the kit's own row functions at the bitmap's depth, and reading goes through ReadRow at
 * 24 bits, so one list of colours can be compared with bitmaps of different depths.
 */
#include "Pictures.h"

namespace test {

kit::Bitmap Picture(int width, int height, int bitsPerPixel, const std::function<COLORREF(int, int)>& color,
                    kit::RowOrder order)
{
    kit::Bitmap bitmap;
    EXPECT_DONE(bitmap.Create(width, height, bitsPerPixel, order));
    // The depth asked for may be kGreyDepth, so the bitmap's own answer is used from here on.
    const int bits = bitmap.BitsPerPixel();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels of less than 8 bits share a byte. Each one is therefore encoded alone at
            // position 0 of a small buffer and then copied to position x.
            kit::PixelValue pixel{};
            kit::FillRow(pixel.data(), bits, 1, kit::EncodeColor(bitmap, color(x, y)));
            kit::CopyPixels(pixel.data(), 0, bitmap.Row(y).data(), x, 1, bits);
        }
    }
    return bitmap;
}

kit::Bitmap Picture(int width, int bitsPerPixel, const Colors& colors)
{
    // The height follows from the list: four colours at width 2 make two rows. The list must hold
    // whole rows, and the width must not be zero.
    return Picture(width, colors.size() / width, bitsPerPixel,
                   [&](int x, int y) { return colors[y * width + x]; });
}

kit::Bitmap Noise(int width, int height, int bitsPerPixel, kit::RowOrder order)
{
    kit::Bitmap bitmap;
    EXPECT_DONE(bitmap.Create(width, height, bitsPerPixel, order));
    unsigned state = 1;
    for (int y = 0; y < height; ++y) {
        // Rows are filled from the top and without their padding, so both row orders show the same
        // picture. The top byte of the state is taken because the low bits of such a generator
        // repeat quickly.
        for (BYTE& byte : bitmap.Row(y).first(kit::RowBytes(width, bitmap.BitsPerPixel())))
            byte = static_cast<BYTE>((state = state * 1664525 + 1013904223) >> 24);
    }
    return bitmap;
}

Colors ColorsOf(const kit::Bitmap& bitmap)
{
    Colors colors;
    // An RGBTRIPLE is three bytes in the order blue, green, red, just as a 24-bit row is laid out.
    std::vector<RGBTRIPLE> row(bitmap.Width());
    for (int y = 0; y < bitmap.Height(); ++y) {
        kit::ReadRow(bitmap, y, reinterpret_cast<BYTE*>(row.data()), 24);
        for (const RGBTRIPLE& pixel : row)
            colors.push_back(RGB(pixel.rgbtRed, pixel.rgbtGreen, pixel.rgbtBlue));
    }
    return colors;
}

COLORREF ColorAt(const kit::Bitmap& bitmap, int x, int y)
{
    return ColorsOf(bitmap).at(y * bitmap.Width() + x);
}

int Distance(const Colors& a, const Colors& b)
{
    EXPECT_EQ(a.size(), b.size());
    int most = 0;
    // Lists of unequal length have already failed above; the shorter length keeps the loop inside
    // both.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        most = std::max(most, Distance(a[i], b[i]));
    return most;
}

} // namespace test
