#pragma once

// The frame of the layer effects. A class declares its identifiers, its settings with the keys under which
// they are stored, and the passes that it draws; see EffectOuterGlow.h.

#include "effects/layer/EffectParameters.h"
#include "effects/layer/EffectPass.h"
#include "foundation/ComClass.h"

#include <qel/Effects.h>

namespace qel {

/// The unit code with which every effect starts.
inline constexpr long kFractionOfBounds = static_cast<long>(QelUnit::Fraction);

class CQelEffect : public CQelComClass
{
public:
    virtual const CLSID& GetEffectType() const = 0;
    virtual void RenderBehind(const EffectPass&) const {}
    virtual void RenderInFront(const EffectPass&) const {}
    virtual ComPtr<IQelEffect> Clone() const = 0;
    virtual std::string GetParameters() const = 0;
    /// A key that the text lacks gives its setting the default.
    virtual void SetParameters(std::string_view text) = 0;

protected:
    CQelEffect();
};

/// `Settings` has the defaults as initialisers, and a `ForEachKey` that names the stored members.
template <class Class, class Settings>
class EffectClass : public CQelEffect
{
public:
    const char* GetProgID() const final { return Class::kProgID; }
    const CLSID& GetEffectType() const final { return Class::kClassID; }

    ComPtr<IQelEffect> Clone() const final
    {
        const ComPtr<Class> clone = MakeObject<Class>();
        clone->settings = settings;
        return clone->template As<IQelEffect>();
    }

    std::string GetParameters() const final
    {
        CQelEffectParameters parameters;
        parameters.Set("version", 1L);
        Settings::ForEachKey([&](const char* key, auto member) { parameters.Set(key, settings.*member); });
        return parameters.Format();
    }

    void SetParameters(std::string_view text) override
    {
        const CQelEffectParameters parameters = CQelEffectParameters::Parse(text);
        Settings::ForEachKey([&](const char* key, auto member) {
            settings.*member = parameters.Get(key, Settings{}.*member);
        });
    }

    Settings settings;
};

/// The start of every effect's property interface.
template <class Owner, class Interface>
class SettingsPart : public Part<Owner, Interface>
{
    STDMETHODIMP PutOpacity(float opacity) final { return Put(Settings().opacity, opacity); }
    STDMETHODIMP GetOpacity(float* opacity) final { return this->GuardAnswer(opacity, Settings().opacity); }
    STDMETHODIMP PutUnits(long units) final { return Put(Settings().units, units); }
    STDMETHODIMP GetUnits(long* units) final { return this->GuardAnswer(units, Settings().units); }

protected:
    auto& Settings() const { return this->Object().settings; }

    template <class Setting, class Value>
    static HRESULT Put(Setting& setting, Value value)
    {
        setting = value;
        return S_OK;
    }
};

/// That of an effect which paints one colour.
template <class Owner, class Interface>
class ColorSettingsPart : public SettingsPart<Owner, Interface>
{
    STDMETHODIMP PutColor(COLORREF color) final { return this->Put(this->Settings().color, color); }
    STDMETHODIMP GetColor(COLORREF* color) final { return this->GuardAnswer(color, this->Settings().color); }
};

} // namespace qel
