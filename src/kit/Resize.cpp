/*
 * Stretches a bitmap to a new size, one target row at a time, under the thread's status callback.
 * `Resize` answers an equal size with a copy and otherwise has `ScaleInto` fill a new bitmap,
 * either straight from the scaler or by way of a row of 24-bit colours that is mapped back to the
 * palette.
 */
#include "kit/Operations.h"

#include "kit/pixels/PaletteMapper.h"
#include "kit/pixels/PixelAccess.h"
#include "kit/pixels/Replace.h"
#include "kit/sampling/Scaler.h"

namespace kit {
namespace {

// The step is the number of source pixels for each target pixel: 100 scaled to 50 gives 2.0, 50 to
// 100 gives 0.5.
AxisMap WholeAxis(int from, int to)
{
    return {.step = static_cast<double>(from) / to, .source = {0, from}, .target = {0, to}};
}

Result ScaleInto(const Bitmap& source, Bitmap& made, SizeMode mode)
{
    const AxisMap across = WholeAxis(source.Width(), made.Width());
    const AxisMap down = WholeAxis(source.Height(), made.Height());
    if (mode == SizeMode::Plain || source.Palette().empty() || source.IsGrey()) {
        Scaler scaler(source, across, down, mode, made.BitsPerPixel());
        return RunSteps(made.Height(), [&](int y) { scaler.ScaleRow(y, made.Row(y).data()); });
    }

    // Indices cannot be averaged, so their colours are, and each result takes the closest entry.
    Scaler scaler(source, across, down, mode, 24);
    PaletteMapper mapper(made.Palette());
    // One row serves for the whole picture, since `RunSteps` finishes a row before it starts the
    // next.
    std::vector<BYTE> colors(RowBytes(made.Width(), 24));
    return RunSteps(made.Height(), [&](int y) {
        scaler.ScaleRow(y, colors.data());
        mapper.MapRow(colors.data(), made.Row(y).data(), made.BitsPerPixel(), made.Width());
    });
}

} // namespace

Result Resize(const Bitmap& source, Bitmap& target, int width, int height, SizeMode mode)
{
    if (source.IsAllocated() && width == source.Width() && height == source.Height())
        return target.CopyFrom(source);
    return BuildInto(source, target, [&](Bitmap& made) {
        const Result result = made.AllocateLike(source, width, height);
        return Failed(result) ? result : ScaleInto(source, made, mode);
    });
}

} // namespace kit
