/*
 * Serves a bitmap to an encoder row by row at the depth that the file gets. `Start` has to come
 * first: it settles whether `Row` and `Palette` draw on the bitmap itself, on a reduced copy with
 * a palette of its own, or on a one-row buffer that is converted on demand.
 */
#include "kit/codecs/Encoding.h"

#include "kit/Operations.h"
#include "kit/Palette.h"
#include "kit/Rows.h"
#include "kit/codecs/io/Callbacks.h"

#include <algorithm>

namespace kit {

Result Encoding::Start(int depth)
{
    m_depth = depth;
    if (depth == m_bitmap.BitsPerPixel())
        return Result::Success;
    if (PaletteSize(depth) != 0)
        return ConvertDepth(m_bitmap, m_reduced, depth);
    m_row.resize(RowBytes(Width(), BitsPerPixel()));
    return Result::Success;
}

bool Encoding::IsGrey() const
{
    return IsGreyPalette(Palette());
}

Colors Encoding::Palette() const
{
    if (m_depth == kGreyDepth)
        return GreyPalette();
    return m_row.empty() ? Source().Palette() : Colors();
}

std::span<const BYTE> Encoding::Row(int y)
{
    if (m_row.empty())
        return Source().Row(y).first(RowBytes(Width(), m_depth));
    ReadRow(m_bitmap, y, m_row.data(), m_depth);
    return m_row;
}

Result Encoding::Advance(int rows)
{
    // At most one band goes out per call, before its rows are encoded: at height 40, `WriteRows`
    // shows 16, 16 and 8 rows when `rows` is 0, 16 and 32.
    if (m_options.onRows && rows >= m_shownRows) {
        const int rowCount = std::min(RowBand::kRows, Height() - m_shownRows);
        const int firstRow = std::exchange(m_shownRows, m_shownRows + rowCount);
        const std::size_t rowBytes = m_bitmap.BytesPerLine();
        const RowBand band{firstRow, rowCount,
                           m_bitmap.Pixels().subspan(firstRow * rowBytes, rowCount * rowBytes),
                           RowBand::FlagsOf(firstRow, rowCount, Height())};
        if (!CallOr(false, [&] { return m_options.onRows(band); }))
            return Result::Cancelled;
    }
    return m_progress.Cancelled(rows) ? Result::Cancelled : Result::Success;
}

} // namespace kit
