#include "kit/Dib.h"

#include "kit/Palette.h"
#include "kit/codecs/formats/Bmp.h"
#include "kit/codecs/formats/Formats.h"
#include "kit/pixels/PixelAccess.h"

#include <cstdlib>

namespace kit {
namespace {

/// Where the pixels of a packed DIB start, and the fewest bytes that they can take from there.
struct Layout
{
    std::uint64_t pixelOffset = 0;
    std::uint64_t pixelBytes = 0;
};

/// The rows as they are stored, the last one perhaps without its padding. Runs may end the picture at any
/// point, so they need no bytes here.
std::uint64_t UncompressedBytes(std::int64_t width, std::int64_t height, int bitsPerPixel)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(std::abs(width)) * bitsPerPixel;
    const std::uint64_t rows = static_cast<std::uint64_t>(std::abs(height));
    return rows == 0 ? 0 : (bits + 31) / 32 * 4 * (rows - 1) + (bits + 7) / 8;
}

/// A file states the offset, but here it follows from the header.
std::optional<Layout> LayoutOf(std::span<const BYTE> dib)
{
    if (dib.size() < sizeof(BITMAPCOREHEADER))
        return std::nullopt;
    if (const auto core = Load<BITMAPCOREHEADER>(dib.data()); core.bcSize == sizeof core)
        return Layout{sizeof core + PaletteSize(core.bcBitCount) * sizeof(RGBTRIPLE),
                      UncompressedBytes(core.bcWidth, core.bcHeight, core.bcBitCount)};
    if (dib.size() < sizeof(BITMAPINFOHEADER))
        return std::nullopt;

    // Longer headers hold the three masks themselves.
    const auto header = Load<BITMAPINFOHEADER>(dib.data());
    const bool masksFollow = header.biSize == sizeof header && header.biCompression == BI_BITFIELDS;
    const std::uint64_t entries = header.biClrUsed ? header.biClrUsed : PaletteSize(header.biBitCount);
    const bool hasRuns = header.biCompression == BI_RLE4 || header.biCompression == BI_RLE8;
    return Layout{header.biSize + entries * sizeof(RGBQUAD) + (masksFollow ? 3 * sizeof(DWORD) : 0),
                  hasRuns ? 0 : UncompressedBytes(header.biWidth, header.biHeight, header.biBitCount)};
}

/// A BMP file is a packed DIB behind a short head, so its decoder serves for all forms.
Result Decode(std::span<const BYTE> dib, DWORD pixelOffset, Bitmap& target)
{
    const LoadOptions options;
    Input input(dib);
    Decoding decoding(options);
    const Result result = ReadDib(input, decoding, {.bfOffBits = pixelOffset});
    return Failed(result) ? result : decoding.Finish(target);
}

} // namespace

Result FromDib(std::span<const BYTE> dib, Bitmap& target)
{
    // Checked before anything is allocated for the pixels, which the header alone may claim by the gigabyte.
    const auto layout = LayoutOf(dib);
    if (!layout || layout->pixelOffset >= dib.size() || dib.size() - layout->pixelOffset < layout->pixelBytes)
        return Result::BadFormat;
    const Result result =
        CatchNoMemory([&] { return Decode(dib, static_cast<DWORD>(layout->pixelOffset), target); });
    return result == Result::ReadFailed || result == Result::Malformed ? Result::BadFormat : result;
}

Result FromDib(HGLOBAL dib, Bitmap& target)
{
    const qel::GlobalView view(dib);
    return view.Data() ? FromDib(std::span(view.Data(), view.Size()), target) : Result::BadParameter;
}

} // namespace kit
