/*
 * Connects the COM interface shared by the layer effects to the virtual methods of CQelEffect.
 * Each call goes through Guard to the owning object, with render bounds checked and parameter text
 * converted between BSTR and narrow strings on the way.
 */
#include "effects/layer/EffectBase.h"

#include "foundation/Geometry.h"
#include "framework/Strings.h"

#include <algorithm>

namespace qel {

namespace {

/// A host that calls a pass itself may give any rectangle.
RECT CheckedBounds(const RECT* bounds)
{
    const RECT rect = In(bounds);
    // Taking the extremes of all four sides also covers a rectangle whose sides are exchanged. A
    // side exactly at the limit passes.
    const auto [least, most] = std::minmax({rect.left, rect.top, rect.right, rect.bottom});
    if (least < -kCoordinateLimit || most > kCoordinateLimit)
        throw CQelOleException(E_INVALIDARG);
    return rect;
}

class EffectPart final : public Part<CQelEffect, IQelEffect>
{
    STDMETHODIMP GetEffectType(GUID* type) override
    {
        return Guard([&] { Out(type) = Object().GetEffectType(); }, ErrorForm::WithoutInformation);
    }

    STDMETHODIMP RenderBehind(HDC dc, const CQelDeviceMapping* mapping, const RECT* bounds, float, IUnknown*,
                              IQelBitmap* coverage, long) override
    {
        // The bounds are checked inside the guarded call, so that Guard sees the exception for a
        // bad rectangle. An effect that does not override this pass draws nothing and still
        // succeeds.
        return Guard([&] { Object().RenderBehind({dc, In(mapping), CheckedBounds(bounds), coverage}); });
    }

    STDMETHODIMP RenderInFront(HDC dc, const CQelDeviceMapping* mapping, const RECT* bounds, float, IUnknown*,
                               IQelBitmap* coverage, long) override
    {
        return Guard([&] { Object().RenderInFront({dc, In(mapping), CheckedBounds(bounds), coverage}); });
    }

    STDMETHODIMP Clone(IQelEffect** clone) override
    {
        return Guard([&] { HandOut(clone, [&] { return Object().Clone(); }); });
    }

    STDMETHODIMP GetParameters(BSTR* text) override
    {
        return Guard([&] { HandOut(text, [&] { return MakeBstr(Object().GetParameters()); }); });
    }

    STDMETHODIMP SetParameters(BSTR text) override
    {
        return Guard([&] { Object().SetParameters(ToAnsi(TextOf(text))); });
    }
};

} // namespace

// Exposing the part here gives every derived effect the common interface; its own constructor then
// adds only the part for its settings.
CQelEffect::CQelEffect()
{
    Expose<EffectPart>();
}

} // namespace qel
