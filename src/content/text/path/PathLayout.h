#pragma once

#include "content/text/document/TextDocument.h"
#include "content/text/layout/LayoutRequest.h"
#include "content/text/path/TextPathWalker.h"

namespace qel {

struct CQelGlyphPlacement
{
    POINT start; ///< of the glyph's baseline
    int angle;   ///< tenths of a degree, counter-clockwise
};

/// A document set along a path.
struct PathLayout
{
    double scale = 0;
    std::vector<CQelGlyphPlacement> glyphs; ///< of each unit but the white space that ends the text
    std::vector<LOGFONTA> fonts;            ///< by format slot
};

/// `spacing` is the gap between two glyphs, in average character widths. The first paragraph's alignment
/// holds for the whole text.
PathLayout LayOutOnPath(HDC dc, const CQelTextDocument& document, double spacing,
                        CQelTextLayoutRequest request, CQelTextPathWalker& walker);

} // namespace qel
