#pragma once

#include "effects/layer/EffectBase.h"

namespace qel {

struct OutlineSettings
{
    bool behind = false;
    float opacity = 1;
    COLORREF color = 0;
    long units = kFractionOfBounds;
    float width = 0.01f;

    static void ForEachKey(auto&& visit)
    {
        visit("behind", &OutlineSettings::behind);
        visit("opacity", &OutlineSettings::opacity);
        visit("color", &OutlineSettings::color);
        visit("units", &OutlineSettings::units);
        visit("size", &OutlineSettings::width);
    }
};

class CQelOutlineEffect final : public EffectClass<CQelOutlineEffect, OutlineSettings>
{
public:
    static constexpr CLSID kClassID = CLSID_QelOutlineEffect;
    static constexpr const char* kProgID = "Larkspire.OutlineEffect";

    CQelOutlineEffect();

    void RenderBehind(const EffectPass& pass) const override;
    void RenderInFront(const EffectPass& pass) const override;

private:
    /// Made even, so that a line of one pixel shows beside the image that covers its inner half.
    int GetOutlineWidthPixels(const EffectPass& pass) const;
};

} // namespace qel
