#pragma once

#include "framework/Handles.h"

namespace qel {

/// Fills rectangles in one colour, also under a turning world transform, which FillRect does not follow on
/// every device.
class Filler
{
public:
    Filler(HDC dc, COLORREF color);

    /// The corners may be given either way round.
    void operator()(const RECT& rect) const;

private:
    HDC m_dc;
    Brush m_brush;
    bool m_turned;
};

} // namespace qel
