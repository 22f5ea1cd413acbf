/*
 * Converts a bitmap to another depth. Grey and depths above 8 bits are converted row by row. For
 * palette depths the colours in use decide: if they fit, they are kept exactly, otherwise 1 bit
 * falls back to a threshold and the others to a chosen palette. The result is built in a bitmap
 * apart from the source, with its size, row order and resolution.
 */
#include "kit/Operations.h"

#include "kit/Palette.h"
#include "kit/Rows.h"
#include "kit/pixels/PaletteMapper.h"
#include "kit/pixels/Quantize.h"
#include "kit/pixels/Replace.h"

#include <algorithm>

namespace kit {
namespace {

Result ConvertRows(const Bitmap& source, Bitmap& made, int bitsPerPixel)
{
    if (const Result result = made.AllocateAtDepth(source, bitsPerPixel); Failed(result))
        return result;
    return RunSteps(made.Height(), [&](int y) { ReadRow(source, y, made.Row(y).data(), bitsPerPixel); });
}

Result Threshold(const Bitmap& source, Bitmap& made)
{
    constexpr BYTE kMiddleGrey = 128;
    if (const Result result = made.AllocateAtDepth(source, 1); Failed(result))
        return result;
    // The grey levels of one row, reused for all rows: 127 becomes index 0 and 128 becomes index
    // 1.
    std::vector<BYTE> levels(made.Width());
    return RunSteps(made.Height(), [&](int y) {
        ReadRow(source, y, levels.data(), kGreyDepth);
        BYTE* row = made.Row(y).data();
        for (int x = 0; x < std::ssize(levels); ++x)
            SetIndex(row, 1, x, levels[x] >= kMiddleGrey);
    });
}

// Each row passes through 24-bit colours, so one mapper serves every source depth.
Result MapToPalette(const Bitmap& source, Bitmap& made, int bitsPerPixel, Colors palette)
{
    if (const Result result = made.AllocateAtDepth(source, bitsPerPixel, palette); Failed(result))
        return result;
    PaletteMapper mapper(palette);
    std::vector<BYTE> colors(RowBytes(made.Width(), 24));
    return RunSteps(made.Height(), [&](int y) {
        ReadRow(source, y, colors.data(), 24);
        mapper.MapRow(colors.data(), made.Row(y).data(), bitsPerPixel, made.Width());
    });
}

// A palette holds a colour exactly when the entry nearest to it is that colour itself.
bool Holds(Colors palette, Colors colors)
{
    return std::ranges::all_of(colors, [palette](RGBQUAD color) {
        return PackColor(palette[NearestEntry(palette, color)]) == PackColor(color);
    });
}

Result ConvertToIndices(const Bitmap& source, Bitmap& made, int bitsPerPixel)
{
    const std::size_t entries = PaletteSize(bitsPerPixel);
    const std::vector<RGBQUAD> used = UsedColors(source, entries);
    // An empty list means that the colours do not fit the entries, so some of them have to be
    // given up.
    if (used.empty()) {
        return bitsPerPixel == 1 ? Threshold(source, made)
                                 : MapToPalette(source, made, bitsPerPixel, ChooseColors(source, entries));
    }
    // The usual palette comes first, so that greys make a grey bitmap and a blank page keeps white as 1.
    const Colors usual = bitsPerPixel == 8 ? GreyPalette() : StandardPalette(bitsPerPixel);
    // `used` keeps every colour exactly as well, but only the usual palette gives the indices
    // their customary meaning.
    return MapToPalette(source, made, bitsPerPixel, Holds(usual, used) ? usual : used);
}

} // namespace

Result ConvertDepth(const Bitmap& source, Bitmap& target, int bitsPerPixel)
{
    // Grey is asked of the palette and not of the depth: an 8-bit bitmap with coloured entries
    // still has to be converted for `kGreyDepth`.
    if (bitsPerPixel == kGreyDepth ? source.IsGrey() : bitsPerPixel == source.BitsPerPixel())
        return target.CopyFrom(source);
    return BuildInto(source, target, [&](Bitmap& made) {
        // `kGreyDepth` is not a valid depth and so goes on to `ConvertRows`. Depths that do not
        // exist go there too and fail in the allocation.
        if (IsValidDepth(bitsPerPixel) && bitsPerPixel <= 8)
            return ConvertToIndices(source, made, bitsPerPixel);
        return ConvertRows(source, made, bitsPerPixel);
    });
}

} // namespace kit
