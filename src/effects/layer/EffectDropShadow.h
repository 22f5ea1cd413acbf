/*
 * Extends the outer glow's settings by an offset, and declares the effect that draws with them.
 */
#pragma once

#include "effects/layer/EffectOuterGlow.h"

namespace qel {

/// A shadow is a halo that has been displaced.
struct DropShadowSettings : OuterGlowSettings
{
    // In turns: 0.125 is 45 degrees.
    float angle = 0.125f;
    float distance = 0.025f;

    static void ForEachKey(auto&& visit)
    {
        // Passes pointers to members of the base, so the visitor must accept those beside pointers
        // to members of `DropShadowSettings`.
        OuterGlowSettings::ForEachKey(visit);
        visit("angle", &DropShadowSettings::angle);
        visit("distance", &DropShadowSettings::distance);
    }
};

class CQelDropShadowEffect final : public EffectClass<CQelDropShadowEffect, DropShadowSettings>
{
public:
    static constexpr CLSID kClassID = CLSID_QelDropShadowEffect;
    static constexpr const char* kProgID = "Larkspire.DropShadowEffect";

    CQelDropShadowEffect();

    void RenderBehind(const EffectPass& pass) const override;
};

} // namespace qel
