#include "bitmap/handle/info/KitFileInfo.h"

#include "bitmap/handle/KitServices.h"
#include "bitmap/handle/info/JpegScan.h"
#include "kit/codecs/Load.h"

namespace qel {

kit::Result GetFileInfoFast(const std::string& path, CQelKitFileInfo& info)
{
    if (!path.empty()) {
        const kit::Result result = ScanJpegFile(path, info);
        if (result != kit::Result::BadFormat && result != kit::Result::Malformed)
            return result;
    }
    // The tags that the scan has read stay.
    return kit::GetFileInfo(path, info);
}

bool IsSwappedOrientation(kit::Orientation orientation)
{
    using enum kit::Orientation;
    return orientation == TurnRight || orientation == TurnLeft || orientation == Transpose ||
           orientation == Transverse;
}

kit::Orientation AdjustOrientation(kit::Orientation orientation)
{
    using enum kit::Orientation;
    if (!IsSwappedOrientation(orientation) || GetAdjustPerspective())
        return orientation;
    return orientation == TurnRight || orientation == TurnLeft ? Upright : Flip;
}

SIZE DecodedSize(const kit::FileInfo& info)
{
    const bool swapped = IsSwappedOrientation(AdjustOrientation(info.orientation));
    return swapped ? SIZE{info.height, info.width} : SIZE{info.width, info.height};
}

// Both rules name more of the format numbers than the kit reads today.

bool IsRasterFormat(kit::Format format)
{
    return format != kit::Format::Metafile && format != kit::Format::Eps && format != kit::Format{59} &&
           format != kit::Format{60};
}

bool IsMultiResolutionFormat(kit::Format format)
{
    return format == kit::Format{57} || (format >= kit::Format::TiffPyramid && format <= kit::Format{83});
}

} // namespace qel
