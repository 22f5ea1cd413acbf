#pragma once

// Exchange with the bitmaps of Windows. Everything is copied: the caller keeps what it passes in, and a
// failure leaves the target as it was.

#include "framework/Handles.h"
#include "kit/Bitmap.h"

namespace kit {

/// Reads a packed DIB: any header, plain, bit-field or run-length pixels. 32-bit pixels whose fourth bytes
/// are all 0 are taken as opaque. A DIB that does not fit its block is a `BadFormat`.
Result FromDib(std::span<const BYTE> dib, Bitmap& target);
Result FromDib(HGLOBAL dib, Bitmap& target);

/// A packed, uncompressed, bottom-up DIB in movable memory, 48 and 64 bits as 24 and 32; empty on failure.
qel::GlobalMemory ToDib(const Bitmap& bitmap);

/// Reads a device-dependent bitmap or a DIB section. The context and the palette may be null.
Result FromDdb(HDC dc, HBITMAP ddb, HPALETTE palette, Bitmap& target);

/// A bitmap that suits the context, or the screen when that is null; empty on failure.
qel::GdiBitmap ToDdb(HDC dc, const Bitmap& bitmap);

/// Makes a 32-bit bitmap opaque when its alpha is 0 throughout, as it is from writers that know no alpha.
void MakeUnusedAlphaOpaque(Bitmap& bitmap);

/// A header with room for any palette, as the calls of GDI take it.
struct DibInfo
{
    DibInfo(int width, int height, int bitsPerPixel, RowOrder order, Colors palette);
    explicit DibInfo(const Bitmap& bitmap);

    BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(this); }

    BITMAPINFOHEADER header{};
    std::array<RGBQUAD, 256> colors{};
};

/// Between dots per inch and the dots per metre of a DIB, rounded.
int ToDotsPerMetre(int dotsPerInch);
int ToDotsPerInch(int dotsPerMetre);

} // namespace kit
