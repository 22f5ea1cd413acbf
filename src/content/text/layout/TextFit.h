#pragma once

#include "content/text/layout/LayoutRequest.h"
#include "content/text/layout/TextMeasure.h"

namespace qel {

struct TextFit
{
    double scale = 0;                  ///< finite and not negative; 0 when the box has no room
    std::vector<TextIndex> lineStarts; ///< of the lines that do not begin a paragraph
};

/// Chooses the scale, and with it the breaks of text that wraps. Ends for every input.
TextFit FitText(const CQelTextMeasure& measure, CQelTextLayoutRequest request, SIZE box, bool wraps);

} // namespace qel
