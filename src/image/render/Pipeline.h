#pragma once

// What the bands and the effect passes of one drawing share.

#include "foundation/SetIcmMode.h"
#include "image/base/ImageBase.h"

namespace qel {

struct DrawRequest
{
    CQelDeviceMapping mapping;
    const CQelFrame& frame;
    const CQelClip& clip;
    DWORD flags;
    CQelDrawCallback* callback;

    bool IsMirrored() const { return flags & QelDrawMirrored; }

    /// The same drawing, of another part of the device.
    DrawRequest Within(const RECT& target) const
    {
        DrawRequest part = *this;
        part.mapping.target = target;
        return part;
    }
};

/// Undoes whatever a class, an effect or the host's callback does to a device context within a scope.
class PreservedDC
{
public:
    explicit PreservedDC(HDC dc) : m_colorManagement(dc), m_state(dc) {}

private:
    CQelIcmModeGuard m_colorManagement;
    SavedDC m_state;
};

/// The class's own drawing, turned by a world transform where the class cannot turn itself.
void DrawClass(CQelImageBase& image, CQelOffscreenDC& band, DrawRequest request);

} // namespace qel
