#pragma once

#include "bitmap/handle/info/KitFileInfo.h"

#include <qel/BitmapInformation.h>

#include <vector>

namespace qel {

/// The compression that the kit calls by that name, in any letter case.
QelCompression CompressionNamed(std::string_view name);

/// What is known of an image file without decoding it.
struct CQelBitmapInformation
{
    std::int32_t format = 0;
    std::int32_t bitsPerPixel = 0;
    std::int32_t width = 0; ///< as decoding gives it
    std::int32_t height = 0;
    std::uint32_t fileSize = 0;
    std::uint32_t memorySize = 0;
    std::int16_t xResolution = 0; ///< dots per inch
    std::int16_t yResolution = 0;
    QelCompression compression = QelCompressionUnknown;
    std::uint32_t flags = 0;
    std::vector<SIZE> resolutions; ///< the stored sizes of a multi-resolution file
    ExifTags tags;

    /// Sets everything but the resolutions.
    void FromFileInfo(const CQelKitFileInfo& info);
};

} // namespace qel
