#pragma once

#include "content/text/document/TextDocument.h"
#include "content/text/document/TextFlow.h"
#include "content/text/layout/LayoutRequest.h"

namespace qel {

/// In device units, from the top-left corner of the box.
struct CQelTextLine
{
    LONG x = 0;
    LONG top = 0;
    LONG ascent = 0;
    LONG descent = 0;
    LONG width = 0;
    TextIndex start = 0;
    TextIndex end = 0;

    LONG Height() const { return ascent + descent; }
    RECT Rect() const { return {x, top, x + width, top + Height()}; }
};

/// A document set in lines in a box.
struct TextLayout
{
    double scale = 0;
    std::vector<LOGFONTA> fonts;     ///< by format slot
    std::vector<CQelTextLine> lines; ///< never empty
    std::vector<int> advances;       ///< of each unit
    RECT bounds = {};

    /// The index of the line that holds a unit of the text.
    std::size_t FindLine(TextIndex position) const
    {
        return std::ranges::upper_bound(lines, position, {}, &CQelTextLine::end) - lines.begin();
    }
};

TextLayout LayOutText(HDC dc, const CQelTextDocument& document, TextFlow flow, CQelTextLayoutRequest request,
                      SIZE box);

} // namespace qel
