#pragma once

// The application segments of a JPEG file that the kit has a use for. Damage in them is no reason to refuse
// the picture, so whatever does not make sense is passed over.

#include "kit/codecs/FileInfo.h"

#include <vector>

namespace kit {

/// An embedded thumbnail; it points into its segment.
struct JpegStamp
{
    enum class Kind
    {
        None,
        Jpeg,
        Indexed, ///< Width and height as bytes, 256 colours, then the indices.
        Rgb,     ///< Width and height as bytes, then the pixels.
    };

    Kind kind = Kind::None;
    std::span<const BYTE> bytes;
};

/// Take what an APP0 or an APP1 segment says. The first to name the format or hold a thumbnail counts.
void ReadJfifSegment(std::span<const BYTE> segment, FileInfo& info, JpegStamp& stamp);
void ReadExifSegment(std::span<const BYTE> segment, FileInfo& info, JpegStamp& stamp);

/// An APP1 segment that holds nothing but the resolution.
std::vector<BYTE> MakeExifSegment(Resolution resolution);

} // namespace kit
