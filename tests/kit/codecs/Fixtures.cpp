/*
 * Makes bitmaps for the codec tests, sends them through saving and loading in memory, and lays out
 * pixels as plain bytes to compare. A call that fails is reported here, so callers can use the
 * result directly.
 */
#include "Fixtures.h"

#include "kit/Rows.h"

#include <algorithm>

namespace kit {

Bitmap Noise(int width, int height, int depth, RowOrder order)
{
    // The palette is drawn at every depth, even where none is used, so the pixel bytes that follow
    // do not depend on the depth. Padding is filled with noise as well.
    auto next = [state = 1u]() mutable {
        return static_cast<BYTE>((state = state * 1664525 + 1013904223) >> 24);
    };
    std::array<RGBQUAD, 256> palette;
    for (RGBQUAD& color : palette)
        color = {next(), next(), next(), 0};
    Bitmap bitmap;
    EXPECT_EQ(bitmap.Create(width, height, depth, order, palette), Result::Success);
    std::ranges::generate(bitmap.Pixels(), next);
    return bitmap;
}

Bitmap Gradient(int width, int height)
{
    Bitmap bitmap;
    EXPECT_EQ(bitmap.Create(width, height, 24), Result::Success);
    for (int y = 0; y < height; ++y) {
        // Blue grows to the right and green downwards, while red stays at 200. At width 8 the last
        // column has blue 255 * 7 / 8 = 223.
        for (int x = 0; x < width; ++x)
            std::ranges::copy(std::array{255 * x / width, 255 * y / height, 200}, &bitmap.Row(y)[3 * x]);
    }
    return bitmap;
}

Bytes Saved(const Bitmap& bitmap, const SaveOptions& options)
{
    Bytes file;
    EXPECT_EQ(SaveMemory(file, bitmap, options), Result::Success);
    return file;
}

Bitmap Loaded(const Bytes& file, const LoadOptions& options)
{
    Bitmap bitmap;
    EXPECT_EQ(LoadMemory(file, bitmap, options), Result::Success);
    return bitmap;
}

FileInfo InfoOf(const Bytes& file)
{
    FileInfo info;
    EXPECT_EQ(GetMemoryInfo(file, info), Result::Success);
    return info;
}

Bytes PixelsOf(const Bitmap& bitmap, std::optional<int> depth)
{
    const int bits = depth.value_or(bitmap.BitsPerPixel());
    const std::size_t rowBytes = RowBytes(bitmap.Width(), bits);
    Bytes pixels(rowBytes * bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        ReadRow(bitmap, y, &pixels[y * rowBytes], bits);
    return pixels;
}

int LargestDifference(const Bytes& a, const Bytes& b)
{
    // Two bytes differ by 255 at most, so 256 exceeds whatever limit a test allows.
    int largest = a.size() == b.size() ? 0 : 256;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

void ExpectPixels(std::initializer_list<Sample> samples)
{
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        EXPECT_EQ(InfoOf(sample.file).bitsPerPixel, sample.depth);
        EXPECT_EQ(InfoOf(sample.file).HasAlpha(), sample.hasAlpha);
        // With no loaded depth given, the pixels keep the depth of the file, and paletted ones are
        // compared as indices.
        EXPECT_EQ(PixelsOf(Loaded(sample.file, {.bitsPerPixel = sample.loadedDepth})), Hex(sample.pixels));
    }
}

} // namespace kit
