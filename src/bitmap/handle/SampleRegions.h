#pragma once

#include <cstdint>
#include <vector>

namespace qel {

/// Any other number draws nothing.
enum class RegionKind : std::int32_t
{
    Rectangle = 0,
    Ellipse = 1,
};

/// The sides are fractions of the image's width and height.
struct CQelSampleRegion
{
    RegionKind kind = RegionKind::Rectangle;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

/// The areas of an image in which the keying engine has no say.
struct CQelSampleRegions
{
    std::vector<CQelSampleRegion> keep;
    std::vector<CQelSampleRegion> remove;
    /// The turns that the image has been given since the regions were set.
    double rotation = 0;

    bool IsEmpty() const { return keep.empty() && remove.empty(); }
};

} // namespace qel
