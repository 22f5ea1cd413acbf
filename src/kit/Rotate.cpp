#include "kit/Operations.h"

#include "framework/Numbers.h"
#include "kit/pixels/PixelAccess.h"
#include "kit/pixels/QuarterTurn.h"
#include "kit/pixels/Replace.h"
#include "kit/sampling/Warp.h"

#include <cmath>
#include <numbers>

namespace kit {
namespace {

/// Calls `work` with the rows and columns of each tile of a bitmap. A target row crosses many source rows;
/// within a tile these are few enough to stay in the cache until the next row needs them.
template <class Work>
Result ForEachTile(const Bitmap& bitmap, SIZE tile, Work&& work)
{
    return RunSteps((bitmap.Height() + tile.cy - 1) / tile.cy, [&](int band) {
        const int top = band * tile.cy;
        const Run rows = Run{top, top + static_cast<int>(tile.cy)}.Within({0, bitmap.Height()});
        for (int left = 0; left < bitmap.Width(); left += tile.cx)
            work(rows, Run{left, left + static_cast<int>(tile.cx)}.Within({0, bitmap.Width()}));
    });
}

Result TurnQuarter(const Bitmap& source, Bitmap& made, bool clockwise)
{
    if (const Result result =
            made.AllocateLike(source, source.Height(), source.Width(), PixelMemory::Contents::Any);
        Failed(result))
        return result;
    made.SetResolution({source.GetResolution().y, source.GetResolution().x});

    const QuarterTurn turn(source, clockwise);
    return RunSteps((made.Height() + kQuarterTurnBand - 1) / kQuarterTurnBand, [&](int band) {
        const int top = band * kQuarterTurnBand;
        TurnQuarterRows(turn, made, Run{top, top + kQuarterTurnBand}.Within({0, made.Height()}));
    });
}

/// The pixels that a turned extent needs; the slack keeps a rounding error from adding one.
int PixelsFor(double extent)
{
    constexpr double kSlack = 1e-6;
    return qel::Truncate(std::ceil(extent - kSlack));
}

// With y pointing down, a clockwise turn takes (x, y) to (x cos - y sin, x sin + y cos), both measured from
// the centre. Each target pixel is fetched from where the opposite turn takes it.
Result TurnFreely(const Bitmap& source, Bitmap& made, const Rotation& rotation)
{
    constexpr SIZE kTile{256, 64};
    const double radians = rotation.angle * 2 * std::numbers::pi / kFullTurn;
    const double cos = std::cos(radians);
    const double sin = std::sin(radians);
    const int width = source.Width();
    const int height = source.Height();
    const Result result =
        rotation.grow ? made.AllocateLike(source, PixelsFor(width * std::abs(cos) + height * std::abs(sin)),
                                          PixelsFor(width * std::abs(sin) + height * std::abs(cos)))
                      : made.AllocateLike(source, width, height);
    if (Failed(result))
        return result;

    const double x = (1 - made.Width()) / 2.0;
    const double y = (1 - made.Height()) / 2.0;
    const FixedPoint first = ToFixed(width / 2.0 + x * cos + y * sin, height / 2.0 - x * sin + y * cos);
    const Plane plane{{first, ToFixed(cos, -sin)}, ToFixed(sin, cos)};
    const WarpStyle style{rotation.resample && HasSamples(source), EncodeColor(source, rotation.fill)};
    return ForEachTile(made, kTile, [&](Run rows, Run columns) {
        for (int row = rows.begin; row < rows.end; ++row)
            WarpRow(source, plane.Row(row), style, made.Row(row).data(), columns);
    });
}

/// Interpolates a 16-bit bitmap, whose samples are packed, by way of 24 bits.
Result TurnUnpacked(const Bitmap& source, Bitmap& made, const Rotation& rotation)
{
    Result result = ConvertDepth(source, made, 24);
    if (!Failed(result))
        result = Rotate(made, made, rotation);
    return Failed(result) ? result : ConvertDepth(made, made, source.BitsPerPixel());
}

} // namespace

Result Rotate(const Bitmap& source, Bitmap& target, const Rotation& rotation)
{
    Rotation turn = rotation;
    turn.angle = (rotation.angle % kFullTurn + kFullTurn) % kFullTurn;
    turn.resample = rotation.resample && turn.angle % kQuarterTurn != 0;
    if (turn.angle == 0)
        return target.CopyFrom(source);

    return BuildInto(source, target, [&](Bitmap& made) {
        if (turn.angle % (2 * kQuarterTurn) == kQuarterTurn && turn.grow)
            return TurnQuarter(source, made, turn.angle == kQuarterTurn);
        if (turn.resample && source.BitsPerPixel() == 16)
            return TurnUnpacked(source, made, turn);
        return TurnFreely(source, made, turn);
    });
}

} // namespace kit
