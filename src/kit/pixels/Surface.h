#pragma once

#include "framework/Handles.h"
#include "kit/sampling/Taps.h"

namespace kit {

/// A device context that, for a scope, is addressed in the device's own pixels.
class Surface
{
public:
    /// Turns logical points into those of a `Surface` that is yet to be made; false when `dc` is no context.
    static bool ToDevice(HDC dc, std::span<POINT> points);

    Surface(HDC dc, DWORD rasterOperation);

    /// The bounds of what is not clipped away.
    Run Columns() const { return {m_visible.left, m_visible.right}; }
    Run Rows() const { return {m_visible.top, m_visible.bottom}; }

    /// Whether it draws into an 8-bit grey bitmap, in which GDI finds only rough matches for colours.
    bool IsGrey() const;

    /// Copies a part of a bottom-up bitmap whose upper left corner is laid on `corner`.
    Result Put(const Bitmap& bitmap, Run columns, Run rows, POINT corner) const;
    /// The same for a part that has other columns in each row.
    Result PutRuns(const Bitmap& bitmap, std::span<const Run> runs, POINT corner) const;

private:
    const qel::SavedDC m_saved;
    const HDC m_dc;
    const DWORD m_rasterOperation;
    RECT m_visible;
};

} // namespace kit
