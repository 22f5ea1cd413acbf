/*
 * Draws a drop shadow by moving the halo of the outer glow. The constructor exposes the COM part
 * through which a host sets the values; `RenderBehind` then turns distance and angle into a pixel
 * offset and leaves the painting to `PaintHalo`.
 */
#include "effects/layer/EffectDropShadow.h"

#include "foundation/Geometry.h"

#include <cmath>

namespace qel {

namespace {

class DropShadowPart final : public ColorSettingsPart<CQelDropShadowEffect, IQelDropShadowEffect>
{
    STDMETHODIMP PutAngle(float angle) override { return Put(Settings().angle, angle); }
    STDMETHODIMP GetAngle(float* angle) override { return GuardAnswer(angle, Settings().angle); }
    STDMETHODIMP PutDistance(float distance) override { return Put(Settings().distance, distance); }
    STDMETHODIMP GetDistance(float* distance) override { return GuardAnswer(distance, Settings().distance); }
    STDMETHODIMP PutSize(float size) override { return Put(Settings().size, size); }
    STDMETHODIMP GetSize(float* size) override { return GuardAnswer(size, Settings().size); }
    STDMETHODIMP PutSpread(float spread) override { return Put(Settings().spread, spread); }
    STDMETHODIMP GetSpread(float* spread) override { return GuardAnswer(spread, Settings().spread); }
};

} // namespace

CQelDropShadowEffect::CQelDropShadowEffect()
{
    Expose<DropShadowPart>();
}

void CQelDropShadowEffect::RenderBehind(const EffectPass& pass) const
{
    const int distance = pass.Pixels(settings.distance, settings.units);
    if (distance < 0)
        return;
    // The angle counts turns, and whole turns are dropped: 1.25 acts as 0.25. Device rows grow
    // downwards, hence the minus on the sine: 10 pixels at 0.125 turns give the shift {7, -7}, up
    // and to the right.
    const double angle = kRadiansPerTurn * (settings.angle - std::trunc(settings.angle));
    PaintHalo(pass, settings, {Round(distance * std::cos(angle)), -Round(distance * std::sin(angle))});
}

} // namespace qel
