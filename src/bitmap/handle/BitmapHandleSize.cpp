/*
 * Makes resized, cropped and pasted images, and sizes them to a memory budget. Apart from Paste,
 * which writes into the handle's own pixels, the methods build the result aside and adopt it last,
 * so a failed step leaves the old image in place. The budget methods turn bytes into a width and
 * height and hand over to Resize or Resample. CropFrom, Paste and CopyRectFrom share CopyOverlap
 * for moving the pixels.
 */
#include "bitmap/handle/BitmapHandle.h"
#include "framework/Numbers.h"
#include "kit/Rows.h"

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

bool LiesInside(int x, int y, int width, int height, SIZE size)
{
    // Subtracting from the size cannot overflow once x and y are known not to be negative; adding
    // x and width could.
    return x >= 0 && y >= 0 && width > 0 && height > 0 && width <= size.cx - x && height <= size.cy - y;
}

/// Copies what of the source falls inside the target when its corner is put at `x`, `y`.
void CopyOverlap(const kit::Bitmap& source, kit::Bitmap& target, std::int64_t x, std::int64_t y)
{
    const auto within = [](std::int64_t value, int side) {
        return static_cast<int>(std::clamp<std::int64_t>(value, 0, side));
    };
    // Cropping 30 columns at 10 from a source of 100 comes in as x = -10: left is 0, count 30, and
    // reading starts at source column 10. With no overlap the count is 0 or the rows run out at
    // once.
    const int left = within(x, target.Width());
    const int count = within(x + source.Width(), target.Width()) - left;
    const int bottom = within(y + source.Height(), target.Height());
    for (int row = within(y, target.Height()); row < bottom && count > 0; ++row) {
        // One depth serves both sides, so callers must bring bitmaps of the same depth.
        kit::CopyPixels(source.Row(static_cast<int>(row - y)).data(), static_cast<int>(left - x),
                        target.Row(row).data(), left, count, target.BitsPerPixel());
    }
}

/// The size of the same shape at which an image takes about `bytes`. A side keeps one pixel at least, at the
/// other's expense.
SIZE SizeForMemory(const CQelBitmapHandle& image, std::uint32_t bytes)
{
    const SIZE size = image.GetSize();
    const double share = static_cast<double>(bytes) / std::max<std::uint64_t>(image.GetMemorySize(), 1);
    // The longest side is the number of pixels the bytes can pay for. A 24-bit image of 10000 by
    // 1, counted as 30000 bytes, would shrink to 1000 by 1 for a budget of 300; the limit of 300 *
    // 8 / 24 makes it 100 by 1.
    const double longest = std::max(bytes * 8.0 / std::max(image.GetBitsPerPixel(), 1), 1.0);
    // Both sides share the change, hence the root: a quarter of the memory halves each side.
    const auto scaled = [&](int side) { return Truncate(std::clamp(side * std::sqrt(share), 1.0, longest)); };
    return {scaled(size.cx), scaled(size.cy)};
}

} // namespace

void CQelBitmapHandle::Resize(CQelBitmapHandle& source, int width, int height, int bitsPerPixel)
{
    const Picture picture = source.View();
    const kit::Bitmap& from = *picture;
    const int depth = bitsPerPixel ? bitsPerPixel : from.BitsPerPixel();
    // The step that leaves the smaller image in between comes first.
    const double bitsConverted = 1.0 * from.Width() * from.Height() * depth;
    const double bitsSized = 1.0 * width * height * from.BitsPerPixel();

    kit::Bitmap made;
    // Going from 8 to 24 bits while shrinking 1000 by 1000 to 500 by 500 compares 24 million bits
    // with 2 million, so sizing goes first.
    if (depth != from.BitsPerPixel() && bitsConverted < bitsSized) {
        Check(RunKitOperation(from, made, depth));
        Check(kit::Resize(made, made, width, height, kit::SizeMode::Plain));
    } else {
        Check(kit::Resize(from, made, width, height, kit::SizeMode::Plain));
        Check(RunKitOperation(made, made, depth));
    }
    Adopt(std::move(made));
}

