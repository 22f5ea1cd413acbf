#include "bitmap/Bitmap.h"
#include "foundation/Geometry.h"
#include "image/bitmap/BitmapImage.h"
#include "image/bitmap/DisplayGeometry.h"
#include "image/render/Drawing.h"
#include "image/render/MaskBlend.h"

#include <cmath>

namespace qel {

namespace {

RECT WholeOf(const CQelBitmap& bitmap)
{
    const SIZE size = bitmap.GetSize();
    return {0, 0, size.cx, size.cy};
}

/// Gives a bitmap the proportions of the frame that it is stretched over, with about as many pixels as
/// before. Stretched only after it has been turned, it would come out sheared.
void MatchProportions(CQelBitmap& bitmap, const CQelFrame& frame)
{
    const SIZE size = bitmap.GetSize();
    const double stretch = std::sqrt(std::abs(frame.width / frame.height) * size.cy / size.cx);
    const SIZE wanted = {std::max(Round(size.cx * stretch), 1), std::max(Round(size.cy / stretch), 1)};
    if ((wanted.cx != size.cx || wanted.cy != size.cy) && bitmap.GetKeepFinal())
        bitmap.Resize(wanted.cx, wanted.cy, 0);
}

/// A bitmap and the frame, in device units, that it is stretched over.
struct Layer
{
    CQelBitmap bitmap;
    CQelFrame frame;
    DWORD options = SRCCOPY;

    void Draw(HDC dc, bool print) const;
};

void Layer::Draw(HDC dc, bool print) const
{
    const RECT upright = frame.ToDeviceRect();
    if (Width(upright) == 0 || Height(upright) == 0)
        return;

    if (IsAxisAligned(frame.rotation)) {
        bitmap.DrawOrPrint(print, dc, upright, WholeOf(bitmap), static_cast<float>(frame.rotation), options);
    } else if (!bitmap.IsMaskEnabled()) {
        // The kit follows the transform by itself. It turns only the pixels that show, after it has scaled
        // them, and leaves the corners alone without reading the target, which a printer would refuse.
        const CQelWorldTransformSaver turned(dc, frame.rotation, upright);
        bitmap.DrawOrPrint(print, dc, upright, WholeOf(bitmap), 0, options);
    } else {
        // A mask is blended in an upright copy of the target, so bitmap and mask are turned beforehand.
        CQelBitmap turned = bitmap;
        MatchProportions(turned, frame);
        turned.RotateNow(static_cast<float>(frame.rotation), true, kTurnedCornerFill);
        turned.DrawOrPrint(print, dc, frame.GetBoundsCopy(), WholeOf(turned), 0, options);
    }
}

/// The auxiliary bitmap covers the fitted frame, whatever the pan and the zoom.
std::optional<Layer> AuxLayer(ComPtr<IQelBitmap> object, const CQelDeviceMapping& mapping,
                              const CQelFrame& fitted)
{
    if (!object)
        return std::nullopt;
    const NativeBitmap bitmap(std::move(object));
    const SIZE size = bitmap->GetSize();
    if (size.cx == 0 || size.cy == 0)
        return std::nullopt;
    return Layer{*bitmap, mapping.MapFrame(fitted.CoverSize(PixelSize(size)))};
}

bool IsMaskEnabled(const ComPtr<IQelBitmap>& object)
{
    return object && NativeBitmap(object)->IsMaskEnabled();
}

} // namespace

DWORD CQelBitmapImage::GetRenderCaps()
{
    const DWORD rotations = QelRenderQuarterTurns | QelRenderAnyRotation;
    return IsMaskEnabled(m_bitmap) ? rotations | QelRenderReadsBackground : rotations;
}

// The auxiliary bitmap is drawn through its own mask too.
bool CQelBitmapImage::ReadsBackground()
{
    return CQelImageBase::ReadsBackground() || IsMaskEnabled(GetAuxBitmap());
}

bool CQelBitmapImage::GetBlitRects(const RECT& frame, long& width, long& height, RECT& image, RECT& visible,
                                   RECT& window)
{
    constexpr long kOwnSide = -1;
    Native()->FlushTasks();
    const CQelSize size = GetSize();
    if (width == kOwnSide)
        width = Truncate<long>(size.width);
    if (height == kOwnSide)
        height = Truncate<long>(size.height);

    const double across = static_cast<double>(frame.right) - frame.left;
    const double down = static_cast<double>(frame.bottom) - frame.top;
    const CQelFrame deviceFrame{QelUnit::Device, frame.left + across / 2, frame.top + down / 2, across, down};
    const auto geometry =
        ComputeDisplayGeometry(deviceFrame, {width, height}, m_layoutMode, GetDisplayBlock());
    if (!geometry)
        return false;

    // The frame may be one of the results.
    const RECT given = frame;
    image = geometry->displayed.ToDeviceRect();
    window = geometry->window.GetBoundsCopy();
    IntersectRect(&visible, &given, &image);
    return true;
}

void CQelBitmapImage::Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                           const CQelClip& clip, DWORD flags)
{
    if (MeetsTarget(mapping, frame))
        WhileRendering([&] { DrawBitmaps(band, mapping, frame, clip, flags); });
}

void CQelBitmapImage::DrawBitmaps(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                                  const CQelClip& clip, DWORD flags)
{
    const bool print = flags & QelDrawPrint;
    Layer main{*Native()};
    if (print)
        main.bitmap.FlushTasks();
    const auto geometry =
        ComputeDisplayGeometry(frame, main.bitmap.GetSize(), m_layoutMode, GetDisplayBlock());
    if (!geometry)
        return;
    main.frame = mapping.MapFrame(geometry->displayed);
    if (flags & QelDrawCoverage)
        main.options |= QelDrawStoredMask;

    const std::optional<Layer> aux = AuxLayer(GetAuxBitmap(), mapping, geometry->fitted);
    const auto drawLayers = [&](HDC target) {
        if (aux)
            aux->Draw(target, print);
        main.Draw(target, print);
    };

    const ClipSelection clipped(dc, mapping, clip.Combine({QelClipKind::OneFrame, geometry->fitted}));
    const BlendMask mask(GetMaskBitmap(static_cast<float>(frame.rotation)));
    if (!mask)
        return drawLayers(dc);

    const RECT window = DeviceBounds(mapping, geometry->window);
    const RECT auxBounds = aux ? aux->frame.GetBoundsCopy() : RECT{};
    RECT area = main.frame.GetBoundsCopy();
    UnionRect(&area, &area, &auxBounds);
    IntersectRect(&area, &area, &window);
    mask.Blend(dc, mapping, area, window, flags, drawLayers);
}

} // namespace qel
