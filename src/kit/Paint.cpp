#include "kit/Paint.h"

#include "framework/Numbers.h"
#include "kit/pixels/Surface.h"
#include "kit/sampling/Scaler.h"
#include "kit/sampling/Warp.h"

#include <cmath>

// GDI is only ever asked to copy pixels one to one. Its own stretching drops pixels when it shrinks, and not
// every device can turn a bitmap.

namespace kit {
namespace {

constinit thread_local DisplayMode threadDisplayMode = DisplayMode::Plain;

/// The pixels of one strip or tile; few enough to stay in the cache between scaling and copying.
constexpr int kStripPixels = 256 * 1024;
constexpr int kTileSide = 256;

// Within these limits no position overflows a `Fixed`.
constexpr int kMaxCoordinate = 1 << 24;
constexpr double kMaxShear = 16;

SizeMode CurrentSizeMode()
{
    if (threadDisplayMode == DisplayMode::Plain)
        return SizeMode::Plain;
    return threadDisplayMode == DisplayMode::Bicubic ? SizeMode::Bicubic : SizeMode::Resample;
}

/// Spreads the source coordinates `from` to `to`, in either order, over `length` target pixels. Those are
/// wanted whose centres fall on the bitmap, which has `side` pixels.
AxisMap MapAxis(int from, int to, int side, int length)
{
    AxisMap map{.origin = 1.0 * from, .step = (1.0 * to - from) / length};
    map.source = Run{std::min(from, to), std::max(from, to)}.Within({0, side});
    if (!map.source.IsEmpty()) {
        const auto targetAt = [&](int edge) { return qel::Round((edge - map.origin) / map.step); };
        const int first = targetAt(map.source.begin);
        const int last = targetAt(map.source.end);
        map.target = {std::min(first, last), std::max(first, last)};
    }
    return map;
}

AxisMap Narrowed(AxisMap map, Run wanted)
{
    map.target = map.target.Within(wanted);
    return map;
}

Run Shifted(Run run, int distance)
{
    return {run.begin + distance, run.end + distance};
}

/// The device points that the source's corners land on: the first, the end of its top and of its left side.
struct Corners
{
    POINT origin, across, down;
};

class Painter
{
public:
    Painter(const Surface& surface, const Bitmap& bitmap, const RECT& source)
        : m_surface(surface),
          m_bitmap(bitmap),
          m_source(source),
          m_bits(bitmap.IsGrey() || surface.IsGrey() ? kGreyDepth : 24)
    {
    }

    Result PaintUpright(const Corners& corners) const;
    Result PaintSlanted(const Corners& corners) const;

private:
    /// A picture at the scale of the device but still upright, and where each device pixel lies in it.
    struct Slant
    {
        AxisMap across, down;
        POINT origin;
        Plane plane;
    };

    Result PaintTile(const Slant& slant, Run columns, Run rows, Bitmap& tile) const;
    Result ScalePart(const AxisMap& across, const AxisMap& down, Bitmap& part) const;

