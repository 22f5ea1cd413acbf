/*
 * Holds the device context work that drawing images shares: testing whether a frame touches the
 * band, narrowing the clip, turning the output and passing a drawing on to a child. The two scope
 * classes change the context in their constructors and undo it when they die, so they must be
 * destroyed in reverse order of creation.
 */
#include "image/render/Drawing.h"

#include "foundation/Exception.h"
#include "foundation/Geometry.h"
#include "framework/ComError.h"
#include "kit/Turn.h"

namespace qel {

RECT DeviceBounds(const CQelDeviceMapping& mapping, const CQelFrame& frame)
{
    return mapping.MapFrame(frame).GetBoundsCopy();
}

bool MeetsTarget(const CQelDeviceMapping& mapping, const CQelFrame& frame)
{
    // IntersectRect takes a rectangle with swapped edges for empty, so both are normalized first.
    const RECT bounds = Normalized(DeviceBounds(mapping, frame));
    const RECT target = Normalized(mapping.target);
    RECT common;
    return IsFinite(frame) && IntersectRect(&common, &bounds, &target);
}

ClipSelection::ClipSelection(HDC dc, const CQelDeviceMapping& mapping, const CQelClip& clip)
{
    const Region region(clip.CreateRegion(dc, mapping));
    if (!region)
        return;
    // The state is saved before the clip changes, so that the scope's end brings the old region
    // back. Without a region, neither happens.
    m_saved.emplace(dc);
    ExtSelectClipRgn(dc, region, RGN_AND);
}

CQelWorldTransformSaver::CQelWorldTransformSaver(HDC dc, double rotation, const RECT& rect)
{
    if (rotation == 0)
        return;
    m_turned = dc;
    GetWorldTransform(dc, &m_transform);
    // World transforms can be changed only in advanced mode, so this comes before the turn.
    m_graphicsMode = SetGraphicsMode(dc, GM_ADVANCED);
    // On top of any transform of the host's, which the images that are not turned follow as well.
    const XFORM turn = kit::TurnAboutCentre(rotation, rect);
    ModifyWorldTransform(dc, &turn, MWT_LEFTMULTIPLY);
}

CQelWorldTransformSaver::~CQelWorldTransformSaver()
{
    if (m_turned) {
        // The transform goes back first: GDI refuses to return to compatible mode while a
        // transform other than identity is set.
        SetWorldTransform(m_turned, &m_transform);
        SetGraphicsMode(m_turned, m_graphicsMode);
    }
}

void DrawChild(IQelImage& child, HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame,
               const CQelClip& clip, DWORD flags, CQelDrawCallback* callback)
{
    if (callback) {
        if (const ComPtr<IQelImage> current = Query<IQelImage>(&child))
            return PassOnFailure(current->DrawWithCallback(dc, &mapping, &frame, &clip, flags, callback),
                                 current);
        // No COM object, so nothing tells whether the error information on the thread is the callback's.
        CheckFramework(callback->BeforeDraw(dc, &child));
    }
    // Reached without a callback, or once the callback has been told of a child that cannot take
    // it.
    PassOnFailure(child.Draw(dc, &mapping, &frame, &clip, flags), child);
}

} // namespace qel
