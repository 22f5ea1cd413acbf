/*
 * Gives images their effects and makes the filters that recolour a page. The four Add functions
 * share AddEffect, which sets units, colour and opacity, appends the effect to the image and hands
 * back its typed interface for the remaining settings. The filter functions return plain images,
 * to be placed like other items.
 */
#include "Effects.h"

namespace {

/// Gives the image a new effect, and answers the interface with its settings.
template <class Settings>
ComPtr<Settings> AddEffect(const Image& image, const CLSID& classId, COLORREF color, float opacity)
{
    const auto effect = Create<Settings>(classId);
    // The callers put their lengths through the returned interface, so the unit is settled here
    // first.
    Check(effect->PutUnits(static_cast<long>(QelUnit::Inches)));
    Check(effect->PutColor(color));
    Check(effect->PutOpacity(opacity));
    // An image that offers no effect list makes As throw before anything is appended.
    Check(As<IQelEffectList>(image)->Append(As<IQelEffect>(effect).Get()));
    return effect;
}

} // namespace

void AddShadow(const Image& image, float distance, float softness, float opacity)
{
    constexpr float kDownAndRight = 0.83f;
    const auto shadow =
        AddEffect<IQelDropShadowEffect>(image, CLSID_QelDropShadowEffect, RGB(52, 40, 28), opacity);
    Check(shadow->PutAngle(kDownAndRight));
    Check(shadow->PutDistance(distance));
    Check(shadow->PutSize(softness));
    Check(shadow->PutSpread(0));
}

void AddOuterGlow(const Image& image, COLORREF color, float spread)
{
    const auto glow = AddEffect<IQelOuterGlowEffect>(image, CLSID_QelOuterGlowEffect, color, 0.35f);
    Check(glow->PutSpread(spread));
    Check(glow->PutSize(spread));
}

void AddInnerGlow(const Image& image, COLORREF color, float choke)
{
    const auto glow = AddEffect<IQelInnerGlowEffect>(image, CLSID_QelInnerGlowEffect, color, 0.3f);
    Check(glow->PutChoke(choke));
    // The size follows from the choke: 0.12 gives a glow of 0.24 inches.
    Check(glow->PutSize(2 * choke));
}

void AddOutline(const Image& image, COLORREF color, float width)
{
    // An opacity of 1 makes the outline solid, unlike the glows.
    Check(AddEffect<IQelOutlineEffect>(image, CLSID_QelOutlineEffect, color, 1)->PutWidth(width));
}

Image BlackAndWhiteFilter()
{
    const auto filter = Create<IQelBlackAndWhiteFilter>(CLSID_QelBlackAndWhiteFilter);
    Check(filter->PutContrast(0.15f));
    return As<IQelImage>(filter);
}

Image SepiaFilter()
{
    const auto filter = Create<IQelSepiaFilter>(CLSID_QelSepiaFilter);
    Check(filter->PutHue(32));
    return As<IQelImage>(filter);
}

Image CrossProcessFilter()
{
    const auto filter = Create<IQelE6XPFilter>(CLSID_QelE6XPFilter);
    Check(filter->PutContrast(-0.2f));
    return As<IQelImage>(filter);
}