    const Surface& m_surface;
    const Bitmap& m_bitmap;
    const RECT m_source;
    const int m_bits;
    const SizeMode m_mode = CurrentSizeMode();
};

/// The map of one axis whose source runs from device coordinate `start` to `end`, cut to what is visible. Its
/// pixels are counted from the lower of the two.
AxisMap MapUpright(int from, int to, int side, int start, int end, Run visible)
{
    if (end < start)
        return MapUpright(to, from, side, end, start, visible);
    return start == end ? AxisMap()
                        : Narrowed(MapAxis(from, to, side, end - start), Shifted(visible, -start));
}

Result Painter::PaintUpright(const Corners& corners) const
{
    const AxisMap across = MapUpright(m_source.left, m_source.right, m_bitmap.Width(), corners.origin.x,
                                      corners.across.x, m_surface.Columns());
    const AxisMap down = MapUpright(m_source.top, m_source.bottom, m_bitmap.Height(), corners.origin.y,
                                    corners.down.y, m_surface.Rows());
    if (across.target.IsEmpty() || down.target.IsEmpty())
        return Result::Success;

    const int left = std::min(corners.origin.x, corners.across.x) + across.target.begin;
    const int top = std::min(corners.origin.y, corners.down.y) + down.target.begin;
    const int width = across.target.Length();
    const int height = down.target.Length();
    Bitmap strip;
    Result result = strip.Allocate(width, std::clamp(kStripPixels / width, 1, height), m_bits);
    Scaler scaler(m_bitmap, across, down, m_mode, m_bits);
    for (int y = 0; y < height && !Failed(result); y += strip.Height()) {
        const int rows = std::min(strip.Height(), height - y);
        for (int row = 0; row < rows; ++row)
            scaler.ScaleRow(y + row, strip.Row(row).data());
        result = m_surface.Put(strip, {0, width}, {0, rows}, {left, top + y});
    }
    return result;
}

// The picture is first scaled, which filters properly, and then read along slanted lines at about its own
// size. The device point origin + s * A + t * D, with A and D the two sides, shows the point (s * width,
// t * height) of the scaled picture; Cramer's rule gives s and t.
Result Painter::PaintSlanted(const Corners& corners) const
{
    const auto [origin, right, bottom] = corners;
    const double ax = right.x - origin.x, ay = right.y - origin.y;
    const double dx = bottom.x - origin.x, dy = bottom.y - origin.y;
    const double area = ax * dy - ay * dx;
    if (area == 0)
        return Result::Success;
    const int width = qel::Round(std::hypot(ax, ay));
    const int height = qel::Round(std::hypot(dx, dy));
    if (1.0 * width * height > kMaxShear * std::abs(area))
        return Result::BadParameter;

    const auto toPicture = [&](double x, double y) {
        return ToFixed((x * dy - y * dx) / area * width, (y * ax - x * ay) / area * height);
    };
    const Slant slant{MapAxis(m_source.left, m_source.right, m_bitmap.Width(), width),
                      MapAxis(m_source.top, m_source.bottom, m_bitmap.Height(), height),
                      origin,
                      {{toPicture(0.5, 0.5), toPicture(1, 0)}, toPicture(0, 1)}};
    const auto extent = [](double a, double d) {
        return Run{qel::Round(std::min(a, 0.0) + std::min(d, 0.0)),
                   qel::Round(std::max(a, 0.0) + std::max(d, 0.0))};
    };
    const Run columns = extent(ax, dx).Within(Shifted(m_surface.Columns(), -origin.x));
    const Run rows = extent(ay, dy).Within(Shifted(m_surface.Rows(), -origin.y));

    Bitmap tile;
    Result result = tile.Allocate(kTileSide, kTileSide, m_bits);
    for (int y = rows.begin; y < rows.end && !Failed(result); y += kTileSide) {
        for (int x = columns.begin; x < columns.end && !Failed(result); x += kTileSide)
            result =
                PaintTile(slant, columns.Within({x, x + kTileSide}), rows.Within({y, y + kTileSide}), tile);
    }
    return result;
}

/// The pixels that are read, on one axis, for positions between the given ones.
Run PixelsAround(std::initializer_list<Fixed> positions)
{
    const auto [low, high] = std::minmax(positions);
    return {static_cast<int>(low / kFixedOne) - 1, static_cast<int>(high / kFixedOne) + 2};
}

Result Painter::PaintTile(const Slant& slant, Run columns, Run rows, Bitmap& tile) const
{
    const Line top = slant.plane.Row(rows.begin), bottom = slant.plane.Row(rows.end - 1);
    const FixedPoint a = top.At(columns.begin), b = top.At(columns.end - 1);
    const FixedPoint c = bottom.At(columns.begin), d = bottom.At(columns.end - 1);
    const AxisMap across = Narrowed(slant.across, PixelsAround({a.x, b.x, c.x, d.x}));
    const AxisMap down = Narrowed(slant.down, PixelsAround({a.y, b.y, c.y, d.y}));
    if (across.target.IsEmpty() || down.target.IsEmpty())
        return Result::Success;
    Bitmap part;
    if (const Result result = ScalePart(across, down, part); Failed(result))
        return result;

    const FixedPoint first = a + FixedPoint{-across.target.begin * kFixedOne, -down.target.begin * kFixedOne};
    const Plane plane{{first, top.step}, slant.plane.down};
    const FixedPoint size{part.Width() * kFixedOne, part.Height() * kFixedOne};
    std::vector<Run> covered(rows.Length());
    for (int y = 0; y < rows.Length(); ++y) {
        covered[y] = plane.Row(y).Between({}, size, {0, columns.Length()});
        WarpRow(part, plane.Row(y), {.interpolate = m_mode != SizeMode::Plain}, tile.Row(y).data(),
                covered[y]);
    }
    return m_surface.PutRuns(tile, covered, {slant.origin.x + columns.begin, slant.origin.y + rows.begin});
}

Result Painter::ScalePart(const AxisMap& across, const AxisMap& down, Bitmap& part) const
{
    if (const Result result = part.Allocate(across.target.Length(), down.target.Length(), m_bits);
        Failed(result))
        return result;
    Scaler scaler(m_bitmap, across, down, m_mode, m_bits);
    for (int y = 0; y < part.Height(); ++y)
        scaler.ScaleRow(y, part.Row(y).data());
    return Result::Success;
}

bool IsWithinLimits(POINT point)
{
    return std::max(std::abs(1.0 * point.x), std::abs(1.0 * point.y)) <= kMaxCoordinate;
}

bool HasNoArea(const RECT& rect)
{
    return rect.left == rect.right || rect.top == rect.bottom;
}

} // namespace

DisplayMode SetDisplayMode(DisplayMode mode)
{
    return std::exchange(threadDisplayMode, mode);
}

Result Paint(HDC dc, const Bitmap& bitmap, const RECT& source, const RECT& destination, DWORD rasterOperation)
{
    if (!bitmap.IsAllocated())
        return Result::NoBitmap;
    if (HasNoArea(source) || HasNoArea(destination))
        return Result::Success;

    const auto [left, top, right, bottom] = destination;
    std::array points{POINT{left, top}, POINT{right, top}, POINT{left, bottom}};
    if (!Surface::ToDevice(dc, points) || !std::ranges::all_of(points, IsWithinLimits))
        return Result::BadParameter;

    const Corners corners{points[0], points[1], points[2]};
    const bool upright = corners.across.y == corners.origin.y && corners.down.x == corners.origin.x;
    const Surface surface(dc, rasterOperation);
    const Painter painter(surface, bitmap, source);
    return CatchNoMemory(
        [&] { return upright ? painter.PaintUpright(corners) : painter.PaintSlanted(corners); });
}

} // namespace kit
