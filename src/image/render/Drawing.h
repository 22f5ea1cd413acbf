#pragma once

// What the drawing of all image classes works with.

#include "framework/Handles.h"

#include <qel/Image.h>

#include <optional>

namespace qel {

/// The upright pixels that enclose a frame on the device.
RECT DeviceBounds(const CQelDeviceMapping& mapping, const CQelFrame& frame);
/// Whether they meet the mapping's target rectangle, which is the band being drawn.
bool MeetsTarget(const CQelDeviceMapping& mapping, const CQelFrame& frame);

/// Narrows the clip region of a device context for a scope. What the host has clipped away stays so.
class ClipSelection : Immovable
{
public:
    ClipSelection(HDC dc, const CQelDeviceMapping& mapping, const CQelClip& clip);

private:
    std::optional<SavedDC> m_saved;
};

/// Turns what is drawn about the centre of a rectangle, for a scope.
class CQelWorldTransformSaver : Immovable
{
public:
    CQelWorldTransformSaver(HDC dc, double rotation, const RECT& rect);
    ~CQelWorldTransformSaver();

private:
    HDC m_turned = nullptr;
    int m_graphicsMode = GM_COMPATIBLE;
    XFORM m_transform = {1, 0, 0, 1, 0, 0};
};

/// Draws a child through its own interface, and raises its failure. The callback may be null; a child that
/// answers only the older identifier cannot take one, so the callback is told of it from here.
void DrawChild(IQelImage& child, HDC dc, const CQelDeviceMapping& mapping, const CQelFrame& frame,
               const CQelClip& clip, DWORD flags, CQelDrawCallback* callback);

} // namespace qel
