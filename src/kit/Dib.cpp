/*
 * Carries bitmaps to and from the forms that Windows exchanges: a packed DIB in global memory and
 * a GDI bitmap handle. `DibInfo` describes the pixels to GDI in both directions. Samples of 16
 * bits are narrowed to bytes on the way out, and on the way in the depth is chosen from what the
 * handle reports. Resolutions are converted between dots per inch and the dots per metre of the
 * header.
 */
#include "kit/Dib.h"

#include "kit/Operations.h"
#include "kit/Rows.h"

#include <algorithm>
#include <cstring>

namespace kit {
namespace {

constexpr int kTenthMillimetresPerMetre = 10000;
constexpr int kTenthMillimetresPerInch = 254;

/// The depth at which GDI takes a bitmap.
int DibDepth(const Bitmap& bitmap)
{
    // 48 bits become 24 and 64 become 32, which keeps alpha.
    return bitmap.BitsPerPixel() > 32 ? bitmap.BitsPerPixel() / 2 : bitmap.BitsPerPixel();
}

/// The depth that loses nothing of a Windows bitmap. Only in a DIB section can a fourth byte be alpha.
int DepthFor(const BITMAP& ddb, bool isSection)
{
    // Old device formats spread the bits of a pixel over several planes. A 16-bit bitmap is read
    // at 24 bits, and so is a 32-bit one outside a section.
    const int bits = ddb.bmBitsPixel * ddb.bmPlanes;
    return (IsValidDepth(bits) && bits <= 8) || (isSection && bits == 32) ? bits : 24;
}

Result ReadDdb(HDC dc, HBITMAP ddb, HPALETTE palette, Bitmap& made)
{
    const qel::SavedDC saved(dc);
    if (palette) {
        // TRUE selects it as a background palette, so that realizing it does not take over the
        // system colours.
        SelectPalette(dc, palette, TRUE);
        RealizePalette(dc);
    }
    DibInfo info(made);
    if (GetDIBits(dc, ddb, 0, made.Height(), made.Pixels().data(), info.Get(), DIB_RGB_COLORS) <= 0)
        return Result::Failure;
    // `GetDIBits` has written the colour table into `info`, and the indices just read refer to
    // that one.
    made.SetPalette(info.colors);
    MakeUnusedAlphaOpaque(made);
    return Result::Success;
}

} // namespace

// A negative height is how a DIB header says that the top row comes first.
DibInfo::DibInfo(int width, int height, int bitsPerPixel, RowOrder order, Colors palette)
    : header{.biSize = sizeof header,
             .biWidth = width,
             .biHeight = order == RowOrder::TopDown ? -height : height,
             .biPlanes = 1,
             .biBitCount = static_cast<WORD>(bitsPerPixel),
             .biCompression = BI_RGB,
             .biSizeImage = static_cast<DWORD>(PixelBytes(width, height, bitsPerPixel).value_or(0))}
{
    std::ranges::copy(palette, colors.begin());
}

DibInfo::DibInfo(const Bitmap& bitmap)
    : DibInfo(bitmap.Width(), bitmap.Height(), bitmap.BitsPerPixel(), bitmap.Order(), bitmap.Palette())
{
}

int ToDotsPerMetre(int dotsPerInch)
{
    // `MulDiv` rounds to the nearest: 96 dots per inch become 3780 per metre, and 3780 become 96
    // again. It answers -1 on overflow, which turns into 0 here as negative input does.
    return std::max(0, MulDiv(dotsPerInch, kTenthMillimetresPerMetre, kTenthMillimetresPerInch));
}

int ToDotsPerInch(int dotsPerMetre)
{
    return std::max(0, MulDiv(dotsPerMetre, kTenthMillimetresPerInch, kTenthMillimetresPerMetre));
}

void MakeUnusedAlphaOpaque(Bitmap& bitmap)
{
    if (bitmap.BitsPerPixel() != 32)
        return;
    // Rows of 32-bit pixels have no padding, so every four bytes are one pixel.
    const std::span pixels(reinterpret_cast<RGBQUAD*>(bitmap.Pixels().data()), bitmap.Pixels().size() / 4);
    // A single alpha other than 0 shows that the channel is in use, and then all of it stays.
    if (std::ranges::none_of(pixels, &RGBQUAD::rgbReserved)) {
        for (RGBQUAD& pixel : pixels)
            pixel.rgbReserved = 255;
    }
}

qel::GlobalMemory ToDib(const Bitmap& bitmap)
{
    if (!bitmap.IsAllocated())
        return {};
    const int bits = DibDepth(bitmap);
    DibInfo info(bitmap.Width(), bitmap.Height(), bits, RowOrder::BottomUp, bitmap.Palette());
    info.header.biXPelsPerMeter = ToDotsPerMetre(bitmap.GetResolution().x);
    info.header.biYPelsPerMeter = ToDotsPerMetre(bitmap.GetResolution().y);
    // Only the entries that the depth has are stored, not the full table of `DibInfo`: at 4 bits
    // that is 40 + 16 * 4 = 104 bytes.
    const std::size_t headBytes = sizeof info.header + bitmap.Palette().size_bytes();

    // GHND gives movable memory filled with zeros.
    qel::GlobalMemory dib(GlobalAlloc(GHND, headBytes + info.header.biSizeImage));
    const qel::GlobalView view(dib);
    if (!view.Data())
        return {};
    std::memcpy(view.Data(), &info, headBytes);
    BYTE* row = view.Data() + headBytes;
    // The DIB is bottom-up, so the rows are taken from the last to the first, whatever the order
    // of the bitmap.
    for (int y = bitmap.Height() - 1; y >= 0; --y, row += PaddedRowBytes(bitmap.Width(), bits))
        ReadRow(bitmap, y, row, bits);
    return dib;
}

Result FromDdb(HDC dc, HBITMAP ddb, HPALETTE palette, Bitmap& target)
{
    DIBSECTION object{};
    // `GetObject` fills a whole `DIBSECTION` for a section but only its leading `BITMAP` for a
    // device bitmap, so the returned size tells the two apart.
    const int described = GetObjectType(ddb) == OBJ_BITMAP ? GetObjectA(ddb, sizeof object, &object) : 0;
    if (described == 0)
        return Result::NoBitmap;

    const BITMAP& shape = object.dsBm;
    const qel::ScreenDC screen;
    Bitmap made;
    Result result = made.Allocate(shape.bmWidth, shape.bmHeight, DepthFor(shape, described == sizeof object));
    if (!Failed(result))
        result = ReadDdb(dc ? dc : screen, ddb, palette, made);
    // The target is replaced only after the pixels have been read.
    if (!Failed(result))
        target = std::move(made);
    return result;
}

qel::GdiBitmap ToDdb(HDC dc, const Bitmap& bitmap)
{
    if (!bitmap.IsAllocated())
        return {};
    // The narrowed copy has at most 32 bits, so the call repeats only once.
    if (DibDepth(bitmap) != bitmap.BitsPerPixel()) {
        Bitmap narrow;
        return Failed(ConvertDepth(bitmap, narrow, DibDepth(bitmap))) ? qel::GdiBitmap() : ToDdb(dc, narrow);
    }

    const qel::ScreenDC screen;
    DibInfo info(bitmap);
    // This header gives the size alone, and its height must be positive.
    BITMAPINFOHEADER size = info.header;
    size.biHeight = bitmap.Height();
    return qel::GdiBitmap(CreateDIBitmap(dc ? dc : screen, &size, CBM_INIT, bitmap.Pixels().data(),
                                         info.Get(), DIB_RGB_COLORS));
}

} // namespace kit
