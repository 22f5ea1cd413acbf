#pragma once

#include "bitmap/handle/info/KitFileInfo.h"

namespace qel {

/// Reads a JPEG file up to its first frame header. Answers `BadFormat` for any other file and `Malformed` for
/// a damaged one; `info` then holds what came before the damage.
kit::Result ScanJpegFile(const std::string& path, CQelKitFileInfo& info);

} // namespace qel
