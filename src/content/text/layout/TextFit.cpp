#include "content/text/layout/TextFit.h"

#include "framework/Numbers.h"

#include <cfloat>

namespace qel {

namespace {

double FitUnwrapped(const CQelTextMeasure& measure, SIZE box)
{
    // A text without width makes one quotient infinite or undefined, and fmin then takes the other.
    return std::fmin(box.cy / measure.height, box.cx / measure.widestParagraph);
}

double ShrinkUnwrapped(const CQelTextMeasure& measure, CQelTextLayoutRequest request, SIZE box)
{
    double scale = request.scale;
    SIZE previous{LONG_MAX, LONG_MAX};
    for (int step = 0; step < kMostShrinkSteps; ++step, scale *= request.fitFactor) {
        const double width = measure.widestParagraph * scale;
        const double height = measure.height * scale;
        if (width <= box.cx && height <= box.cy)
            return scale;
        if (request.fitFactor == 1)
            break;
        // A step that gains no whole device unit is the last.
        const SIZE pixels{Truncate(width), Truncate(height)};
        if (pixels.cx >= previous.cx && pixels.cy >= previous.cy)
            return scale;
        previous = pixels;
    }
    return FitUnwrapped(measure, box);
}

/// Breaks a paragraph greedily and takes its lines off the height left; false when it does not fit.
bool BreakParagraph(const CQelTextMeasuredParagraph& paragraph, double boxWidth, double& heightLeft,
                    TextFit& fit)
{
    const CQelTextMeasuredWord none;
    const CQelTextMeasuredWord* previous = &none;
    double width = 0;
    TextHeight height;
    for (auto word = paragraph.words.begin(); word != paragraph.words.end();) {
        // What counted for the previous word only as the last of its line is taken back.
        width += (word->width + word->overhang - previous->overhang + previous->kerning +
                  previous->trailingWidth - word->trailingWidth) *
                 fit.scale;
        if (width <= boxWidth) {
            height.TakeIn({word->height.ascent * fit.scale, word->height.descent * fit.scale});
            if (height.Total() > heightLeft)
                return false;
            previous = &*word++;
        } else if (previous == &none) {
            return false;
        } else {
            fit.lineStarts.push_back(previous->end);
            heightLeft -= height.Total();
            previous = &none;
            width = 0;
            height = {};
        }
    }
    heightLeft -= height.Total();
    return true;
}

/// None when the text does not fit at this scale.
std::optional<TextFit> BreakLines(const CQelTextMeasure& measure, double scale, SIZE box)
{
    TextFit fit{scale};
    double heightLeft = box.cy;
    for (const CQelTextMeasuredParagraph& paragraph : measure.paragraphs) {
        if (scale * paragraph.VisibleWidth() <= box.cx)
            heightLeft -= paragraph.height.Total() * scale;
        else if (!BreakParagraph(paragraph, box.cx, heightLeft, fit))
            return std::nullopt;
        if (heightLeft < 0)
            return std::nullopt;
    }
    return fit;
}

/// Bisects between nothing and the scale at which the unbroken paragraphs fill the height.
TextFit FitWrapped(const CQelTextMeasure& measure, SIZE box)
{
    double high = Drawable(box.cy / measure.height);
    if (auto fit = BreakLines(measure, high, box))
        return std::move(*fit);

    TextFit low;
    for (;;) {
        const double middle = (high - low.scale) * 0.5 + low.scale;
        if (middle - low.scale < DBL_EPSILON || high - middle < DBL_EPSILON)
            return low;
        if (auto fit = BreakLines(measure, middle, box))
            low = std::move(*fit);
        else
            high = middle;
    }
}

/// Text that may not shrink by steps gets one try, and is then fitted all the same.
TextFit ShrinkWrapped(const CQelTextMeasure& measure, CQelTextLayoutRequest request, SIZE box)
{
    double scale = request.scale;
    for (int step = 0; step < kMostShrinkSteps; ++step, scale *= request.fitFactor) {
        if (auto fit = BreakLines(measure, scale, box))
            return std::move(*fit);
        if (!request.MayShrink() || Drawable(scale - request.fitFactor * scale) < DBL_EPSILON)
            break;
    }
    return FitWrapped(measure, box);
}

} // namespace

TextFit FitText(const CQelTextMeasure& measure, CQelTextLayoutRequest request, SIZE box, bool wraps)
{
    TextFit fit;
    if (wraps)
        fit = request.scale == 0 ? FitWrapped(measure, box) : ShrinkWrapped(measure, request, box);
    else if (request.scale == 0)
        fit.scale = FitUnwrapped(measure, box);
    else
        fit.scale = request.MayShrink() ? ShrinkUnwrapped(measure, request, box) : request.scale;
    fit.scale = Drawable(fit.scale);
    return fit;
}

} // namespace qel
