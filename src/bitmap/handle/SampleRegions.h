#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace qel {

class CQelArchive;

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
    void AddRotation(double turns) { rotation += turns; }
    /// Keeps every region on its pixels when the image becomes the rectangle of `newSize` at `offset`.
    void Rescale(SIZE oldSize, POINT offset, SIZE newSize);

    /// Reads groups of "kind left top right bottom", in thousandths, up to the first that is not one.
    static std::vector<CQelSampleRegion> Parse(std::string_view text);
    void Write(CQelArchive& archive) const;
    void Read(CQelArchive& archive);
};

} // namespace qel
