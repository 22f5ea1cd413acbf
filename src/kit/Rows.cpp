/*
 * Converts, fills and copies single rows of pixels. `ConvertRow` copies bytes where the layout
 * already fits and leaves 24 bits to grey to `GreyRow`; the rest goes to `ConvertPixels`, which is
 * instantiated for each pair of depths and passes colours through 16-bit samples. `EncodeColor`
 * converts a single pixel the same way, so a fill matches converted pixels. Nothing is kept
 * between calls.
 */
#include "kit/Rows.h"

#include "kit/Palette.h"
#include "kit/pixels/GreyRow.h"
#include "kit/pixels/PixelAccess.h"

#include <algorithm>
#include <cstring>

namespace kit {
namespace {

// Equals `WidenSample(255)`, so it narrows to 255 again.
constexpr int kOpaque = 0xFFFF;

/// A colour with 16-bit samples, which holds a pixel of any depth exactly.
struct WideColor
{
    unsigned blue, green, red, alpha;
};

constexpr unsigned WidenFiveBits(unsigned bits)
{
    // Repeating the top three bits below spreads the range evenly: 31 becomes 255, 0 stays 0, and
    // 16 becomes 132, widened to 33924.
    return WidenSample(static_cast<BYTE>(bits << 3 | bits >> 2));
}

constexpr unsigned NarrowToFiveBits(unsigned sample)
{
    // Rounds to the nearest of 32 levels and undoes `WidenFiveBits`: 33924 gives 16 again, and
    // 65535 gives 31, not 32.
    return (sample * 31 + 32768) >> 16;
}

template <int kBits>
WideColor ReadColor(const BYTE* row, int x, Colors palette)
{
    // Below 8 bits the factor is 0, so this stays at the start of the row; `GetIndex` finds the
    // pixel there.
    const BYTE* pixel = row + x * (kBits / 8);
    if constexpr (kBits <= 8) {
        const RGBQUAD color = palette[GetIndex(row, kBits, x)];
        return {WidenSample(color.rgbBlue), WidenSample(color.rgbGreen), WidenSample(color.rgbRed), kOpaque};
    } else if constexpr (kBits == 16) {
        const unsigned bits = Load<WORD>(pixel);
        return {WidenFiveBits(bits & 31), WidenFiveBits(bits >> 5 & 31), WidenFiveBits(bits >> 10 & 31),
                kOpaque};
    } else if constexpr (kBits <= 32) {
        return {WidenSample(pixel[0]), WidenSample(pixel[1]), WidenSample(pixel[2]),
                kBits == 32 ? WidenSample(pixel[3]) : kOpaque};
    } else {
        const auto sample = [pixel](int i) -> unsigned { return Load<WORD>(pixel + 2 * i); };
        return {sample(0), sample(1), sample(2), kBits == 64 ? sample(3) : kOpaque};
    }
}

/// At 8 bits it writes the grey level.
template <int kBits>
void WriteColor(BYTE* row, int x, const WideColor& color)
{
    BYTE* pixel = row + x * (kBits / 8);
    if constexpr (kBits <= 8) {
        *pixel = static_cast<BYTE>(
            Luma(NarrowSample(color.red), NarrowSample(color.green), NarrowSample(color.blue)));
    } else if constexpr (kBits == 16) {
        // Blue takes the lowest five bits and red the highest; the top bit stays 0.
        Store(pixel, static_cast<WORD>(NarrowToFiveBits(color.blue) | NarrowToFiveBits(color.green) << 5 |
                                       NarrowToFiveBits(color.red) << 10));
    } else if constexpr (kBits <= 32) {
        pixel[0] = NarrowSample(color.blue);
        pixel[1] = NarrowSample(color.green);
        pixel[2] = NarrowSample(color.red);
        if constexpr (kBits == 32)
            pixel[3] = NarrowSample(color.alpha);
    } else {
        Store(pixel, static_cast<WORD>(color.blue));
        Store(pixel + 2, static_cast<WORD>(color.green));
        Store(pixel + 4, static_cast<WORD>(color.red));
        if constexpr (kBits == 64)
            Store(pixel + 6, static_cast<WORD>(color.alpha));
    }
}

template <int kSourceBits, int kTargetBits>
void ConvertPixels(const BYTE* source, Colors palette, BYTE* target, int width)
{
    int x = 0;
    if constexpr (kSourceBits <= 32 && kSourceBits != 16 && (kTargetBits == 24 || kTargetBits == 32)) {
        // Moving four bytes for three is far quicker, and harmless in all but the last pixel.
        constexpr DWORD kAlphaBits = 0xFF000000;
        // A 24-bit target of width 3 gets stores at bytes 0 and 3. Each one's fourth byte falls on
        // the next pixel's blue, which is written afterwards. The last pixel has no successor, so
        // a store there could pass the end of the row, as could a four-byte load from a 24-bit
        // source.
        for (; x < width - 1; ++x) {
            const void* pixel = source + x * (kSourceBits / 8);
            if constexpr (kSourceBits <= 8)
                pixel = &palette[GetIndex(source, kSourceBits, x)];
            // This makes every pixel opaque and would lose the alpha of a 32-bit source going to
            // 32 bits; `ConvertRow` copies equal depths before it gets here.
            Store(target + x * (kTargetBits / 8), Load<DWORD>(pixel) | kAlphaBits);
        }
    }
    for (; x < width; ++x)
        WriteColor<kTargetBits>(target, x, ReadColor<kSourceBits>(source, x, palette));
}

} // namespace

PixelValue EncodeColor(const Bitmap& bitmap, COLORREF color)
{
    // The first three bytes lie in the order of a 24-bit pixel, so `ConvertRow` can read the entry
    // as a row of width 1. At that width the four-byte shortcut is not entered, and depths with
    // alpha get an opaque pixel.
    const RGBQUAD quad{GetBValue(color), GetGValue(color), GetRValue(color), 0};
    PixelValue value{};
    if (bitmap.Palette().empty() || bitmap.IsGrey())
        ConvertRow(&quad.rgbBlue, 24, {}, value.data(), bitmap.IsGrey() ? kGreyDepth : bitmap.BitsPerPixel(),
                   1);
    else
        value[0] = NearestEntry(bitmap.Palette(), quad);
    return value;
}

void FillRow(BYTE* row, int bitsPerPixel, int width, const PixelValue& value)
{
    // The depth is settled once, outside the loop over the pixels.
    WithDepth(bitsPerPixel, [&]<int kBits> {
        for (int x = 0; x < width; ++x)
            SetPixelValue<kBits>(row, x, value);
    });
}

void CopyPixels(const BYTE* source, int sourceX, BYTE* target, int targetX, int count, int bitsPerPixel)
{
    int x = 0;
    // Only when both runs start on a byte boundary do their bytes line up for a plain copy.
    if (sourceX * bitsPerPixel % 8 == 0 && targetX * bitsPerPixel % 8 == 0) {
        const int wholeBytes = count * bitsPerPixel / 8;
        std::memcpy(target + targetX * bitsPerPixel / 8, source + sourceX * bitsPerPixel / 8, wholeBytes);
        // Five pixels of 4 bits are 20 bits: two bytes are copied and `x` becomes 4, leaving the
        // fifth to the loop. From 8 bits up this equals `count`, so the loop, which knows indices
        // only, has nothing left to do.
        x = wholeBytes * 8 / bitsPerPixel;
    }
    // `SetIndex` changes the bits of one pixel only, so neighbours outside the run that share its
    // byte survive.
    for (; x < count; ++x)
        SetIndex(target, bitsPerPixel, targetX + x, GetIndex(source, bitsPerPixel, sourceX + x));
}

void ConvertRow(const BYTE* source, int sourceBits, Colors palette, BYTE* target, int targetBits, int width)
{
    const bool toGrey = targetBits == kGreyDepth;
    // With a grey palette the 8-bit indices serve as the levels themselves. Equal depths are
    // copied without a look at the palette, so indices keep their meaning only if the target has
    // the same one.
    if (sourceBits == targetBits || (toGrey && sourceBits == 8 && IsGreyPalette(palette))) {
        std::memcpy(target, source, RowBytes(width, sourceBits));
    } else if (toGrey && sourceBits == 24) {
        GreyRow(source, target, width);
    } else {
        // Targets below 8 bits are left out because a colour would have to be matched to a
        // palette; such a call writes nothing unless the source has the same depth.
        WithDepth(sourceBits, [&]<int kSourceBits> {
            WithDepth(toGrey ? 8 : targetBits, [&]<int kTargetBits> {
                if constexpr (kTargetBits >= 8)
                    ConvertPixels<kSourceBits, kTargetBits>(source, palette, target, width);
            });
        });
    }
}

} // namespace kit
