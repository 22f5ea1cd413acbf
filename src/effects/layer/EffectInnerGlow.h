/*
 * Holds the settings of the inner glow with their defaults and text keys, and declares the effect
 * that paints it over the image.
 */
#pragma once

#include "effects/layer/EffectBase.h"

namespace qel {

struct InnerGlowSettings
{
    float opacity = 0.5f;
    COLORREF color = 0;
    short source = 0;
    long units = kFractionOfBounds;
    float size = 0;
    // For an image of 400 by 200 pixels this fraction of the shorter side is 20 pixels, which
    // `Spread` turns into 10 on every side.
    float choke = 0.1f;

    static void ForEachKey(auto&& visit)
    {
        visit("opacity", &InnerGlowSettings::opacity);
        visit("color", &InnerGlowSettings::color);
        visit("units", &InnerGlowSettings::units);
        visit("size", &InnerGlowSettings::size);
        visit("choke", &InnerGlowSettings::choke);
    }
};

class CQelInnerGlowEffect final : public EffectClass<CQelInnerGlowEffect, InnerGlowSettings>
{
public:
    static constexpr CLSID kClassID = CLSID_QelInnerGlowEffect;
    static constexpr const char* kProgID = "Larkspire.InnerGlowEffect";

    CQelInnerGlowEffect();

    void RenderInFront(const EffectPass& pass) const override;
};

} // namespace qel
