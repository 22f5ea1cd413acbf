/*
 * Holds the settings of the outer glow and declares its effect, together with the halo painter
 * that the drop shadow shares. `DropShadowSettings` derives from the settings here, so it can be
 * handed to `PaintHalo` directly.
 */
#pragma once

#include "effects/layer/EffectBase.h"

namespace qel {

struct OuterGlowSettings
{
    float opacity = 0.5f;
    COLORREF color = 0;
    long units = kFractionOfBounds;
    float size = 0;
    float spread = 0.1f;

    // The visitor is called by name and not forwarded, so a derived `ForEachKey` can go on using
    // it afterwards.
    static void ForEachKey(auto&& visit)
    {
        visit("opacity", &OuterGlowSettings::opacity);
        visit("color", &OuterGlowSettings::color);
        visit("units", &OuterGlowSettings::units);
        visit("size", &OuterGlowSettings::size);
        visit("spread", &OuterGlowSettings::spread);
    }
};

class CQelOuterGlowEffect final : public EffectClass<CQelOuterGlowEffect, OuterGlowSettings>
{
public:
    static constexpr CLSID kClassID = CLSID_QelOuterGlowEffect;
    static constexpr const char* kProgID = "Larkspire.OuterGlowEffect";

    CQelOuterGlowEffect();

    void RenderBehind(const EffectPass& pass) const override;
};

/// Paints the image's shape, grown and softened.
void PaintHalo(const EffectPass& pass, const OuterGlowSettings& halo, POINT shift = {});

} // namespace qel
