/*
 * Builds a palette whose entries have three equal channels, so the recolouring inherited from
 * MonochromeFilter leaves a picture in greys, with gamma and contrast already applied.
 */
#include "effects/filters/FilterBlackAndWhite.h"

#include <algorithm>

namespace qel {

using BlackAndWhitePart = FilterPart<CQelBlackAndWhiteFilter, IQelBlackAndWhiteFilter>;

CQelBlackAndWhiteFilter::CQelBlackAndWhiteFilter()
{
    Expose<BlackAndWhitePart>({IID_IQelBlackAndWhiteFilterOlder});
}

CQelBlackAndWhiteFilter::CQelBlackAndWhiteFilter(const CQelBlackAndWhiteFilter& other) : ImageClass(other)
{
    Expose<BlackAndWhitePart>({IID_IQelBlackAndWhiteFilterOlder});
}

GreyPalette CQelBlackAndWhiteFilter::MakePalette() const
{
    GreyPalette palette;
    // The tone curve is applied here, once for each palette entry, so no pixel needs a second
    // look-up.
    std::ranges::transform(tone.MakeTable().Levels(), palette.begin(), [](BYTE level) {
        return RGBTRIPLE{level, level, level};
    });
    return palette;
}

} // namespace qel
