#pragma once

// The operations on whole bitmaps. Each answers `NoBitmap` for an empty one and, unless it has nothing to do,
// reports to the thread's status callback, which may cancel it.
//
// Those with a source and a target need no copy made beforehand: the target may be the source itself, takes
// the source's row order and resolution, and is left as it was on failure. The others work in place,
// and can be cancelled only before they start.

#include "kit/Bitmap.h"

namespace kit {

/// Changes the bits per pixel. At 8 bits and fewer an image keeps its colours when they fit; otherwise it
/// gets a palette made for it, or black and white at 1 bit. `kGreyDepth` makes it grey.
Result ConvertDepth(const Bitmap& source, Bitmap& target, int bitsPerPixel);

/// Makes a bitmap 8-bit grey.
inline Result GreyScale(Bitmap& bitmap)
{
    return ConvertDepth(bitmap, bitmap, kGreyDepth);
}

/// The numbers are the kit's size flags.
enum class SizeMode
{
    Plain = 0,    ///< the nearest pixel
    Resample = 2, ///< linear, over all the pixels covered when shrinking
    Bicubic = 4,  ///< cubic, likewise
};

/// Changes the size and keeps the depth and the palette. A side below 1 is a `BadParameter`.
Result Resize(const Bitmap& source, Bitmap& target, int width, int height, SizeMode mode);

/// Angles are in hundredths of a degree.
constexpr int kFullTurn = 36000;
constexpr int kQuarterTurn = kFullTurn / 4;

struct Rotation
{
    int angle = 0;         ///< positive turns clockwise
    bool grow = false;     ///< the canvas becomes what the turned image needs (flag 1)
    bool resample = false; ///< interpolates, except between palette colours (flag 2)
    COLORREF fill = 0;     ///< for what the turned image leaves uncovered
};

/// Turns about the centre and keeps the depth and the palette. Quarter turns are exact.
Result Rotate(const Bitmap& source, Bitmap& target, const Rotation& rotation);

/// Exchanges top and bottom.
Result FlipVertical(Bitmap& bitmap);
/// Exchanges left and right.
Result FlipHorizontal(Bitmap& bitmap);

/// Gives every pixel the opaque colour, or the palette's closest.
Result Fill(Bitmap& bitmap, COLORREF color);

/// The change that takes an adjustment to the end of its range; more counts as that much, and 0 does nothing.
constexpr int kFullChange = 1000;

// These four keep the depth and the alpha. A grey bitmap stays grey; any other palette is what changes.
Result Invert(Bitmap& bitmap);
/// From all black to all white.
Result ChangeBrightness(Bitmap& bitmap, int change);
/// From flat middle grey to a threshold at middle grey.
Result ChangeContrast(Bitmap& bitmap, int change);
/// From grey to twice the distance from grey.
Result ChangeSaturation(Bitmap& bitmap, int change);

/// Makes `alpha` a grey bitmap of the source's alpha; all 255 for a depth that has none.
Result GetAlpha(const Bitmap& source, Bitmap& alpha);
/// Takes the grey levels of a bitmap of the same size as the alpha, first widening to 32 or 64 bits.
Result SetAlpha(Bitmap& bitmap, const Bitmap& alpha);

} // namespace kit
