/*
 * Builds the sepia palette: each grey value gets a saturation and a value from two straight ramps,
 * becomes a colour of one hue, and then passes through the tone curves. The hue is a property,
 * while the toning numbers travel only through records and copies.
 */
#include "effects/filters/FilterSepia.h"

#include "framework/Numbers.h"

namespace qel {

namespace {

class SepiaPart final : public FilterPart<CQelSepiaFilter, IQelSepiaFilter>
{
    // Put goes through SetProperty, so giving the same hue again neither fires a change nor marks
    // the image as modified.
    STDMETHODIMP PutHue(short hue) override { return Put(Object().hue, hue); }
    STDMETHODIMP GetHue(short* hue) override { return GuardAnswer(hue, Object().hue); }
};

/// A straight line between two shares of the full level.
CQelToneTable Ramp(float atBlack, float atWhite)
{
    // The low output may exceed the high one: the default saturations 0.43 and 0.08 give a ramp
    // that falls from 109 to 20.
    return CQelToneTable(CQelLevelsCurve{.outputLow = Truncate<std::int16_t>(atBlack * 255),
                                         .outputHigh = Truncate<std::int16_t>(atWhite * 255)});
}

} // namespace

CQelSepiaFilter::CQelSepiaFilter()
{
    Expose<SepiaPart>({IID_IQelSepiaFilterOlder});
}

// The toning is copied too, since no property could restore what a record had set.
CQelSepiaFilter::CQelSepiaFilter(const CQelSepiaFilter& other)
    : ImageClass(other), hue(other.hue), m_toning(other.m_toning)
{
    Expose<SepiaPart>({IID_IQelSepiaFilterOlder});
}

GreyPalette CQelSepiaFilter::MakePalette() const
{
    const CQelToneTable saturation = Ramp(m_toning.blackSaturation, m_toning.whiteSaturation);
    const CQelToneTable value = Ramp(m_toning.blackValue, m_toning.whiteValue);
    // Joins the filter's own gamma and the user's tone into one table, so each channel below needs
    // a single look-up.
    const CQelToneTable output = ToneSettings{m_toning.gamma}.MakeTable() * tone.MakeTable();

    GreyPalette palette;
    for (std::size_t grey = 0; grey < palette.size(); ++grey) {
        // The hue is not wrapped: 360 gives sector 6, for which ColorFromHsv returns black unless
        // the saturation is 0.
        const auto [blue, green, red] = ColorFromHsv(hue, UnitOf(saturation[grey]), UnitOf(value[grey]));
        palette[grey] = {output[blue], output[green], output[red]};
    }
    return palette;
}

void CQelSepiaFilter::SaveFields(CQelArchive& archive, int version)
{
    // These fields come first in both record versions, and LoadFields must read them in the same
    // order before the base class reads the tone.
    archive << hue << m_toning.blackSaturation << m_toning.whiteSaturation << m_toning.blackValue
            << m_toning.whiteValue << m_toning.gamma;
    MonochromeFilter::SaveFields(archive, version);
}

void CQelSepiaFilter::LoadFields(CQelArchive& archive, int version)
{
    archive >> hue >> m_toning.blackSaturation >> m_toning.whiteSaturation >> m_toning.blackValue >>
        m_toning.whiteValue >> m_toning.gamma;
    MonochromeFilter::LoadFields(archive, version);
}

} // namespace qel
