/*
 * Paints a glow around the image's shape. `RenderBehind` only forwards its settings to
 * `PaintHalo`, which the drop shadow calls too, with a shift.
 */
#include "effects/layer/EffectOuterGlow.h"

namespace qel {

namespace {

class OuterGlowPart final : public ColorSettingsPart<CQelOuterGlowEffect, IQelOuterGlowEffect>
{
    STDMETHODIMP PutSize(float size) override { return Put(Settings().size, size); }
    STDMETHODIMP GetSize(float* size) override { return GuardAnswer(size, Settings().size); }
    STDMETHODIMP PutSpread(float spread) override { return Put(Settings().spread, spread); }
    STDMETHODIMP GetSpread(float* spread) override { return GuardAnswer(spread, Settings().spread); }
};

} // namespace

CQelOuterGlowEffect::CQelOuterGlowEffect()
{
    Expose<OuterGlowPart>();
}

void CQelOuterGlowEffect::RenderBehind(const EffectPass& pass) const
{
    PaintHalo(pass, settings);
}

void PaintHalo(const EffectPass& pass, const OuterGlowSettings& halo, POINT shift)
{
    const int size = pass.Pixels(halo.size, halo.units);
    const int spread = pass.Pixels(halo.spread, halo.units);
    if (size < 0 || spread < 0)
        return;
    const auto shape = [&](CQelMaskBitmap& mask) {
        // The mask arrives with 0 on the shape, and `Spread` grows what is bright, so the shape
        // has to be made bright first.
        mask.Invert();
        mask.Spread(spread);
        mask.Blur(size);
    };
    // The margin must hold all the growth: a spread of 6 adds 3 pixels and a size of 10 blurs in 4
    // passes of one pixel each, 7 in a margin of 16.
    pass.Paint(halo.color, halo.opacity, size + spread, shape, shift);
}

} // namespace qel
