#pragma once

// Work on single rows of any depth, laid out as in `Bitmap`. The caller vouches for the lengths.

#include "kit/Bitmap.h"

#include <cstdint>

namespace kit {

/// The bytes that `width` pixels take.
constexpr int RowBytes(int width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 7) / 8;
}

/// The same, padded to 4 bytes.
constexpr int PaddedRowBytes(int width, int bitsPerPixel)
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

constexpr bool HasAlpha(int bitsPerPixel)
{
    return bitsPerPixel == 32 || bitsPerPixel == 64;
}

/// A 16-bit sample as the nearest 8-bit level, s × 255 / 65535 rounded. Every change of depth narrows so.
constexpr BYTE NarrowSample(unsigned sample)
{
    return static_cast<BYTE>((sample * 255 + 32895) >> 16);
}

/// An 8-bit level as the 16-bit sample that narrows to it again: the byte twice.
constexpr unsigned WidenSample(BYTE level)
{
    return level * 257u;
}

/// The weights of ITU-R BT.601 as fractions of 2^kLumaShift. They add up to 1, so a grey keeps its level.
constexpr int kLumaShift = 15;
constexpr int kLumaRed = 9798;
constexpr int kLumaGreen = 19235;
constexpr int kLumaBlue = 3735;

/// The grey level of a colour, for samples of 8 or 16 bits.
constexpr unsigned Luma(unsigned red, unsigned green, unsigned blue)
{
    return (red * kLumaRed + green * kLumaGreen + blue * kLumaBlue + (1 << (kLumaShift - 1))) >> kLumaShift;
}

/// The palette index of pixel `x` at 1, 4 or 8 bits.
inline BYTE GetIndex(const BYTE* row, int bitsPerPixel, int x)
{
    const unsigned bit = x * bitsPerPixel;
    return (row[bit / 8] >> (8 - bitsPerPixel - bit % 8)) & ((1 << bitsPerPixel) - 1);
}

inline void SetIndex(BYTE* row, int bitsPerPixel, int x, BYTE index)
{
    const unsigned bit = x * bitsPerPixel;
    const unsigned shift = 8 - bitsPerPixel - bit % 8;
    row[bit / 8] = static_cast<BYTE>((row[bit / 8] & ~(((1 << bitsPerPixel) - 1) << shift)) | index << shift);
}

/// The bytes of one pixel; up to 8 bits the first is the palette index.
using PixelValue = std::array<BYTE, 8>;

/// The opaque pixel of a bitmap's depth and palette that comes closest to a colour.
PixelValue EncodeColor(const Bitmap& bitmap, COLORREF color);

void FillRow(BYTE* row, int bitsPerPixel, int width, const PixelValue& value);

/// Copies `count` pixels between two different rows of one depth, exactly also where they share a byte.
void CopyPixels(const BYTE* source, int sourceX, BYTE* target, int targetX, int count, int bitsPerPixel);

/// Converts a row of any depth to `kGreyDepth` or to 16 bits and more. Alpha is kept, dropped or made opaque.
/// The palette must have all entries of the source's depth; the rows must not overlap.
void ConvertRow(const BYTE* source, int sourceBits, Colors palette, BYTE* target, int targetBits, int width);

/// `ConvertRow` for the row `y` of a bitmap, counted from the top.
inline void ReadRow(const Bitmap& bitmap, int y, BYTE* target, int targetBits)
{
    ConvertRow(bitmap.Row(y).data(), bitmap.BitsPerPixel(), bitmap.Palette(), target, targetBits,
               bitmap.Width());
}

} // namespace kit
