#pragma once

#include "image/base/ImageBase.h"

namespace qel {

/// Where a bitmap comes to lie in the frame of its image.
struct DisplayGeometry
{
    CQelFrame fitted;    ///< the bitmap as the layout mode places it; nothing is drawn outside
    CQelFrame window;    ///< the part of that with the locked aspect, which the mask bitmap covers
    CQelFrame displayed; ///< the bitmap once panned and zoomed
};

CQelSize PixelSize(SIZE size);

/// Nothing when there is nothing to show: the bitmap is empty, an aspect term is 0 or a number is not finite.
std::optional<DisplayGeometry> ComputeDisplayGeometry(const CQelFrame& frame, SIZE bitmap, long layoutMode,
                                                      const DisplayBlock& display);

} // namespace qel
