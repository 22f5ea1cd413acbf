#pragma once

// Writing image files. A save that fails leaves an existing file as it was and answers
//
//   NoBitmap       the bitmap is empty
//   BadFormat      the kit does not write that format
//   BadParameter   there is no such depth, or the image is too large for the format
//   WriteFailed    the file cannot be made or written
//   Cancelled      the row callback or the status callback stopped the save

#include "kit/codecs/FileInfo.h"
#include "kit/codecs/RowBand.h"

#include <functional>
#include <string>
#include <vector>

namespace kit {

/// Shown the bitmap's rows, counted in memory order, as the encoding advances. False stops the save.
using SaveCallback = std::function<bool(const RowBand&)>;

struct SaveOptions
{
    /// BMP and PNG give back the same pixels at every depth.
    Format format = Format::Bmp;
    /// 0 for the bitmap's own. A format that lacks the depth takes the nearest it has.
    int bitsPerPixel = 0;
    /// For JPEG: from 2 (best) to 255 (smallest); anything lower means best.
    int qualityFactor = 0;
    SaveCallback onRows;
};

/// An empty path stands for the thread's redirected output (Redirection.h).
Result SaveFile(const std::string& path, const Bitmap& bitmap, const SaveOptions& options);

/// Gives the same bytes as `SaveFile`.
Result SaveMemory(std::vector<BYTE>& file, const Bitmap& bitmap, const SaveOptions& options);

} // namespace kit
