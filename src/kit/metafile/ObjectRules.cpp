#include "kit/metafile/ObjectRules.h"

#include <optional>

namespace kit::metafile {

namespace {

/// What the player makes of any bitmap: 128 MB at 32 bits a pixel.
constexpr std::uint64_t kMostPixels = 1 << 25;
constexpr DWORD kMostColors = 256;

struct DibLayout
{
    std::uint64_t infoBytes;  ///< the header and its colours
    std::uint64_t pixelBytes; ///< rows of whole DWORDs
};

bool IsDepth(WORD bitsPerPixel)
{
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
           bitsPerPixel == 24 || bitsPerPixel == 32;
}

std::optional<DibLayout> LayoutOf(const RecordView& info, DWORD usage)
{
    // The system's recorder makes room for no colours of the oldest header, and then copies them.
    const auto headerSize = info.At<DWORD>(0);
    if (headerSize < sizeof(BITMAPINFOHEADER) || !info.Holds(0, headerSize))
        return {};

    const auto header = info.At<BITMAPINFOHEADER>(0);
    const std::int64_t width = header.biWidth;
    const std::int64_t height = header.biHeight;
    const WORD planes = header.biPlanes;
    const WORD depth = header.biBitCount;
    const DWORD compression = header.biCompression;
    const std::uint64_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows == 0 || planes != 1 || !IsDepth(depth) ||
        std::uint64_t(width) * rows > kMostPixels)
        return {};

    const bool fields = compression == BI_BITFIELDS && (depth == 16 || depth == 32);
    if (compression != BI_RGB && !fields)
        return {};
    // Bit fields follow a short header as three masks.
    const std::uint64_t masks = fields && headerSize == sizeof(BITMAPINFOHEADER) ? 3 * sizeof(DWORD) : 0;

    const DWORD used = header.biClrUsed;
    const DWORD colors = depth <= 8 ? (used ? used : 1u << depth) : used;
    if (colors > (depth <= 8 ? 1u << depth : kMostColors))
        return {};
    if (usage != DIB_RGB_COLORS && (usage != DIB_PAL_COLORS || depth > 8))
        return {};
    const std::uint64_t eachColor = usage == DIB_PAL_COLORS ? sizeof(WORD) : sizeof(RGBQUAD);

    const std::uint64_t stride = (std::uint64_t(width) * depth + 31) / 32 * 4;
    return DibLayout{headerSize + masks + colors * eachColor, stride * rows};
}

} // namespace

bool IsSoundDib(const RecordView& info, const RecordView& pixels, DWORD usage)
{
    const auto layout = LayoutOf(info, usage);
    return layout && info.Holds(0, layout->infoBytes) && pixels.Holds(0, layout->pixelBytes);
}

bool IsSoundPackedDib(const RecordView& dib, DWORD usage)
{
    const auto layout = LayoutOf(dib, usage);
    return layout && dib.Holds(layout->infoBytes, layout->pixelBytes);
}

bool LacksColourCount(const RecordView& info)
{
    const auto header = info.At<BITMAPINFOHEADER>(0);
    return info.Holds(0, sizeof(header)) && header.biSize >= sizeof(header) && header.biBitCount <= 8 &&
           header.biClrUsed == 0;
}

void CompleteColourCount(std::span<BYTE> info)
{
    if (!LacksColourCount(RecordView(info)))
        return;
    const auto header = RecordView(info).At<BITMAPINFOHEADER>(0);
    const DWORD colors = 1u << header.biBitCount;
    std::memcpy(info.data() + offsetof(BITMAPINFOHEADER, biClrUsed), &colors, sizeof(colors));
}

bool IsPlainBrush(UINT style, ULONG_PTR hatch)
{
    // Beyond the six hatches the formats name six more, the solid and dithered ones, which drawing programs
    // write for solid fills; the system draws them, and refuses only what lies beyond them.
    return style == BS_SOLID || style == BS_NULL || (style == BS_HATCHED && hatch < HS_API_MAX);
}

} // namespace kit::metafile
