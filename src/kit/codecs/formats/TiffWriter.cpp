/*
 * Writes a bitmap as an uncompressed, interleaved TIFF page. `WriteTiff` has `Describe` set the
 * tags first, since libtiff lays out its strips by them, then passes the rows one by one and
 * flushes. Bitmaps of up to 8 bits keep their indices, with a colour map unless the palette is a
 * grey ramp.
 */
#include "kit/Rows.h"
#include "kit/codecs/formats/Formats.h"
#include "kit/codecs/formats/TiffFile.h"

#include <algorithm>

namespace kit {
namespace {

constexpr int kStripBytes = 64 * 1024;

void SetPalette(TIFF* tiff, Colors palette)
{
    std::array<WORD, 256> red{}, green{}, blue{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // 257 repeats the byte in both halves: 128 becomes 0x8080 and 255 becomes 65535.
        red[i] = palette[i].rgbRed * 257;
        green[i] = palette[i].rgbGreen * 257;
        blue[i] = palette[i].rgbBlue * 257;
    }
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
}

int Photometric(const Encoding& encoding)
{
    if (encoding.BitsPerPixel() > 8)
        return PHOTOMETRIC_RGB;
    // Leaves the reserved byte out of the comparison.
    const auto asNumber = [](RGBQUAD color) { return RGB(color.rgbRed, color.rgbGreen, color.rgbBlue); };
    return std::ranges::equal(encoding.Palette(), GreyRamp(encoding.BitsPerPixel()), {}, asNumber, asNumber)
               ? PHOTOMETRIC_MINISBLACK
               : PHOTOMETRIC_PALETTE;
}

void Describe(TIFF* tiff, const Encoding& encoding, int samples)
{
    const int depth = encoding.BitsPerPixel();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, encoding.Width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, encoding.Height());
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    // Must come before the colour map, whose length libtiff derives from it.
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, depth / samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // A row of 3000 bytes gives 65536 / 3000 = 21 rows a strip; one longer than a strip gives 0,
    // raised to 1.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::max(kStripBytes / RowBytes(encoding.Width(), depth), 1));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, Photometric(encoding));
    if (Photometric(encoding) == PHOTOMETRIC_PALETTE)
        SetPalette(tiff, encoding.Palette());
    if (HasAlpha(depth)) {
        const WORD alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
    if (const auto [x, y] = encoding.GetResolution(); x > 0 && y > 0) {
        // libtiff reads a double from its variable arguments, and nothing converts an integer
        // there.
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(x));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(y));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
}

void SwapRedAndBlue(std::span<BYTE> row, std::size_t sampleBytes, int samples)
{
    // With 16-bit samples, bytes 0 and 1 of a pixel change places with bytes 4 and 5.
    for (std::size_t at = 0; at < row.size(); at += sampleBytes * samples)
        std::swap_ranges(&row[at], &row[at + sampleBytes], &row[at + 2 * sampleBytes]);
}

} // namespace

Result WriteTiff(Output& output, Encoding& encoding)
{
    const TiffFile tiff = OpenTiff(output);
    if (!tiff)
        return Result::WriteFailed;
    const int depth = encoding.BitsPerPixel();
    const int samples = depth <= 8 ? 1 : HasAlpha(depth) ? 4 : 3;
    Describe(tiff, encoding, samples);

    std::vector<BYTE> row(RowBytes(encoding.Width(), depth));
    const Result result = encoding.WriteRows([&](int y) {
        std::ranges::copy(encoding.Row(y), row.begin());
        if (samples > 1)
            SwapRedAndBlue(row, depth / samples / 8, samples);
        return TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
    });
    // Flushing writes what libtiff still holds, so a failure there still reaches the result.
    return Failed(result) || TIFFFlush(tiff) ? result : Result::WriteFailed;
}

} // namespace kit
