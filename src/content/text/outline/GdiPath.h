#pragma once

#include <windows.h>

#include <vector>

namespace qel {

struct GdiPath
{
    std::vector<POINT> points;
    std::vector<BYTE> types; ///< of each point: PT_MOVETO and so on
};

/// The finished path of a device context; raises a CQelGdiException when there is none.
GdiPath ReadPath(HDC dc);

} // namespace qel
