/*
 * Takes a picture from a codec's header values to the finished bitmap. `Start` checks the size and
 * allocates, `Reach` shows complete bands of rows and reports progress as decoding goes on, and
 * `Finish` shows the rest, applies depth and orientation and hands the bitmap over. The steps
 * share `m_picture` and `info`, and the first failure ends the chain.
 */
#include "kit/codecs/Decoding.h"

#include "kit/Operations.h"
#include "kit/Rows.h"
#include "kit/codecs/io/Callbacks.h"
#include "kit/pixels/PixelAccess.h"

#include <algorithm>

namespace kit {
namespace {

// More could be held at 1 or 4 bits, but nothing could be done with them.
constexpr std::int64_t kMaxPixels = INT32_MAX;

Result Turn(Bitmap& bitmap, int quarters)
{
    // With `grow`, one or three quarters lead `Rotate` to `TurnQuarter`, which exchanges width and
    // height and interpolates nothing. One quarter is clockwise.
    return Rotate(bitmap, bitmap, {.angle = quarters * kQuarterTurn, .grow = true});
}

Result ApplyOrientation(Bitmap& bitmap, Orientation orientation)
{
    // A clockwise turn followed by a mirror exchanges rows and columns: the top right pixel goes
    // to the bottom right, then to the bottom left. Three quarters give the exchange along the
    // other diagonal.
    const auto turnAndMirror = [&](int quarters) {
        const Result result = Turn(bitmap, quarters);
        return Failed(result) ? result : FlipHorizontal(bitmap);
    };
    switch (orientation) {
    case Orientation::Mirror:
        return FlipHorizontal(bitmap);
    case Orientation::Flip:
        return FlipVertical(bitmap);
    case Orientation::HalfTurn: {
        // Two flips need no second bitmap.
        const Result result = FlipVertical(bitmap);
        return Failed(result) ? result : FlipHorizontal(bitmap);
    }
    case Orientation::TurnRight:
        return Turn(bitmap, 1);
    case Orientation::TurnLeft:
        return Turn(bitmap, 3);
    case Orientation::Transpose:
        return turnAndMirror(1);
    case Orientation::Transverse:
        return turnAndMirror(3);
    default:
        return Result::Success;
    }
}

} // namespace

Result Decoding::CompleteInfo()
{
    if (info.width <= 0 || info.height <= 0)
        return Result::Malformed;
    const auto bytes = PixelBytes(info.width, info.height, info.bitsPerPixel);
    // The product is taken in 64 bits so that it cannot wrap: 65536 × 65536 is 4294967296 and is
    // refused.
    if (!bytes || std::int64_t{info.width} * info.height > kMaxPixels)
        return Result::NoMemory;
    info.memorySize = *bytes;
    return Result::Success;
}

Result Decoding::Start(Colors palette, PixelMemory::Contents contents)
{
    if (const Result result = CompleteInfo(); Failed(result))
        return result;
    const Result result =
        m_picture.Allocate(info.width, info.height, info.bitsPerPixel, RowOrder::BottomUp, palette, contents);
    // A resolution that lacks either axis is ignored, and the bitmap keeps the one it was
    // allocated with.
    if (!Failed(result) && info.resolution.x > 0 && info.resolution.y > 0)
        m_picture.SetResolution(info.resolution);
    // The number of steps is known only now. The new object also picks up the callback of the
    // thread that calls `Start`.
    m_progress = Progress(info.height);
    return result;
}

Result Decoding::Advance(int rows)
{
    return m_progress.Cancelled(rows) ? Result::Cancelled : Result::Success;
}

Result Decoding::Reach(int rows)
{
    while (m_options->onRows && m_shownRows < rows) {
        const int rowCount = std::min(RowBand::kRows, info.height - m_shownRows);
        // An unfinished band waits for a later call; only the last one of the picture may be
        // shorter. With bands of 16 and a height of 40, reaching row 20 shows rows 0 to 15, and
        // the last band has 8 rows.
        if (m_shownRows + rowCount > rows)
            break;
        if (!ShowBand(rowCount))
            return Result::Cancelled;
    }
    return Advance(rows);
}

bool Decoding::ShowBand(int rowCount)
{
    // The picture is bottom-up, so a band from top to bottom has to be a copy.
    const int firstRow = std::exchange(m_shownRows, m_shownRows + rowCount);
    // Clearing keeps the capacity, so later bands need no new allocation.
    m_band.clear();
    for (int y = firstRow; y < m_shownRows; ++y)
        m_band.insert(m_band.end(), Row(y), Row(y) + m_picture.BytesPerLine());
    const RowBand band{firstRow, rowCount, m_band, RowBand::FlagsOf(firstRow, rowCount, info.height)};
    return CallOr(false, [&] { return m_options->onRows(info, band); });
}

Result Decoding::Finish(Bitmap& bitmap)
{
    // The remaining bands are shown before any conversion, so `onRows` gets rows in the depth and
    // orientation they were decoded in.
    Result result = Reach(info.height);
    if (!Failed(result))
        result = ApplyDepth();
    // Orientation must follow the depth step: `ApplyPaletteAlpha` walks the picture by
    // `info.width` and `info.height`, which no longer fit after a quarter turn. An orientation in
    // the options overrides the picture's own.
    if (!Failed(result))
        result = ApplyOrientation(m_picture, m_options->orientation.value_or(info.orientation));
    // The caller's bitmap is assigned only when everything has succeeded.
    if (!Failed(result))
        bitmap = std::move(m_picture);
    return result;
}

Result Decoding::ApplyDepth()
{
    const int wanted = m_options->bitsPerPixel;
    // This has to come before the general conversion, since `ConvertRow` makes palette pixels
    // opaque. If 64 bits are wanted, the 32-bit picture made here is converted once more below.
    if (HasAlpha(wanted) && !paletteAlpha.empty()) {
        if (const Result result = ApplyPaletteAlpha(); Failed(result))
            return result;
    }
    // A wanted depth of 0 keeps the picture's own.
    if (wanted == 0 || wanted == m_picture.BitsPerPixel())
        return Result::Success;
    return ConvertDepth(m_picture, m_picture, wanted);
}

Result Decoding::ApplyPaletteAlpha()
{
    std::vector<RGBQUAD> colors(m_picture.Palette().begin(), m_picture.Palette().end());
    // Entries beyond the alpha list are opaque: four colours with the alphas 0 and 128 get 0, 128,
    // 255 and 255.
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i].rgbReserved = i < paletteAlpha.size() ? paletteAlpha[i] : 255;

    // A second bitmap is needed, because the indices are still read while the wide pixels are
    // written.
    Bitmap wide;
    if (const Result result = wide.AllocateAtDepth(m_picture, 32); Failed(result))
        return result;
    for (int y = 0; y < info.height; ++y) {
        const BYTE* const indices = Row(y);
        BYTE* const pixels = wide.Row(y).data();
        // An `RGBQUAD` has the byte order of a 32-bit pixel, with the reserved byte in the place
        // of alpha, so the entry is stored whole.
        for (int x = 0; x < info.width; ++x)
            Store(pixels + x * sizeof(RGBQUAD), colors[GetIndex(indices, info.bitsPerPixel, x)]);
    }
    m_picture = std::move(wide);
    return Result::Success;
}

} // namespace kit
