#include "image/render/Pipeline.h"

#include "foundation/Geometry.h"
#include "image/render/Bands.h"
#include "image/render/Drawing.h"
#include "image/render/EffectPasses.h"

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

} // namespace

void DrawClass(CQelImageBase& image, CQelOffscreenDC& band, DrawRequest request)
{
    // The band is chosen and mirrored here, once: the children draw straight into it.
    const DWORD flags = (request.flags & ~(QelDrawMirrored | QelDrawWithBackground)) | QelDrawOneBand |
                        QelDrawWithoutBackground;
    CQelDeviceMapping& mapping = request.mapping;
    CQelFrame frame = request.frame;

    const PreservedDC preserved(band);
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
