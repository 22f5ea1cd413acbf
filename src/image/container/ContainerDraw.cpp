/*
 * Draws a container in one band: the child, or marks when there is none, then the placeholder over
 * it, with a mask around the whole if one is set. Draw and DrawWithCallback both lead to DrawBand,
 * which finds the container's own frame and stops if it misses the band. DrawContents then decides
 * whether DrawLayers paints straight onto the target or through the mask. DrawContents is virtual,
 * so a derived class can add to the result after the mask has been applied.
 */
#include "framework/Strings.h"
#include "image/container/ImageContainer.h"
#include "image/container/Marks.h"
#include "image/render/Drawing.h"
#include "image/render/MaskBlend.h"

namespace qel {

namespace {

constexpr char kLabelTag[] = "^label";

} // namespace

DWORD CQelImageContainer::GetRenderCaps()
{
    const DWORD rotations = QelRenderQuarterTurns | QelRenderAnyRotation;
    // A mask or a placeholder is blended with what already lies beneath, so the caller must have
    // the background ready in the band.
    return m_mask.HasBitmap() || GetPlaceholderImage() ? rotations | QelRenderReadsBackground : rotations;
}

void CQelImageContainer::Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                              const CQelClip& clip, DWORD flags)
{
    DrawBand(band, mapping, frame, clip, flags, nullptr);
}

void CQelImageContainer::DrawWithCallback(CQelOffscreenDC& band, const CQelDeviceMapping& mapping,
                                          const CQelFrame& frame, const CQelClip& clip, DWORD flags,
                                          CQelDrawCallback& callback)
{
    DrawBand(band, mapping, frame, clip, flags, &callback);
}

void CQelImageContainer::DrawBand(HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                                  const CQelClip& clip, DWORD flags, CQelDrawCallback* callback)
{
    RequireAbsoluteUnits(frame);
    // Drawing holds the mapping and the clip by reference and must not outlive this call.
    const Drawing drawing{mapping, FrameByLayoutMode(frame), clip, flags, callback};
    if (MeetsTarget(mapping, drawing.ownFrame))
        DrawContents(dc, drawing);
}

void CQelImageContainer::DrawContents(HDC dc, const Drawing& drawing)
{
    WhileRendering([&] {
        const BlendMask mask(GetMaskBitmap(static_cast<float>(drawing.ownFrame.rotation)));
        if (!mask)
            return DrawLayers(dc, drawing);

        const RECT bounds = DeviceBounds(drawing.mapping, drawing.ownFrame);
        // The layers go to the device context that Blend supplies, not to dc, so they must draw on
        // the one they are handed.
        mask.Blend(dc, drawing.mapping, bounds, bounds, drawing.flags,
                   [&](HDC content) { DrawLayers(content, drawing); });
        // Drawn on the target after the blend, so that the mask does not dim the outline.
        if (drawing.flags & QelDrawMarks)
            DrawOutline(dc, bounds);
    });
}

void CQelImageContainer::DrawLayers(HDC dc, const Drawing& drawing)
{
    const auto& [mapping, ownFrame, clip, flags, callback] = drawing;
    // These references keep both images alive if a callback or a sink replaces them during the
    // drawing.
    const ComPtr<IQelImage> child = m_child;
    const ComPtr<IQelImage> placeholder = GetPlaceholderImage();
    const CQelFrame childFrame = CalcChildFrame(ownFrame);

    // A callback is the host's chance to set up colour management. What it is not told of goes without.
    if (child) {
        // With a placeholder the callback is kept for that image, so the child is drawn without it
        // and with colour management off.
        if (callback && placeholder)
            SetICMMode(dc, ICM_OFF);
        DrawChild(*child, dc, mapping, childFrame, clip, flags, placeholder ? nullptr : callback);
    } else if (flags & (QelDrawMarks | QelDrawMarksWithoutLabel)) {
        if (callback)
            SetICMMode(dc, ICM_OFF);
        DrawMarks(dc, drawing);
    }

    if (placeholder) {
        // The placeholder stands in the child's place, so the child is whom the callback hears of.
        if (callback)
            CheckFramework(callback->BeforeDraw(dc, child.Get()));
        placeholder->Draw(dc, &mapping, &childFrame, &clip, flags);
    }
}

void CQelImageContainer::DrawMarks(HDC dc, const Drawing& drawing) const
{
    const ClipSelection clipped(dc, drawing.mapping, drawing.clip);
    const CQelFrame frame = drawing.mapping.MapFrame(drawing.ownFrame);
    DrawHatchedFrame(dc, frame);

    const Variant label = GetTag(kLabelTag);
    // A tag that is not a string gives no label. The room is the frame's own width, which differs
    // from the width of the upright bounds once the frame is turned.
    if (label.vt == VT_BSTR && drawing.ShowsLabels())
        DrawLabelBox(dc, ToAnsi(TextOf(label.bstrVal)), frame.GetBoundsCopy(), frame.width);
}

} // namespace qel
