/*
 * Copies the path of a device context by asking GDI for the number of points first and then for
 * the data.
 */
#include "content/text/outline/GdiPath.h"

#include "foundation/Exception.h"

namespace qel {

GdiPath ReadPath(HDC dc)
{
    const int count = GetPath(dc, nullptr, nullptr, 0);
    CheckGdi(count >= 0, "GetPath");
    GdiPath path{std::vector<POINT>(count), std::vector<BYTE>(count)};
    CheckGdi(count == 0 || GetPath(dc, path.points.data(), path.types.data(), count) == count, "GetPath");
    return path;
}

} // namespace qel
