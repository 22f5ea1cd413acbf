#include "kit/pixels/Surface.h"

#include "kit/Dib.h"
#include "kit/Palette.h"

namespace kit {
namespace {

constexpr LONG kFar = 1 << 28;
constexpr RECT kEverywhere{-kFar, -kFar, kFar, kFar};

/// A metafile of the old kind has no device and answers no questions; its logical units stand for pixels.
bool IsOldMetafile(HDC dc)
{
    return GetObjectType(dc) == OBJ_METADC;
}

void RemoveMapping(HDC dc)
{
    if (GetGraphicsMode(dc) == GM_ADVANCED)
        ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
}

RECT VisibleBounds(HDC dc)
{
    RECT bounds{};
    if (GetObjectType(dc) != OBJ_ENHMETADC)
        return GetClipBox(dc, &bounds) == ERROR ? kEverywhere : bounds;
    // A metafile reaches beyond the device that it takes its measures from, so only its clip counts.
    const qel::Region clip(CreateRectRgn(0, 0, 0, 0));
    return GetClipRgn(dc, clip) == 1 && GetRgnBox(clip, &bounds) != ERROR ? bounds : kEverywhere;
}

} // namespace

bool Surface::ToDevice(HDC dc, std::span<POINT> points)
{
    return IsOldMetafile(dc) || LPtoDP(dc, points.data(), points.size());
}

Surface::Surface(HDC dc, DWORD rasterOperation)
    : m_saved(dc), m_dc(dc), m_rasterOperation(rasterOperation), m_visible(kEverywhere)
{
    SetStretchBltMode(dc, COLORONCOLOR);
    if (!IsOldMetafile(dc)) {
        RemoveMapping(dc);
        m_visible = VisibleBounds(dc);
    }
}

bool Surface::IsGrey() const
{
    std::array<RGBQUAD, 256> palette{};
    return GetObjectType(m_dc) == OBJ_MEMDC &&
           GetDIBColorTable(m_dc, 0, palette.size(), palette.data()) == palette.size() &&
           IsGreyPalette(palette);
}

Result Surface::Put(const Bitmap& bitmap, Run columns, Run rows, POINT corner) const
{
    const RECT area{corner.x + columns.begin, corner.y + rows.begin, corner.x + columns.end,
                    corner.y + rows.end};
    // Only these rows are described, because drivers disagree on how to count the rows of a part.
    DibInfo info(bitmap.Width(), rows.Length(), bitmap.BitsPerPixel(), RowOrder::BottomUp, bitmap.Palette());
    const int copied = StretchDIBits(
        m_dc, area.left, area.top, columns.Length(), rows.Length(), columns.begin, 0, columns.Length(),
        rows.Length(), bitmap.Row(rows.end - 1).data(), info.Get(), DIB_RGB_COLORS, m_rasterOperation);
    // Copying nothing is no failure where all is clipped away.
    const bool failed = copied == static_cast<int>(GDI_ERROR) || (copied == 0 && RectVisible(m_dc, &area));
    return failed ? Result::Failure : Result::Success;
}

Result Surface::PutRuns(const Bitmap& bitmap, std::span<const Run> runs, POINT corner) const
{
    Result result = Result::Success;
    for (int top = 0, bottom = 0; top < std::ssize(runs) && !Failed(result); top = bottom) {
        while (bottom < std::ssize(runs) && runs[bottom] == runs[top])
            ++bottom;
        if (!runs[top].IsEmpty())
            result = Put(bitmap, runs[top], {top, bottom}, corner);
    }
    return result;
}

} // namespace kit
