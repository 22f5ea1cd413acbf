/*
 * Draws a line along the edge of the image's shape, either behind the image or over it. Both
 * render methods test `behind`, so one of them returns at once and the other paints. Behind, the
 * grown shape is painted whole; in front, its inside is cut out so that the image stays visible.
 */
#include "effects/layer/EffectOutline.h"

namespace qel {

namespace {

class OutlinePart final : public ColorSettingsPart<CQelOutlineEffect, IQelOutlineEffect>
{
    STDMETHODIMP PutBehind(short behind) override { return Put(Settings().behind, behind); }
    STDMETHODIMP GetBehind(short* behind) override { return GuardAnswer(behind, Settings().behind); }
    STDMETHODIMP PutWidth(float width) override { return Put(Settings().width, width); }
    STDMETHODIMP GetWidth(float* width) override { return GuardAnswer(width, Settings().width); }
};

} // namespace

CQelOutlineEffect::CQelOutlineEffect()
{
    Expose<OutlinePart>();
}

int CQelOutlineEffect::GetOutlineWidthPixels(const EffectPass& pass) const
{
    const int width = pass.Pixels(settings.width, settings.units);
    // The remainder keeps the sign: 3 becomes 4 and 2 stays, while -1 becomes -2 and is still
    // caught by the caller's test for negative widths.
    return width + width % 2;
}

void CQelOutlineEffect::RenderBehind(const EffectPass& pass) const
{
    if (!settings.behind)
        return;
    const int width = GetOutlineWidthPixels(pass);
    if (width < 0)
        return;
    pass.Paint(settings.color, settings.opacity, width, [&](CQelMaskBitmap& mask) {
        mask.Invert();
        mask.Spread(width);
    });
}

void CQelOutlineEffect::RenderInFront(const EffectPass& pass) const
{
    if (settings.behind)
        return;
    const int width = pass.Pixels(settings.width, settings.units);
    if (width < 0)
        return;
    pass.Paint(settings.color, settings.opacity, width, [&](CQelMaskBitmap& mask) {
        mask.Invert();
        // Copied between `Invert` and `Spread`, while the mask is just the bright shape. Shrunk,
        // it marks what `FillWhere` empties, which leaves a band along the edge.
        CQelMaskBitmap inside = mask;
        mask.Spread(width);
        inside.Shrink(width / 2);
        mask.FillWhere(inside, 0);
    });
}

} // namespace qel
