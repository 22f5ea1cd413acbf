/*
 * Decides into how many horizontal bands a drawing is cut, from two registry switches and the
 * physical memory, and computes each band's rectangle. Rectangles that are empty or too large stay
 * in one piece.
 */
#include "image/render/Bands.h"

#include "foundation/Geometry.h"
#include "foundation/ImageFlags.h"

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

// 44 metres at 600 dpi.
constexpr std::int64_t kLongestSide = 1 << 20;
constexpr int kBytesPerPixel = 3;

/// Values of 0 and below switch nothing on.
std::int32_t ReadSwitch(const char* name)
{
    return static_cast<std::int32_t>(ReadImageFlag(name).value_or(0));
}

/// The bands that it takes for none to need more than a share of the physical memory.
int ComputeBandMemory(const RECT& target, int percent)
{
    MEMORYSTATUS memory = {sizeof(memory)};
    GlobalMemoryStatus(&memory);
    const double allowed = std::round(static_cast<double>(memory.dwTotalPhys) * percent / 100);
    // With 1,000,000,000 bytes and 1 percent, 10,000,000 are allowed; 4000 by 3000 pixels need
    // 36,000,000, which makes 3.6 and so 4 bands.
    const double needed = static_cast<double>(Width(target)) * Height(target) * kBytesPerPixel;
    return Truncate(std::ceil(needed / allowed));
}

} // namespace

bool IsBounded(const RECT& rect)
{
    // The 64-bit parameters keep the difference from overflowing when a rectangle spans all
    // coordinates.
    const auto isSide = [](std::int64_t low, std::int64_t high) {
        return low < high && high - low <= kLongestSide && low >= -kCoordinateLimit &&
               high <= kCoordinateLimit;
    };
    return isSide(rect.left, rect.right) && isSide(rect.top, rect.bottom);
}

int GetRenderBandCount(const RECT& target)
{
    // Both switches are read once per process, at the first call.
    static const std::int32_t percent = ReadSwitch("RenderMemory");
    static const std::int32_t bands = ReadSwitch("RenderBands");

    // Also ensures a height of at least 1, without which the limits of the clamp would cross.
    if (!IsBounded(target))
        return 1;
    return std::clamp<int>(percent > 0 ? ComputeBandMemory(target, percent) : bands, 1, Height(target));
}

RECT BandRect(const RECT& target, int index, int count)
{
    if (count == 1)
        return target;
    // A band ends where the next begins, as both use the same rounded product: 10 rows in 3 bands
    // have edges at 0, 3, 7 and 10.
    return {target.left, target.top + MulDiv(Height(target), index, count), target.right,
            target.top + MulDiv(Height(target), index + 1, count)};
}

} // namespace qel
