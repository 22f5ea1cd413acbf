#include "kit/Dib.h"

#include "kit/Palette.h"
#include "kit/codecs/formats/Bmp.h"
#include "kit/codecs/formats/Formats.h"
#include "kit/pixels/PixelAccess.h"

namespace kit {
namespace {

/// Where the pixels of a packed DIB start. A file states it, but here it follows from the header.
std::optional<std::uint64_t> PixelOffset(std::span<const BYTE> dib)
{
    if (dib.size() < sizeof(BITMAPCOREHEADER))
        return std::nullopt;
    if (const auto core = Load<BITMAPCOREHEADER>(dib.data()); core.bcSize == sizeof core)
        return sizeof core + PaletteSize(core.bcBitCount) * sizeof(RGBTRIPLE);
    if (dib.size() < sizeof(BITMAPINFOHEADER))
        return std::nullopt;

    // Longer headers hold the three masks themselves.
    const auto header = Load<BITMAPINFOHEADER>(dib.data());
    const bool masksFollow = header.biSize == sizeof header && header.biCompression == BI_BITFIELDS;
    const std::uint64_t entries = header.biClrUsed ? header.biClrUsed : PaletteSize(header.biBitCount);
    return header.biSize + entries * sizeof(RGBQUAD) + (masksFollow ? 3 * sizeof(DWORD) : 0);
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
    const auto offset = PixelOffset(dib);
    if (!offset || *offset >= dib.size())
        return Result::BadFormat;
    const Result result = CatchNoMemory([&] { return Decode(dib, static_cast<DWORD>(*offset), target); });
    return result == Result::ReadFailed || result == Result::Malformed ? Result::BadFormat : result;
}

Result FromDib(HGLOBAL dib, Bitmap& target)
{
    const qel::GlobalView view(dib);
    return view.Data() ? FromDib(std::span(view.Data(), view.Size()), target) : Result::BadParameter;
}

} // namespace kit
