#pragma once

// Reading image files. An empty path stands for the thread's redirected input (Redirection.h). A call that
// fails leaves its out-argument as it was and answers
//
//   FileNotFound   the file cannot be opened
//   ReadFailed     it cannot be read, or ends too early
//   BadFormat      it is no image file, or a kind that the kit does not read
//   Malformed      it is damaged
//   BadParameter   there is no such depth
//   NoMemory       the image is too large
//   Cancelled      the row callback or the status callback stopped the load

#include "kit/codecs/FileInfo.h"
#include "kit/codecs/RowBand.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

/// Shown the decoded rows, counted from the top, before depth and orientation are applied. False stops the
/// load.
using LoadCallback = std::function<bool(const FileInfo&, const RowBand&)>;

struct LoadOptions
{
    /// 0 for the file's own. A palette with transparent entries gives its alpha at 32 and 64 bits.
    int bitsPerPixel = 0;
    /// Applied in place of the file's own.
    std::optional<Orientation> orientation;
    /// Chooses the smallest stored resolution that is at least this large; the full one when it is 0 by 0. A
    /// JPEG file stores its picture at a half, a quarter and an eighth too. The size is the file's own,
    /// before `orientation` turns it.
    SIZE storedSize{};
    LoadCallback onRows;
};

/// Reads the header alone.
Result GetFileInfo(const std::string& path, FileInfo& info);
Result GetMemoryInfo(std::span<const BYTE> file, FileInfo& info);

/// The sizes at which a file stores its picture, the full one first.
Result GetStoredSizes(const std::string& path, std::vector<SIZE>& sizes);

/// Decodes the file's first picture into a bottom-up bitmap.
Result LoadFile(const std::string& path, Bitmap& bitmap, const LoadOptions& options = {});
/// As `LoadFile`, but runs to its end whatever the row callback answers, which resource loads rely on.
Result LoadMemory(std::span<const BYTE> file, Bitmap& bitmap, const LoadOptions& options = {});

/// Decodes the thumbnail embedded in a JPEG file; `BadFormat` when there is none.
Result LoadStamp(const std::string& path, Bitmap& bitmap);

} // namespace kit
