#pragma once

#include "framework/Handles.h"

#include <string_view>

namespace qel {

/// Sets a device context up for drawing text, and puts back what it changed. Restoring the whole state
/// instead would lose the path that an outline is being recorded into.
class TextPen : Immovable
{
public:
    TextPen(HDC dc, UINT alignment);
    ~TextPen();

    /// A font that cannot be made leaves the previous one selected.
    void Use(LOGFONTA font, int angle, COLORREF color);

    /// Paints text as ExtTextOut does.
    void Paint(POINT start, std::wstring_view units, const int* advances) const;
    /// Hands text to the device whatever its size, as a path that is being recorded needs it.
    void Write(POINT start, std::wstring_view units, const int* advances) const;

private:
    HDC m_dc;
    UINT m_previousAlignment;
    int m_previousBackground;
    COLORREF m_previousColor;
    HGDIOBJ m_previousFont = nullptr;
    LOGFONTA m_description = {};
    Font m_font;
    /// The last font without its angle, and whether it is made without its width.
    LOGFONTA m_upright = {};
    bool m_dropsWidth = false;
};

} // namespace qel
