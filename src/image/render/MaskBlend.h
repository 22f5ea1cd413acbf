#pragma once

#include "framework/ComPtr.h"
#include "image/base/Work.h"

#include <qel/Bitmap.h>
#include <qel/Geometry.h>

namespace qel {

/// An image's mask bitmap, ready to be drawn through.
class BlendMask
{
public:
    /// Null will do.
    explicit BlendMask(ComPtr<IQelBitmap> bitmap);

    /// Whether there is a bitmap with pixels. Without one, an image draws unmasked.
    explicit operator bool() const { return m_source.right != 0 && m_source.bottom != 0; }

    /// Has `drawContent` draw into a copy of `area`, which has the target's logical coordinates, and mixes
    /// the result into the target: black in the mask shows the content, white what was there. The mask is
    /// stretched over `maskRect`. Only the part of `area` inside the mapping's target rectangle is worked on;
    /// when there is none, nothing happens.
    void Blend(HDC target, const CQelDeviceMapping& mapping, const RECT& area, const RECT& maskRect,
               DWORD drawFlags, BorrowedWork<HDC> drawContent) const;

private:
    ComPtr<IQelBitmap> m_bitmap;
    RECT m_source = {};
};

} // namespace qel
