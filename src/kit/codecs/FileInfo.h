#pragma once

#include "kit/Bitmap.h"

#include <cstdint>
#include <string_view>

namespace kit {

/// The format of an image file. Hosts pass and read the numbers.
enum class Format : std::int32_t
{
    Unknown = 0,
    Gif = 2,
    Tiff = 3,
    Tga = 4,
    Bmp = 6,
    Jpeg = 10,
    Metafile = 15, ///< Recognised, but holds no pixels to load.
    Eps = 16,      ///< Recognised, but holds no pixels to load.
    Png = 75,
    TiffPyramid = 80, ///< TIFF with reduced-resolution pages.
    Exif = 98,        ///< JPEG that begins with an Exif block.
};

/// What has to be done to the stored pixels to see the picture upright. Other numbers ask for nothing.
enum class Orientation : std::int32_t
{
    Upright = 0,
    Mirror = 1, ///< Left to right.
    Flip = 2,   ///< Top to bottom.
    HalfTurn = 3,
    TurnRight = 4,
    Transpose = 5,  ///< Mirror along the diagonal through the top left corner.
    Transverse = 7, ///< Mirror along the other diagonal.
    TurnLeft = 8,
};

/// What the header of an image file says.
struct FileInfo
{
    static constexpr std::uint32_t kHasStamp = 0x0004;
    static constexpr std::uint32_t kOriented = 0x0100; ///< The orientation is neither `Upright` nor `Flip`.
    static constexpr std::uint32_t kLosslessJpeg = 0x0400;
    static constexpr std::uint32_t kHasAlpha = 0x0800;
    static constexpr std::uint32_t kJpegFrame = 0x2000;

    Format format = Format::Unknown;
    int width = 0; ///< As stored, before the orientation is applied.
    int height = 0;
    int bitsPerPixel = 0;         ///< The depth that a load gives unless another is asked for.
    std::uint32_t fileSize = 0;   ///< In bytes.
    std::uint32_t memorySize = 0; ///< The bytes that the loaded pixels take.
    std::string_view compression; ///< A literal: "None", "JPEG", "ZIPLIB", "LZW", "Run Length" and others.
    Orientation orientation = Orientation::Upright;
    Resolution resolution{0, 0}; ///< 0 when the file does not say.
    std::uint32_t flags = 0;

    bool HasAlpha() const { return (flags & kHasAlpha) != 0; }

    /// Sets the orientation, and its flag, from a value of the TIFF and Exif tag.
    void SetOrientationTag(unsigned value);
    /// Sets the resolution from dots per inch or per centimetre, unless one of them is not positive.
    void SetResolution(double x, double y, bool perCentimetre = false);
};

} // namespace kit
