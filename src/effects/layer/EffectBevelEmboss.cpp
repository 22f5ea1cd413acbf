/*
 * Gives the bevel effect its property interface and its special rule for reading stored
 * parameters. The property methods work directly on the settings that EffectClass holds, which are
 * also what its Clone copies and its GetParameters writes out.
 */
#include "effects/layer/EffectBevelEmboss.h"

namespace qel {

namespace {

// Derives from SettingsPart rather than ColorSettingsPart because a bevel has two colours. Put
// stores a value without checking its range or announcing a change, so an effect takes whatever
// number the host gives.
class BevelEmbossPart final : public SettingsPart<CQelBevelEmbossEffect, IQelBevelEmbossEffect>
{
    STDMETHODIMP PutType(short type) override { return Put(Settings().type, type); }
    STDMETHODIMP GetType(short* type) override { return GuardAnswer(type, Settings().type); }
    STDMETHODIMP PutDirection(short direction) override { return Put(Settings().direction, direction); }
    STDMETHODIMP GetDirection(short* direction) override
    {
        return GuardAnswer(direction, Settings().direction);
    }
    STDMETHODIMP PutDepth(float depth) override { return Put(Settings().depth, depth); }
    STDMETHODIMP GetDepth(float* depth) override { return GuardAnswer(depth, Settings().depth); }
    STDMETHODIMP PutSize(float size) override { return Put(Settings().size, size); }
    STDMETHODIMP GetSize(float* size) override { return GuardAnswer(size, Settings().size); }
    STDMETHODIMP PutSoften(float soften) override { return Put(Settings().soften, soften); }
    STDMETHODIMP GetSoften(float* soften) override { return GuardAnswer(soften, Settings().soften); }
    STDMETHODIMP PutHilightColor(COLORREF hilightColor) override
    {
        return Put(Settings().hilightColor, hilightColor);
    }
    STDMETHODIMP GetHilightColor(COLORREF* hilightColor) override
    {
        return GuardAnswer(hilightColor, Settings().hilightColor);
    }
    STDMETHODIMP PutShadowColor(COLORREF shadowColor) override
    {
        return Put(Settings().shadowColor, shadowColor);
    }
    STDMETHODIMP GetShadowColor(COLORREF* shadowColor) override
    {
        return GuardAnswer(shadowColor, Settings().shadowColor);
    }
};

} // namespace

CQelBevelEmbossEffect::CQelBevelEmbossEffect()
{
    Expose<BevelEmbossPart>();
}

// Type and depth set through the properties survive Clone, which copies the settings directly, but
// not a round trip through GetParameters and this method.
void CQelBevelEmbossEffect::SetParameters(std::string_view text)
{
    constexpr long kTypeOfStoredBevels = 2;
    // Must run first, since it assigns every stored setting, from the text or from the default,
    // and would otherwise overwrite the two values forced below. A text that stores type 1
    // therefore still ends with type 2.
    EffectClass::SetParameters(text);
    // These two are written, but every bevel that is read gets the same.
    settings.type = kTypeOfStoredBevels;
    // A fresh settings object supplies the default, so this line follows when the initialiser in
    // BevelEmbossSettings changes.
    settings.depth = BevelEmbossSettings().depth;
}

} // namespace qel
