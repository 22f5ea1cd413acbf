#pragma once

#include "framework/Handles.h"

#include <memory>
#include <optional>

namespace qel {

class CQelMemoryDC;

/// Exchanges left and right.
void MirrorBits(const CQelMemoryDC& surface);

/// The device context in which an image draws one band: the target itself, or a copy of the band that has the
/// target's logical coordinates and goes back to the target when this object dies.
class CQelOffscreenDC : Immovable
{
public:
    /// The target itself.
    explicit CQelOffscreenDC(HDC target);
    /// A copy, unless the target can be read back and neither `force` nor `mirror` is set, or there is no
    /// memory for one. It starts white where the target cannot be read back.
    CQelOffscreenDC(HDC target, const RECT& band, bool force, bool mirror);
    ~CQelOffscreenDC();

    HDC DrawingDC() const;
    operator HDC() const { return DrawingDC(); }

    static bool CanReadBack(HDC dc);

private:
    void CopyIn();
    void CopyBack();

    HDC m_target;
    RECT m_band = {};
    bool m_mirror = false;
    std::unique_ptr<CQelMemoryDC> m_copy;
    std::optional<SavedDC> m_confinement;
};

} // namespace qel
