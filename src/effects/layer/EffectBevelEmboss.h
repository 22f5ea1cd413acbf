/*
 * Describes the settings of one effect with their defaults, and the class that carries them under
 * a class ID and a ProgID. `ForEachKey` pairs a key string with a pointer to a member, so whoever
 * walks the settings needs no names of its own.
 */
#pragma once

#include "effects/layer/EffectBase.h"

namespace qel {

struct BevelEmbossSettings
{
    long type = 0;
    float opacity = 0.75f;
    long direction = 0;
    long units = kFractionOfBounds;
    float depth = 0.05f;
    float size = 0.05f;
    float soften = 0.05f;
    COLORREF hilightColor = RGB(255, 255, 255);
    COLORREF shadowColor = 0;

    static void ForEachKey(auto&& visit)
    {
        visit("type", &BevelEmbossSettings::type);
        visit("opacity", &BevelEmbossSettings::opacity);
        visit("direction", &BevelEmbossSettings::direction);
        visit("units", &BevelEmbossSettings::units);
        visit("depth", &BevelEmbossSettings::depth);
        // The visitor gets the string as it stands, space included, so a changed spelling is a
        // different key.
        visit("hilight color", &BevelEmbossSettings::hilightColor);
        visit("shadow color", &BevelEmbossSettings::shadowColor);
    }
};

/// Keeps its settings for the host, and draws nothing.
class CQelBevelEmbossEffect final : public EffectClass<CQelBevelEmbossEffect, BevelEmbossSettings>
{
public:
    static constexpr CLSID kClassID = CLSID_QelBevelEmbossEffect;
    static constexpr const char* kProgID = "Larkspire.BevelEmbossEffect";

    CQelBevelEmbossEffect();

    void SetParameters(std::string_view text) override;
};

} // namespace qel
