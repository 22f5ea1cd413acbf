#include "bitmap/handle/info/BitmapInformation.h"

#include <cstring>

namespace qel {

Compression CompressionNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Compression> kNames[] = {
        {"none", Compression::None},
        {"LZW", Compression::Lzw},
        {"JPEG", Compression::Jpeg},
        {"Lossless JPEG", Compression::Jpeg},
        {"Run Length", Compression::RunLength},
        {"ZIPLIB", Compression::Zip},
        {"LEAD Proprietary", Compression::Proprietary},
    };
    for (const auto& [known, compression] : kNames) {
        if (known.size() == name.size() && _strnicmp(known.data(), name.data(), name.size()) == 0)
            return compression;
    }
    return Compression::Unknown;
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
