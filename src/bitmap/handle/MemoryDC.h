#pragma once

#include "foundation/Exception.h"
#include "framework/Handles.h"

#include <span>

namespace qel {

/// The depth to assume for a DIB: its own when it has a palette, else 24.
int NormalizeDibBitCount(const BITMAPINFOHEADER& header);

/// The offscreen surface of the whole module: a memory device context over a 24-bit, bottom-up DIB section
/// that starts black. Failures raise `CQelGdiException` at the caller's place.
class CQelMemoryDC : Immovable
{
public:
    CQelMemoryDC() = default;
    /// Compatible with the target, and of its resolution.
    CQelMemoryDC(HDC target, int width, int height, Where where = Where::current());
    ~CQelMemoryDC() { Release(); }

    void Create(HDC target, int width, int height, int xDotsPerInch, int yDotsPerInch,
                Where where = Where::current());
    void Release();
    /// Releases the context and gives the DIB section to the caller.
    GdiBitmap TakeBitmap();

    /// Null until created.
    HDC Get() const { return m_dc; }
    operator HDC() const { return m_dc; }
    const BITMAPINFOHEADER& Header() const { return m_header; }
    int Width() const { return m_header.biWidth; }
    int Height() const { return m_header.biHeight; }
    int Stride() const;

    // Both wait for what GDI has yet to draw.
    /// All rows with their padding, the bottom one first.
    std::span<BYTE> Bits() const;
    /// Blue, green and red of each pixel of the row `y`, counted from the top.
    std::span<BYTE> Row(int y) const;

    // Both copy without colour management, between this surface's corner and an area of the target.
    void CopyFrom(HDC target, const RECT& area, Where where = Where::current()) const;
    void CopyTo(HDC target, const RECT& area, Where where = Where::current()) const;

private:
    OwnedDC m_dc;
    BITMAPINFOHEADER m_header{};
    BYTE* m_bits = nullptr;
    GdiBitmap m_bitmap;
    HGDIOBJ m_previous = nullptr;
};

/// For a scope, lets a surface be drawn into in the coordinates of the target's area that it stands for.
class WindowOrigin : Immovable
{
public:
    WindowOrigin(HDC dc, const RECT& area) : m_dc(dc)
    {
        SetWindowOrgEx(dc, area.left, area.top, &m_previous);
    }
    ~WindowOrigin() { SetWindowOrgEx(m_dc, m_previous.x, m_previous.y, nullptr); }

private:
    HDC m_dc;
    POINT m_previous{};
};

} // namespace qel
