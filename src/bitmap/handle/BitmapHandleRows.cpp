#include "bitmap/handle/BitmapHandle.h"
#include "kit/Rows.h"

#include <algorithm>

namespace qel {

namespace {

/// Rows or columns from `first` up to `end`.
struct Run
{
    int first;
    int end;

    int Count() const { return end - first; }
};

/// The part of a run that lies on a side of that length.
Run Clip(int first, int count, int side)
{
    const int start = std::clamp(first, 0, side);
    return {start, static_cast<int>(std::clamp<std::int64_t>(std::int64_t{first} + count, start, side))};
}

/// Where the pixels of the image's row `y` lie in a buffer that begins with `firstRow`.
std::size_t BufferOffset(int y, int firstRow, int width)
{
    return static_cast<std::size_t>(y - firstRow) * width;
}

std::size_t BufferSize(int rows, int width)
{
    const std::int64_t size = std::int64_t{std::max(rows, 0)} * width;
    if (size > static_cast<std::int64_t>(Pixels16().max_size()))
        throw std::bad_alloc();
    return static_cast<std::size_t>(size);
}

} // namespace

CQelPixelBlock CQelBitmapHandle::GetPixels(int x, int y, int width, int height)
{
    kit::Result widened{};
    const Picture picture = WideView(widened);
    // Another failure leaves nothing to answer, but one of memory must reach the host, or a picture too large
    // to widen would read as an empty rectangle.
    CheckKitMemory(SetResult(widened));
    const Run columns = Clip(x, width, picture->Width());
    const Run rows = Clip(y, height, picture->Height());
    if (Failed() || columns.Count() == 0 || rows.Count() == 0)
        return {};

    CQelPixelBlock block{columns.first, rows.first, columns.Count(), rows.Count()};
    block.values.reserve(static_cast<std::size_t>(block.width) * block.height);
    const int depth = picture->BitsPerPixel();
    std::vector<RGBTRIPLE> line(block.width);
    for (int row = rows.first; row < rows.end; ++row) {
        kit::ConvertRow(&picture->Row(row)[kit::RowBytes(columns.first, depth)], depth, {},
                        &line.front().rgbtBlue, kTrueColorBits, block.width);
        for (const RGBTRIPLE& pixel : line)
            block.values.push_back(RGB(pixel.rgbtRed, pixel.rgbtGreen, pixel.rgbtBlue));
    }
    return block;
}

void CQelBitmapHandle::ReadPixels16(Pixels16& pixels, int firstRow, int rowCount)
{
    kit::Result widened{};
    const Picture picture = WideView(widened);
    Check(widened);
    const int width = picture->Width();
    const int count = rowCount == kAllRows ? picture->Height() : rowCount;
    pixels.resize(BufferSize(count, width));

    Bytes line(kit::RowBytes(width, kTrueColorBits));
    const Run rows = Clip(firstRow, count, picture->Height());
    for (int y = rows.first; y < rows.end; ++y) {
        kit::ReadRow(*picture, y, line.data(), kTrueColorBits);
        WidenRow(line.data(), &pixels[BufferOffset(y, firstRow, width)], width);
    }
}

void CQelBitmapHandle::WritePixels16(const Pixels16& pixels, int firstRow, int rowCount)
{
    const int width = GetTrueColor().Width();
    const int count = rowCount == kAllRows ? m_bitmap.Height() : rowCount;
    if (pixels.size() < BufferSize(count, width))
        Check(kit::Result::BadParameter);

    const Run rows = Clip(firstRow, count, m_bitmap.Height());
    for (int y = rows.first; y < rows.end; ++y)
        NarrowRow(&pixels[BufferOffset(y, firstRow, width)], m_bitmap.Row(y).data(), width);
}

} // namespace qel
