#include "bitmap/handle/MemoryDC.h"

#include "bitmap/handle/KitServices.h"
#include "foundation/Geometry.h"
#include "foundation/SetIcmMode.h"
#include "kit/Dib.h"
#include "kit/Rows.h"

namespace qel {

namespace {

void CopyUnmanaged(HDC to, POINT toCorner, HDC from, POINT fromCorner, const RECT& area, Where where)
{
    const CQelIcmModeGuard guard(to);
    SetICMMode(to, ICM_OFF);
    CheckGdi(BitBlt(to, toCorner.x, toCorner.y, Width(area), Height(area), from, fromCorner.x, fromCorner.y,
                    SRCCOPY),
             "BitBlt", where);
}

} // namespace

int NormalizeDibBitCount(const BITMAPINFOHEADER& header)
{
    const int bits = header.biBitCount;
    return bits == 1 || bits == 4 || bits == 8 ? bits : kTrueColorBits;
}

CQelMemoryDC::CQelMemoryDC(HDC target, int width, int height, Where where)
{
    Create(target, width, height, GetDeviceCaps(target, LOGPIXELSX), GetDeviceCaps(target, LOGPIXELSY),
           where);
}

void CQelMemoryDC::Create(HDC target, int width, int height, int xDotsPerInch, int yDotsPerInch, Where where)
{
    Release();
    OwnedDC dc = CheckGdi(OwnedDC(CreateCompatibleDC(target)), nullptr, where);
    const BITMAPINFO info{{.biSize = sizeof(BITMAPINFOHEADER),
                           .biWidth = width,
                           .biHeight = height,
                           .biPlanes = 1,
                           .biBitCount = kTrueColorBits,
                           .biCompression = BI_RGB,
                           .biXPelsPerMeter = kit::ToDotsPerMetre(xDotsPerInch),
                           .biYPelsPerMeter = kit::ToDotsPerMetre(yDotsPerInch)}};
    SetLastError(0);
    // GDI would take a negative height for top-down rows, and lets the size of a huge section wrap.
    CheckGdi(kit::PixelBytes(width, height, kTrueColorBits), nullptr, where);
    void* bits = nullptr;
    GdiBitmap bitmap = CheckGdi(
        GdiBitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)), nullptr, where);

    m_previous = CheckGdi(SelectObject(dc, bitmap), nullptr, where);
    m_dc = std::move(dc);
    m_bitmap = std::move(bitmap);
    m_header = info.bmiHeader;
    m_bits = static_cast<BYTE*>(bits);
}

void CQelMemoryDC::Release()
{
    TakeBitmap();
}

GdiBitmap CQelMemoryDC::TakeBitmap()
{
    // A bitmap cannot be deleted while it is selected.
    if (m_dc)
        SelectObject(m_dc, std::exchange(m_previous, nullptr));
    m_dc.Reset();
    m_header = {};
    m_bits = nullptr;
    return std::move(m_bitmap);
}

int CQelMemoryDC::Stride() const
{
    return kit::PaddedRowBytes(Width(), NormalizeDibBitCount(m_header));
}

std::span<BYTE> CQelMemoryDC::Bits() const
{
    GdiFlush();
    return {m_bits, static_cast<std::size_t>(Stride()) * Height()};
}

std::span<BYTE> CQelMemoryDC::Row(int y) const
{
    return Bits().subspan((Height() - 1 - y) * Stride(), Width() * kTrueColorBytes);
}

void CQelMemoryDC::CopyFrom(HDC target, const RECT& area, Where where) const
{
    CopyUnmanaged(m_dc, {}, target, {area.left, area.top}, area, where);
}

void CQelMemoryDC::CopyTo(HDC target, const RECT& area, Where where) const
{
    CopyUnmanaged(target, {area.left, area.top}, m_dc, {}, area, where);
}

} // namespace qel
