/*
 * A monochrome filter that adds only its identifiers and a palette of greys; tone settings,
 * storage and drawing come from MonochromeFilter and FilterImage.
 */
#pragma once

#include "effects/filters/FilterImage.h"

namespace qel {

class CQelBlackAndWhiteFilter final : public ImageClass<CQelBlackAndWhiteFilter, MonochromeFilter>
{
public:
    static constexpr CLSID kClassID = CLSID_QelBlackAndWhiteFilter;
    static constexpr const char* kProgID = "Larkspire.BlackAndWhiteFilter";

    CQelBlackAndWhiteFilter();
    CQelBlackAndWhiteFilter(const CQelBlackAndWhiteFilter& other);

private:
    GreyPalette MakePalette() const override;
};

} // namespace qel
