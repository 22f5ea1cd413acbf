#pragma once

#include "image/render/Pipeline.h"
#include "kit/Forms.h"

#include <span>

namespace qel {

/// Subtracts each byte from the one beside it, modulo 256: what an image drawn onto white has more than onto
/// black.
using SubtractForm = void(std::span<BYTE> from, const BYTE* bytes);

extern const kit::Forms<SubtractForm, 2> kSubtractForms;

/// The effects of one drawing, and what they need to know of the image: which pixels it covers.
class CQelRenderContext
{
public:
    /// An image with effects draws itself twice here, onto white and onto black.
    CQelRenderContext(CQelImageBase& image, HDC target, const DrawRequest& request);

    bool HasPasses() const { return m_coverage && !(m_request.flags & QelDrawNoEffects); }

    /// The passes behind the image, the image, and the passes in front of it.
    void Surround(HDC dc, Work drawImage) const;

private:
    using Pass = decltype(&IQelEffect::RenderBehind);

    void RunPass(HDC dc, Pass pass) const;

    const DrawRequest& m_request;
    /// A copy, since a sink may edit the image's list in the middle of the drawing.
    EffectList m_effects;
    RECT m_bounds = {};
    ComPtr<IQelBitmap> m_coverage;
};

} // namespace qel
