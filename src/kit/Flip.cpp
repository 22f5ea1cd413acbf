/*
 * Mirrors a bitmap in place by exchanging rows or pixels in pairs from the outside inwards; with
 * an odd count the middle one stays where it is.
 */
#include "kit/Operations.h"

#include "kit/pixels/PixelAccess.h"
#include "kit/pixels/Replace.h"

#include <algorithm>

namespace kit {
namespace {

template <int kBits>
void MirrorRow(BYTE* row, int width)
{
    // Holds the left pixel, which the next copy overwrites before it can go to the right.
    PixelValue kept{};
    for (int left = 0, right = width - 1; left < right; ++left, --right) {
        CopyPixel<kBits>(row, left, kept.data(), 0);
        CopyPixel<kBits>(row, right, row, left);
        CopyPixel<kBits>(kept.data(), 0, row, right);
    }
}

// Exchanges two rows through a fixed buffer, so a row of any length needs no allocation: 10000
// bytes go as 4096, 4096 and 1808. `b` must be at least as long as `a`.
void SwapRows(std::span<BYTE> a, std::span<BYTE> b)
{
    std::array<BYTE, 4096> kept;
    for (std::size_t at = 0; at < a.size(); at += kept.size()) {
        const std::size_t count = std::min(kept.size(), a.size() - at);
        std::memcpy(kept.data(), &a[at], count);
        std::memcpy(&a[at], &b[at], count);
        std::memcpy(&b[at], kept.data(), count);
    }
}

} // namespace

Result FlipVertical(Bitmap& bitmap)
{
    return ChangeInPlace(bitmap, [&] {
        for (int top = 0, bottom = bitmap.Height() - 1; top < bottom; ++top, --bottom)
            SwapRows(bitmap.Row(top), bitmap.Row(bottom));
    });
}

Result FlipHorizontal(Bitmap& bitmap)
{
    return ChangeInPlace(bitmap, [&] {
        WithDepth(bitmap.BitsPerPixel(), [&]<int kBits> {
            for (int y = 0; y < bitmap.Height(); ++y)
                MirrorRow<kBits>(bitmap.Row(y).data(), bitmap.Width());
        });
    });
}

} // namespace kit
