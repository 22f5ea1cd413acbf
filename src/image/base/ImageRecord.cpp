// The pieces that the records of all image classes share.

#include "framework/ComError.h"
#include "framework/Strings.h"
#include "image/base/ImageBase.h"

#include <new>

namespace qel {

namespace {

// Effects have no record of their own: they travel under this name as "type:parameters;type:parameters".
constexpr char kEffectsTag[] = "\t{effects}";
constexpr char kAfterType = ':';
constexpr char kAfterEffect = ';';

// A mask is stored without loss, an auxiliary bitmap with the best lossy quality.
constexpr long kMaskQuality = 0;
constexpr long kAuxQuality = 2;

std::string FormatEffect(IQelEffect* effect)
{
    if (!effect)
        ThrowComError(E_POINTER);
    GUID type = {};
    Bstr parameters;
    PassOnFailure(effect->GetEffectType(&type), effect);
    PassOnFailure(effect->GetParameters(parameters.Put()), effect);
    return FormatGuidText(type) + kAfterType + ToAnsi(TextOf(parameters));
}

std::string FormatEffects(const EffectList& effects)
{
    std::string text;
    for (const ComPtr<IQelEffect>& effect : effects) {
        if (!text.empty())
            text += kAfterEffect;
        text += FormatEffect(effect.Get());
    }
    return text;
}

/// Null when the type names no effect that accepts the parameters. An effect that could not be made or set
/// for want of memory fails the reading, since the image would otherwise pass for whole without it.
ComPtr<IQelEffect> CreateEffect(std::string_view type, std::string_view parameters)
{
    const auto lacksMemory = [](HRESULT result) {
        if (result == E_OUTOFMEMORY)
            throw std::bad_alloc();
        return FAILED(result);
    };
    CLSID classId = {};
    ComPtr<IUnknown> object;
    if (type.empty() || FAILED(CLSIDFromString((L"{" + ToWide(type) + L"}").c_str(), &classId)) ||
        lacksMemory(CoCreateInstance(classId, nullptr, CLSCTX_INPROC | CLSCTX_LOCAL_SERVER,
                                     IID_PPV_ARGS(object.Put()))) ||
        lacksMemory(OleRun(object.Get())))
        return nullptr;
    const ComPtr<IQelEffect> effect = Query<IQelEffect>(object.Get());
    return effect && !lacksMemory(effect->SetParameters(MakeBstr(parameters).Get())) ? effect : nullptr;
}

EffectList ParseEffects(std::string_view text)
{
    EffectList effects;
    while (!text.empty()) {
        const std::string_view type = TakeField(text, kAfterType);
        const std::string_view parameters = TakeField(text, kAfterEffect);
        if (ComPtr<IQelEffect> effect = CreateEffect(type, parameters))
            effects.push_back(std::move(effect));
    }
    return effects;
}

std::string TextOfTag(Variant value)
{
    CheckCom(VariantChangeType(&value, &value, 0, VT_BSTR));
    return ToAnsi(TextOf(value.bstrVal));
}

} // namespace

CQelTagMap CQelImageBase::SaveTags() const
{
    CQelTagMap tags(m_tags);
    if (!m_effects.empty())
        tags.SetTag(kEffectsTag, Variant(MakeBstr(FormatEffects(GetEffects()))));
    return tags;
}

void CQelImageBase::LoadTags(CQelTagMap tags)
{
    EffectList effects = ParseEffects(TextOfTag(tags.ValueOf(kEffectsTag)));
    tags.RemoveKey(kEffectsTag);
    std::swap(m_tags, tags);
    m_effects.swap(effects);
}

void CQelImageBase::WriteTagsAndPlacement(CQelArchive& archive, TagForm form) const
{
    if (form == TagForm::WithEffects)
        archive << SaveTags();
    else
        archive << m_tags;
    archive << m_size << m_position;
}

void CQelImageBase::ReadTagsAndPlacement(CQelArchive& archive, TagForm form)
{
    if (form == TagForm::WithEffects) {
        CQelPendingTagMap tags(*this);
        archive >> tags;
    } else {
        archive >> m_tags;
    }
    m_size = ReadSize(archive);
    m_position = ReadPosition(archive);
}

void CQelImageBase::CentrePixelPosition()
{
    if (m_position.unit == QelUnit::Pixels)
        m_position = kParentCentre;
}

GUID CQelImageBase::SaveMaskSlot(IUnknown* cache) const
{
    return m_mask.Save(cache, kMaskQuality);
}

GUID CQelImageBase::SaveAuxSlot(IUnknown* cache) const
{
    return m_aux.Save(cache, kAuxQuality);
}

void CQelImageBase::LoadMaskSlot(const GUID& key, IUnknown* cache)
{
    m_mask = CQelBitmapSlot::Load(key, cache);
}

void CQelImageBase::LoadAuxSlot(const GUID& key, IUnknown* cache)
{
    m_aux = CQelBitmapSlot::Load(key, cache);
}

} // namespace qel
