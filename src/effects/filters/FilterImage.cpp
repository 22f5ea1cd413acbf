/*
 * Draws a filter by reading back what the band already shows, recolouring it row by row and
 * writing it again. Draw asks the concrete filter for a Recoloring, which for monochrome filters
 * wraps the palette from MakePalette. Monochrome filters also store their tone settings, in a
 * record whose version depends on those settings.
 */
#include "effects/filters/FilterImage.h"

#include "effects/Rewrite.h"
#include "image/render/Drawing.h"

namespace qel {

namespace {

constexpr Schema kShortSchema{1};
constexpr Schema kTonedSchema{2};

} // namespace

FilterImage::FilterImage(Schema newest) : CQelLeafImage({.newest = newest, .tags = TagForm::Plain}) {}

void FilterImage::Draw(CQelOffscreenDC& band, const CQelDeviceMapping& mapping, const CQelFrame& frame,
                       const CQelClip& clip, DWORD)
{
    const CQelFrame drawn = FrameByLayoutMode(frame);
    if (!MeetsTarget(mapping, drawn))
        return;

    WhileRendering([&] {
        // Where the host has ruled out an offscreen band, the page goes on without the filter.
        if (!CQelOffscreenDC::CanReadBack(band))
            return;
        const Recoloring recolor = MakeRecoloring();
        // Must come before VisiblePart, which reads the band's clip box, and must last until
        // RewriteRows has written the final strip.
        const ClipSelection clipped(band, mapping, clip);
        RewriteRows(band, VisiblePart(band, DeviceBounds(mapping, drawn)),
                    [&](std::span<BYTE> pixels, LONG) { recolor(pixels); });
    });
}

MonochromeFilter::MonochromeFilter() : FilterImage(kTonedSchema) {}

FilterImage::Recoloring MonochromeFilter::MakeRecoloring() const
{
    // The palette is captured by value, so it is computed once for a drawing and outlives this
    // call.
    return [palette = MakePalette()](std::span<BYTE> pixels) { RecolorByGrey(pixels, palette); };
}

// A gamma of 0 draws like 1 but compares unequal to the default, so it takes the longer record.
Schema MonochromeFilter::SchemaToWrite() const
{
    // The default settings keep the short record, which older readers accept.
    return tone == ToneSettings() ? kShortSchema : kTonedSchema;
}

void MonochromeFilter::SaveFields(CQelArchive& archive, int version)
{
    if (version == kTonedSchema.version)
        archive << tone.gamma << tone.contrast;
}

void MonochromeFilter::LoadFields(CQelArchive& archive, int version)
{
    // Without this reset, loading a short record would keep the tone that the object had before.
    tone = {};
    if (version == kTonedSchema.version)
        archive >> tone.gamma >> tone.contrast;
}

} // namespace qel
