/*
 * Selects a 24-bit DIB section into a memory device context, so that GDI draws through the context
 * while colours are read straight from the section's memory. At is the single place that maps a
 * point to its bytes, and Pixels and InkBounds go through it. Header describes the bitmap both at
 * creation and in the exported file.
 */
#include "support/Canvas.h"

#include "support/Streams.h"

#include <algorithm>

namespace test {

Canvas::Canvas(int width, int height, COLORREF background) : m_width(width), m_height(height)
{
    const BITMAPINFO information = {Header()};
    m_bitmap =
        CreateDIBSection(m_dc, &information, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
    SelectObject(m_dc, m_bitmap);
    Fill(Rect(), background);
}

Canvas::~Canvas()
{
    // The context goes first, because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
}

void Canvas::Fill(const RECT& rect, COLORREF color)
{
    const HBRUSH brush = CreateSolidBrush(color);
    FillRect(m_dc, &rect, brush);
    DeleteObject(brush);
}

COLORREF Canvas::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return CLR_INVALID;
    // Rows run bottom-up, padded to four bytes, with blue first in each pixel. On a canvas 5 wide
    // and 4 high the stride is 16, so (2, 1) starts at byte 2 * 16 + 6 = 38.
    const BYTE* pixel = m_bits + (m_height - 1 - y) * Stride() + x * 3;
    return RGB(pixel[2], pixel[1], pixel[0]);
}

std::vector<COLORREF> Canvas::Pixels() const
{
    std::vector<COLORREF> pixels;
    pixels.reserve(m_width * m_height);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x)
            pixels.push_back(At(x, y));
    }
    return pixels;
}

RECT Canvas::InkBounds(COLORREF background) const
{
    // UnionRect ignores an empty operand, so the first differing pixel replaces this start value;
    // without any, the result stays empty.
    RECT bounds = {};
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const RECT pixel = {x, y, x + 1, y + 1};
            if (At(x, y) != background)
                UnionRect(&bounds, &bounds, &pixel);
        }
    }
    return bounds;
}

Bytes Canvas::ToBmp() const
{
    constexpr DWORD kHeaders = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    const Bytes rows(m_bits, m_bits + Stride() * m_height);
    return Record().Put(BITMAPFILEHEADER{MAKEWORD('B', 'M'), kHeaders + rows.size(), 0, 0, kHeaders},
                        Header(), rows);
}

BITMAPINFOHEADER Canvas::Header() const
{
    // The positive height makes the rows bottom-up, which At relies on.
    return {sizeof(BITMAPINFOHEADER), m_width, m_height, 1, 24, BI_RGB};
}

int Distance(COLORREF a, COLORREF b)
{
    // The channels are bytes promoted to int, so a difference may be negative before abs. (10, 20,
    // 30) and (13, 18, 30) differ by 3, 2 and 0, which gives 3.
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

} // namespace test

// Declared outside the namespace, beside RECT, so that argument-dependent lookup finds it from the
// test framework's templates.
bool operator==(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b);
}

void PrintTo(const RECT& rect, std::ostream* out)
{
    *out << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << "}";
}
