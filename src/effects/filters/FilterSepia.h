/*
 * A monochrome filter that tints greys with one hue. Its palette combines that hue with the toning
 * numbers and the inherited tone settings, and its record holds all of them.
 */
#pragma once

#include "effects/filters/FilterImage.h"

namespace qel {

class CQelSepiaFilter final : public ImageClass<CQelSepiaFilter, MonochromeFilter>
{
public:
    static constexpr CLSID kClassID = CLSID_QelSepiaFilter;
    static constexpr const char* kProgID = "Larkspire.SepiaFilter";

    CQelSepiaFilter();
    CQelSepiaFilter(const CQelSepiaFilter& other);

    /// In degrees.
    short hue = 30;

private:
    /// Only a record can change these.
    struct Toning
    {
        // Dark greys get the stronger tint and light ones stay nearly neutral, while the value
        // runs over the full range from black to white.
        float blackSaturation = 0.43f;
        float whiteSaturation = 0.08f;
        float blackValue = 0;
        float whiteValue = 1;
        float gamma = 0.9f;
    };

    GreyPalette MakePalette() const override;
    void SaveFields(CQelArchive& archive, int version) override;
    void LoadFields(CQelArchive& archive, int version) override;

    Toning m_toning;
};

} // namespace qel
