#include "bitmap/handle/info/BitmapInformation.h"

#include <cstring>

namespace qel {

QelCompression CompressionNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, QelCompression> kNames[] = {
        {"none", QelCompressionNone},
        {"LZW", QelCompressionLzw},
        {"JPEG", QelCompressionJpeg},
        {"Lossless JPEG", QelCompressionJpeg},
        {"Run Length", QelCompressionRunLength},
        {"ZIPLIB", QelCompressionZip},
        {"LEAD Proprietary", QelCompressionProprietary},
    };
    for (const auto& [known, compression] : kNames) {
        if (known.size() == name.size() && _strnicmp(known.data(), name.data(), name.size()) == 0)
            return compression;
    }
    return QelCompressionUnknown;
}

void CQelBitmapInformation::FromFileInfo(const CQelKitFileInfo& info)
{
    tags = info.tags;
    format = static_cast<std::int32_t>(info.format);
    bitsPerPixel = info.bitsPerPixel;
    const SIZE size = DecodedSize(info);
    width = size.cx;
    height = size.cy;
    fileSize = info.fileSize;
    memorySize = info.memorySize;
    xResolution = static_cast<std::int16_t>(info.resolution.x);
    yResolution = static_cast<std::int16_t>(info.resolution.y);
    compression = CompressionNamed(info.compression);
    flags = info.flags;
}

} // namespace qel
