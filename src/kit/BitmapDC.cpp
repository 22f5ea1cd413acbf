/*
 * Opens a GDI device context on the pixels of a bitmap. GDI can draw into them only if they lie in
 * a DIB section, so the first `Open` moves them into one and later ones reuse it. The object
 * shares ownership of the section, which therefore outlives the bitmap's own hold on it.
 */
#include "kit/BitmapDC.h"

#include "kit/Dib.h"

#include <cstring>
#include <utility>

namespace kit {

Result BitmapDC::Open(Bitmap& bitmap)
{
    // An earlier context is closed even if this call then fails.
    Close();
    if (!bitmap.IsAllocated())
        return Result::NoBitmap;
    if (bitmap.BitsPerPixel() > 32)
        return Result::BadParameter;
    if (!bitmap.m_memory.GetSection()) {
        if (const Result result = CatchNoMemory([&] { return MoveIntoSection(bitmap); }); Failed(result))
            return result;
    }

    qel::OwnedDC dc(CreateCompatibleDC(nullptr));
    // The section has to be selected before its colour table can be set.
    if (!dc || !SelectObject(dc, *bitmap.m_memory.GetSection()))
        return Result::Failure;
    // The palette may have changed since the section was made.
    if (const Colors palette = bitmap.Palette(); !palette.empty())
        SetDIBColorTable(dc, 0, palette.size(), palette.data());
    m_section = bitmap.m_memory.GetSection();
    m_dc = std::move(dc);
    return Result::Success;
}

// The old context leaves with the parameter, whose destructor flushes it.
BitmapDC& BitmapDC::operator=(BitmapDC other) noexcept
{
    std::swap(m_section, other.m_section);
    std::swap(m_dc, other.m_dc);
    return *this;
}

BitmapDC::~BitmapDC()
{
    // GDI batches its drawing, and without the flush direct reads of the pixels could miss the
    // last of it.
    if (m_dc)
        GdiFlush();
}

Result BitmapDC::MoveIntoSection(Bitmap& bitmap)
{
    void* bits = nullptr;
    qel::GdiBitmap section(
        CreateDIBSection(nullptr, DibInfo(bitmap).Get(), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section)
        return Result::NoMemory;
    // Read only: pixels shared with another bitmap need no copy of their own first.
    const std::span<const BYTE> pixels = std::as_const(bitmap).Pixels();
    // `DibInfo` gave the section the same depth and row order, so one copy of the whole block is
    // enough.
    std::memcpy(bits, pixels.data(), pixels.size());
    bitmap.m_memory =
        PixelMemory(std::make_shared<qel::GdiBitmap>(std::move(section)), static_cast<BYTE*>(bits));
    return Result::Success;
}

} // namespace kit