void CQelBitmapHandle::Resample(CQelBitmapHandle& source, int width, int height)
{
    kit::Bitmap made;
    Check(kit::Resize(*source.View(), made, width, height, GetResampleFlags()));
    Adopt(std::move(made));
}

void CQelBitmapHandle::ResizeToMemorySize(CQelBitmapHandle& source, std::uint32_t bytes, int bitsPerPixel)
{
    if (bytes == 0)
        return Reset();
    // The size is reckoned at the source's depth, so asking for another depth moves the result
    // away from the budget.
    const SIZE size = SizeForMemory(source, bytes);
    Resize(source, size.cx, size.cy, bitsPerPixel);
}

void CQelBitmapHandle::DraftFrom(CQelBitmapHandle& source, std::uint32_t bytes, int bitsPerPixel)
{
    if (bytes == 0 || !source.IsSourcePending())
        return ResizeToMemorySize(source, bytes, bitsPerPixel);
    const SIZE size = SizeForMemory(source, bytes);
    {
        // The block ends the reduced picture's life before the spare memory is given back.
        CQelBitmapHandle reduced;
        reduced.Check(source.DecodeInto(reduced.m_bitmap, size));
        Resize(reduced, size.cx, size.cy, bitsPerPixel);
    }
    // The reduced picture is needed only until the draft is made. Kept for the next request of its size, it
    // would cost a host that holds an album of drafts twice a draft for as long as it runs.
    kit::GiveBackSpareMemory();
}

void CQelBitmapHandle::ResampleToMemorySize(CQelBitmapHandle& source, std::uint32_t bytes)
{
    if (bytes == 0)
        return Reset();
    const SIZE size = SizeForMemory(source, bytes);
    Resample(source, size.cx, size.cy);
}

void CQelBitmapHandle::CropFrom(CQelBitmapHandle& source, int x, int y, int width, int height)
{
    const SIZE size = source.GetSize();
    if (!LiesInside(x, y, width, height, size))
        Check(kit::Result::BadParameter);
    // Having passed the test above, a full-size area can only start at 0, 0.
    if (width == size.cx && height == size.cy) {
        *this = source;
        return;
    }

    const Picture picture = source.View();
    const kit::Bitmap& from = *picture;
    kit::Bitmap made;
    if (kit::Failed(made.AllocateLike(from, width, height)))
        Check(kit::Result::BadParameter);
    CopyOverlap(from, made, -x, -y);
    Adopt(std::move(made));
}

void CQelBitmapHandle::Paste(CQelBitmapHandle& source, int x, int y, int width, int height)
{
    // The pixels are written straight into m_bitmap, so a pending source has to be decoded first.
    DecodeSource();
    const Picture picture = source.View();
    const kit::Bitmap& from = *picture;
    if (!LiesInside(x, y, width, height, GetSize()))
        Check(kit::Result::BadParameter);
    if (width != from.Width() || height != from.Height())
        Check(kit::Result::SizeMismatch);
    if (from.BitsPerPixel() != m_bitmap.BitsPerPixel())
        Check(kit::Result::BadFormat);
    // An image pasted onto itself can only have passed the checks at 0, 0, where there is nothing
    // to copy.
    if (&source != this)
        CopyOverlap(from, m_bitmap, x, y);
}

void CQelBitmapHandle::CopyRectFrom(CQelBitmapHandle& source, int x, int y, int width, int height,
                                    COLORREF fill)
{
    if (width == 0 || height == 0)
        Check(kit::Result::BadParameter);
    const Picture picture = source.View();
    const kit::Bitmap& from = *picture;
    kit::Bitmap made;
    Check(made.AllocateLike(from, width, height));
    Check(kit::Fill(made, fill));
    // The area may reach beyond the source, and x is widened before its sign is turned, as the
    // lowest integer has no positive twin. Taking 100 columns at -1 from a source of 98 leaves
    // columns 0 and 99 in the fill colour.
    CopyOverlap(from, made, -std::int64_t{x}, -std::int64_t{y});
    Adopt(std::move(made));
}

} // namespace qel
