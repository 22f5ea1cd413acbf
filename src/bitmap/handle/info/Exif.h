#pragma once

#include "bitmap/handle/info/KitFileInfo.h"

#include <span>

namespace qel {

/// Takes the tags, the orientation, the resolution and the thumbnail's presence from the TIFF block of an
/// Exif segment. False when that is damaged; the tags read until then stay.
bool ReadExifBlock(std::span<const BYTE> block, CQelKitFileInfo& info);

} // namespace qel
