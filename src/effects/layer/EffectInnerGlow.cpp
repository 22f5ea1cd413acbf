/*
 * Paints a glow that starts at the edge of the image's shape and reaches inwards. The constructor
 * exposes the COM part for the settings, and `RenderInFront` turns them into pixels and shapes the
 * mask that `Paint` hands it.
 */
#include "effects/layer/EffectInnerGlow.h"

namespace qel {

namespace {

class InnerGlowPart final : public ColorSettingsPart<CQelInnerGlowEffect, IQelInnerGlowEffect>
{
    STDMETHODIMP PutSource(short source) override { return Put(Settings().source, source); }
    STDMETHODIMP GetSource(short* source) override { return GuardAnswer(source, Settings().source); }
    STDMETHODIMP PutChoke(float choke) override { return Put(Settings().choke, choke); }
    STDMETHODIMP GetChoke(float* choke) override { return GuardAnswer(choke, Settings().choke); }
    STDMETHODIMP PutSize(float size) override { return Put(Settings().size, size); }
    STDMETHODIMP GetSize(float* size) override { return GuardAnswer(size, Settings().size); }
};

} // namespace

CQelInnerGlowEffect::CQelInnerGlowEffect()
{
    Expose<InnerGlowPart>();
}

void CQelInnerGlowEffect::RenderInFront(const EffectPass& pass) const
{
    const int size = pass.Pixels(settings.size, settings.units);
    const int choke = pass.Pixels(settings.choke, settings.units);
    if (size < 0 || choke < 0)
        return;
    // The surroundings grow into the shape, and are then taken away.
    pass.Paint(settings.color, settings.opacity, size, [&](CQelMaskBitmap& mask) {
        // Must be copied before the mask is changed. `FillWhere` clears only where this copy is
        // exactly 255, so pixels that the image covers in part keep their share of the glow.
        const CQelMaskBitmap surroundings = mask;
        mask.Spread(choke);
        mask.Blur(size);
        mask.FillWhere(surroundings, 0);
    });
}

} // namespace qel
