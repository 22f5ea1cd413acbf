/*
 * Encodes the colour once for the bitmap's depth, fills the first stored row and copies it over
 * the rest, so row order makes no difference.
 */
#include "kit/Operations.h"

#include "kit/Rows.h"
#include "kit/pixels/Replace.h"

#include <algorithm>

namespace kit {

Result Fill(Bitmap& bitmap, COLORREF color)
{
    return ChangeInPlace(bitmap, [&] {
        const std::span first = bitmap.StoredRow(0);
        FillRow(first.data(), bitmap.BitsPerPixel(), bitmap.Width(), EncodeColor(bitmap, color));
        for (int row = 1; row < bitmap.Height(); ++row)
            std::ranges::copy(first, bitmap.StoredRow(row).begin());
    });
}

} // namespace kit
