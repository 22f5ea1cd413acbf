#pragma once

#include "support/TempFolder.h"

#include <windows.h>

namespace test {

inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

/// A 24-bit memory device context to draw into and read back.
class Canvas
{
public:
    Canvas(int width, int height, COLORREF background = kWhite);
    Canvas(const Canvas&) = delete;
    ~Canvas();

    operator HDC() const { return m_dc; }
    RECT Rect() const { return {0, 0, m_width, m_height}; }

    void Fill(const RECT& rect, COLORREF color);
    COLORREF At(int x, int y) const;
    /// Every pixel, row by row from the top.
    std::vector<COLORREF> Pixels() const;
    /// The smallest rectangle that holds every pixel of another colour than `background`.
    RECT InkBounds(COLORREF background = kWhite) const;
    /// The picture as a BMP file.
    Bytes ToBmp() const;

private:
    int Stride() const { return (m_width * 3 + 3) & ~3; }
    BITMAPINFOHEADER Header() const;

    int m_width;
    int m_height;
    HDC m_dc = CreateCompatibleDC(nullptr);
    HBITMAP m_bitmap = nullptr;
    BYTE* m_bits = nullptr;
};

/// The largest difference between two colours in any channel.
int Distance(COLORREF a, COLORREF b);

} // namespace test

bool operator==(const RECT& a, const RECT& b);
void PrintTo(const RECT& rect, std::ostream* out);
