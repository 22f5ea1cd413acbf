#pragma once

#include "framework/Automation.h"
#include "kit/codecs/FileInfo.h"

#include <map>
#include <string>

namespace qel {

/// The tags of an Exif block by their numbers.
using ExifTags = std::map<std::uint16_t, Variant>;

struct CQelKitFileInfo : kit::FileInfo
{
    ExifTags tags;
};

/// Reads a file's header. A JPEG file is scanned here, which is quicker than the kit and yields its tags.
kit::Result GetFileInfoFast(const std::string& path, CQelKitFileInfo& info);

/// Whether the orientation exchanges width and height.
bool IsSwappedOrientation(kit::Orientation orientation);
/// The orientation to decode with: no sideways one unless the registry asks for that.
kit::Orientation AdjustOrientation(kit::Orientation orientation);
/// The size that decoding gives.
SIZE DecodedSize(const kit::FileInfo& info);

bool IsRasterFormat(kit::Format format);
/// Whether files of the format store their picture at several sizes.
bool IsMultiResolutionFormat(kit::Format format);

} // namespace qel
