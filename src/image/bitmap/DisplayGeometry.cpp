/*
 * Works out where a bitmap lands in its image's frame. ComputeDisplayGeometry first fits the
 * bitmap to the frame or covers the frame with it, then derives the locked window and the panned
 * and zoomed frame from that one result. No state is kept between calls.
 */
#include "image/bitmap/DisplayGeometry.h"

#include "foundation/Geometry.h"

namespace qel {

namespace {

/// The pan runs along the frame's own sides, so it turns with the frame.
CQelFrame PanAndZoom(const CQelFrame& fitted, const DisplayBlock& display)
{
    CQelFrame displayed = fitted;
    if (display.panX != 0 || display.panY != 0) {
        // Pan is a fraction of the fitted size. With a width of 200 and a panX of 0.25 the point
        // moves 50 along x, and the rotation then turns that shift about the fitted position.
        const PointF upright{fitted.x + fitted.width * display.panX, fitted.y + fitted.height * display.panY};
        const PointF centre = RotatePoint(upright, {fitted.x, fitted.y}, fitted.rotation);
        displayed.x = centre.x;
        displayed.y = centre.y;
    }
    displayed.width *= display.zoom;
    displayed.height *= display.zoom;
    return displayed;
}

} // namespace

CQelSize PixelSize(SIZE size)
{
    return {QelUnit::Pixels, static_cast<double>(size.cx), static_cast<double>(size.cy)};
}

std::optional<DisplayGeometry> ComputeDisplayGeometry(const CQelFrame& frame, SIZE bitmap, long layoutMode,
                                                      const DisplayBlock& display)
{
    const bool locked = display.aspectLock;
    const CQelSize aspect = PixelSize({display.aspectWidth, display.aspectHeight});
    if (bitmap.cx == 0 || bitmap.cy == 0 || (locked && (aspect.width == 0 || aspect.height == 0)))
        return std::nullopt;

    CQelFrame fitted = locked ? frame.CoverSize(aspect) : frame;
    // Under a locked aspect every mode but fit covers. Without the lock, a mode that is neither
    // fit nor cover leaves the frame as it is.
    if (layoutMode == QelModeFit)
        fitted = fitted.FitSize(PixelSize(bitmap));
    else if (layoutMode == QelModeCover || locked)
        fitted = fitted.CoverSize(PixelSize(bitmap));

    const DisplayGeometry geometry{fitted, locked ? fitted.FitSize(aspect) : fitted,
                                   PanAndZoom(fitted, display)};
    return IsFinite(geometry.displayed) ? std::optional(geometry) : std::nullopt;
}

} // namespace qel
