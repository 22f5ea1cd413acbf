#include "image/render/Pipeline.h"

#include "foundation/Geometry.h"
#include "image/render/Bands.h"
#include "image/render/Drawing.h"
#include "image/render/EffectPasses.h"

#include <optional>

namespace qel {

namespace {

bool NeedsWorldTransform(CQelImageBase& image, double rotation)
{
    if (rotation == 0)
        return false;
    const bool quarterTurn = rotation == kHalfTurn || IsSideways(rotation);
    return !(image.GetRenderCaps() & (quarterTurn ? QelRenderQuarterTurns : QelRenderAnyRotation));
}

bool ReadsBackground(IQelImage* image)
{
    if (CQelImageBase* const own = CQelImageBase::ImplementationOf(image))
        return own->ReadsBackground();
    const ComPtr<IQelImageRenderInfo> information = Query<IQelImageRenderInfo>(image);
    DWORD flags = 0;
    return information && SUCCEEDED(information->GetRenderFlags(&flags)) &&
           (flags & QelRenderReadsBackground);
}

/// Whether any image of the tree reads what lies beneath it.
bool NeedsBackground(CQelImageBase& image, const DrawRequest& request)
{
    if (request.flags & (QelDrawWithBackground | QelDrawWithoutBackground))
        return request.flags & QelDrawWithBackground;

    const ComPtr<IQelImageCollection> items = CreateCollection();
    image.CalcFrame({items.Get(), nullptr, request.mapping, request.frame,
                     CQelClip{QelClipKind::OneFrame, request.frame}, QelLayoutFlat | QelLayoutPlaceholders});
    return AnyImageOf(*items, ReadsBackground);
}

/// How a context takes its logical coordinates to device pixels, where that is a scale and a shift along
/// each axis: device x = x * scaleX + shiftX.
struct AxisTransform
{
    double scaleX, shiftX, scaleY, shiftY;
};

/// None where the logical coordinates are the device's pixels, only moved, where nothing need change, and
/// where a turn or shear, or a mirrored layout, leaves no scale along the axes.
std::optional<AxisTransform> ScaledAxesOf(HDC dc)
{
    XFORM world = {1, 0, 0, 1, 0, 0};
    POINT window = {}, viewport = {};
    SIZE windowExtent = {1, 1}, viewportExtent = {1, 1};
    if ((GetGraphicsMode(dc) == GM_ADVANCED && !GetWorldTransform(dc, &world)) ||
        !GetWindowOrgEx(dc, &window) || !GetViewportOrgEx(dc, &viewport) ||
        !GetWindowExtEx(dc, &windowExtent) || !GetViewportExtEx(dc, &viewportExtent) ||
        windowExtent.cx == 0 || windowExtent.cy == 0)
        return std::nullopt;
    if (world.eM12 != 0 || world.eM21 != 0 || (GetLayout(dc) & LAYOUT_RTL) || world.eM11 == 0 ||
        world.eM22 == 0)
        return std::nullopt;
    const double x = 1.0 * viewportExtent.cx / windowExtent.cx, y = 1.0 * viewportExtent.cy / windowExtent.cy;
    if (x == 1 && y == 1 && world.eM11 == 1 && world.eM22 == 1)
        return std::nullopt;
    return AxisTransform{world.eM11 * x, (world.eDx - window.x) * x + viewport.x, world.eM22 * y,
                         (world.eDy - window.y) * y + viewport.y};
}

/// The same mapping onto device pixels.
CQelDeviceMapping InDevicePixels(const CQelDeviceMapping& mapping, const AxisTransform& axes)
{
    CQelDeviceMapping pixels = mapping;
    pixels.scaleX = mapping.scaleX / axes.scaleX;
    pixels.scaleY = mapping.scaleY / axes.scaleY;
    pixels.offsetX = mapping.offsetX * axes.scaleX + axes.shiftX;
    pixels.offsetY = mapping.offsetY * axes.scaleY + axes.shiftY;
    // Rounded as the system rounds points; a target without bounds keeps them.
    const auto x = [&](LONG logical) { return Round<LONG>(logical * axes.scaleX + axes.shiftX); };
    const auto y = [&](LONG logical) { return Round<LONG>(logical * axes.scaleY + axes.shiftY); };
    const RECT& target = mapping.target;
    pixels.target = {x(target.left), y(target.top), x(target.right), y(target.bottom)};
    return pixels;
}

} // namespace

void DrawClass(CQelImageBase& image, CQelOffscreenDC& band, DrawRequest request)
{
    // The band is chosen and mirrored here, once: the children draw straight into it.
    const DWORD flags = (request.flags & ~(QelDrawMirrored | QelDrawWithBackground)) | QelDrawOneBand |
                        QelDrawWithoutBackground;
    CQelDeviceMapping& mapping = request.mapping;
    CQelFrame frame = request.frame;

    const PreservedDC preserved(band);
    UseDefaultAttributes(band);
    std::optional<CQelWorldTransformSaver> transform;
    if (NeedsWorldTransform(image, frame.rotation)) {
        const RECT upright = mapping.MapFrame(frame).ToDeviceRect();
        transform.emplace(band, frame.rotation, upright);
        // The class sees only its upright frame, and would skip the bands that just a turned corner reaches.
        if (MeetsTarget(mapping, frame))
            UnionRect(&mapping.target, &mapping.target, &upright);
        frame.rotation = 0;
    }

    if (request.callback)
        image.DrawWithCallback(band, mapping, frame, request.clip, flags, *request.callback);
    else
        image.Draw(band, mapping, frame, request.clip, flags);
}

void CQelImageBase::DrawWithCallback(CQelOffscreenDC& band, const CQelDeviceMapping& mapping,
                                     const CQelFrame& frame, const CQelClip& clip, DWORD flags,
                                     CQelDrawCallback& callback)
{
    CheckFramework(callback.BeforeDraw(band, m_interface));
    Draw(band, mapping, frame, clip, flags);
}

void CQelImageBase::DrawImage(HDC target, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                              const CQelClip& clip, DWORD flags, CQelDrawCallback* callback)
{
    if (!IsFinite(mapping.MapFrame(frame)))
        return;
    // Where the host's logical units are not its pixels, everything is drawn in pixels, as it would be in a
    // context of plain pixels at the same place: bands, masks, effects and filters copy pixels one to one,
    // and text is measured in them.
    if (const std::optional<AxisTransform> axes = ScaledAxesOf(target)) {
        const SavedDC saved(target);
        if (GetGraphicsMode(target) == GM_ADVANCED)
            ModifyWorldTransform(target, nullptr, MWT_IDENTITY);
        SetMapMode(target, MM_TEXT);
        SetWindowOrgEx(target, 0, 0, nullptr);
        SetViewportOrgEx(target, 0, 0, nullptr);
        SetGraphicsMode(target, GM_COMPATIBLE);
        return DrawImage(target, InDevicePixels(mapping, *axes), frame, clip, flags, callback);
    }

    const DrawRequest whole{mapping, frame, clip, flags, callback};
    const int bandCount = flags & QelDrawOneBand ? 1 : GetRenderBandCount(mapping.target);
    const bool banded = bandCount > 1;
    const bool offscreen = banded || whole.IsMirrored() || NeedsBackground(*this, whole);
    const CQelRenderContext effects(*this, target, whole);

    const auto drawBand = [&](HDC dc, const RECT& rect, bool force) {
        CQelOffscreenDC band =
            offscreen ? CQelOffscreenDC(dc, rect, force, whole.IsMirrored()) : CQelOffscreenDC(dc);
        DrawClass(*this, band, whole.Within(rect));
    };

    if (offscreen && effects.HasPasses() && !CQelOffscreenDC::CanReadBack(target)) {
        // On a printer the effects would find nothing to blend with, and the white bands would then cover
        // what they drew. So they go into the bands too.
        for (int index = 0; index < bandCount; ++index) {
            const RECT rect = BandRect(mapping.target, index, bandCount);
            const CQelOffscreenDC sheet(target, rect, true, false);
            effects.Surround(sheet, [&] { drawBand(sheet, rect, false); });
        }
    } else {
        effects.Surround(target, [&] {
            for (int index = 0; index < bandCount; ++index)
                drawBand(target, BandRect(mapping.target, index, bandCount), banded);
        });
    }
}

} // namespace qel
