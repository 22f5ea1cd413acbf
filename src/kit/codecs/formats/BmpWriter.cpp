/*
 * Writes an image as a BMP: headers and palette first, then the rows from the bottom up, each
 * padded to four bytes. An image deeper than 32 bits goes out as two planes of half the depth, the
 * upper byte of each sample first and the lower bytes after them. WriteHeaders counts both planes
 * in the file size before any row is written, so it and WriteDeepRows must agree on that layout.
 */
#include "kit/Dib.h"
#include "kit/Rows.h"
#include "kit/codecs/formats/Bmp.h"
#include "kit/codecs/formats/Formats.h"

namespace kit {
namespace {

void WriteHeaders(Output& output, const Encoding& encoding, int bitCount)
{
    const Colors palette = encoding.Palette();
    BITMAPV4HEADER header{};
    // The struct begins with the same layout as BITMAPINFOHEADER, so bV4Size alone decides how
    // much of it is written below.
    header.bV4Size = sizeof(BITMAPINFOHEADER);
    header.bV4Width = encoding.Width();
    header.bV4Height = encoding.Height();
    header.bV4Planes = 1;
    header.bV4BitCount = bitCount;
    header.bV4SizeImage = DWORD(PaddedRowBytes(encoding.Width(), bitCount)) * encoding.Height();
    header.bV4XPelsPerMeter = ToDotsPerMetre(encoding.GetResolution().x);
    header.bV4YPelsPerMeter = ToDotsPerMetre(encoding.GetResolution().y);
    header.bV4ClrUsed = palette.size();
    if (HasAlpha(bitCount)) {
        // Only the longer header can declare alpha.
        constexpr DWORD kSrgb = 0x73524742;
        header.bV4Size = sizeof header;
        header.bV4V4Compression = BI_BITFIELDS;
        header.bV4RedMask = kBmpRedMask;
        header.bV4GreenMask = kBmpGreenMask;
        header.bV4BlueMask = kBmpBlueMask;
        header.bV4AlphaMask = kBmpAlphaMask;
        header.bV4CSType = kSrgb;
    }

    BITMAPFILEHEADER file{.bfType = kBmpSignature};
    file.bfOffBits = sizeof file + header.bV4Size + palette.size_bytes();
    file.bfSize = file.bfOffBits + header.bV4SizeImage;
    // For 48 bits, bitCount is 24: the image size covers the first plane, and the file size adds
    // an equally large second one.
    if (bitCount != encoding.BitsPerPixel()) {
        file.bfSize += header.bV4SizeImage;
        file.bfReserved1 = kDeepBmpMark1;
        file.bfReserved2 = kDeepBmpMark2;
    }
    output.WriteValue(file);
    output.Write({reinterpret_cast<const BYTE*>(&header), header.bV4Size});
    for (const RGBQUAD color : palette)
        output.WriteValue(color);
}

bool WritePadded(Output& output, std::span<const BYTE> row)
{
    constexpr BYTE kPadding[3]{};
    // The unsigned difference wraps, which leaves the distance to the next multiple of 4: a row of
    // 10 bytes gets 2 more, a row of 12 none.
    return output.Write(row) && output.Write({kPadding, (0 - row.size()) % 4});
}

Result WriteDeepRows(Output& output, Encoding& encoding)
{
    std::vector<BYTE> bytes(RowBytes(encoding.Width(), encoding.BitsPerPixel() / 2));
    const auto writeHalf = [&](int i, std::size_t byteOfSample) {
        const auto row = encoding.Row(encoding.Height() - 1 - i);
        for (std::size_t at = 0; at < bytes.size(); ++at)
            bytes[at] = row[2 * at + byteOfSample];
        return WritePadded(output, bytes);
    };
    // bfOffBits points at this plane, so it forms an ordinary picture by itself.
    const Result result = encoding.WriteRows([&](int i) { return writeHalf(i, 1); });
    for (int i = 0; i < encoding.Height() && !Failed(result); ++i) {
        if (!writeHalf(i, 0))
            return Result::WriteFailed;
    }
    return result;
}

} // namespace

Result WriteBmp(Output& output, Encoding& encoding)
{
    const int depth = encoding.BitsPerPixel();
    if (!PixelBytes(encoding.Width(), encoding.Height(), depth))
        return Result::BadParameter;
    WriteHeaders(output, encoding, depth > 32 ? depth / 2 : depth);
    if (depth > 32)
        return WriteDeepRows(output, encoding);
    return encoding.WriteRows(
        [&](int i) { return WritePadded(output, encoding.Row(encoding.Height() - 1 - i)); });
}

} // namespace kit
