#pragma once

#include "effects/layer/MaskBitmap.h"
#include "image/base/Work.h"

#include <qel/Geometry.h>

namespace qel {

/// A length in device pixels, truncated. A fraction is one of the shorter side of `bounds`. Raises for a
/// length that is not finite or could never be drawn.
int EffectLengthToPixels(float length, long units, const CQelDeviceMapping& mapping, const RECT& bounds);

/// A mask with the image's coverage at an inset: 0 on the image's shape and 255 around it.
CQelMaskBitmap RenderImageMask(IQelBitmap& coverage, SIZE size, int inset);

/// One call of an effect for one image.
struct EffectPass
{
    HDC target;
    const CQelDeviceMapping& mapping;
    RECT bounds;
    IQelBitmap* coverage;

    int Pixels(float length, long units) const
    {
        return EffectLengthToPixels(length, units, mapping, bounds);
    }

    /// Gives `shape` the image's mask with a margin around it, and paints the colour through what it makes of
    /// it.
    void Paint(COLORREF color, float opacity, int margin, BorrowedWork<CQelMaskBitmap&> shape,
               POINT shift = {}) const;
};

} // namespace qel
