/*
 * Sets a document in lines within a box, in whole device units. LayOutText measures the text in
 * text units, takes the scale and the line starts from FitText, and feeds the words line by line
 * to a LinePositioner. That appends advances in text order, so the length of its advance list is
 * also the index of the next unit. Lines are stacked from zero and shifted by Finish, which must
 * therefore come last.
 */
#include "content/text/layout/TextLayout.h"

#include "content/text/layout/DeviceUnits.h"
#include "content/text/layout/TextFit.h"
#include "content/text/layout/TextFonts.h"

#include <span>

namespace qel {

namespace {

using Words = std::span<const CQelTextMeasuredWord>;

/// Turns measured words into lines and whole device units.
class LinePositioner
{
public:
    LinePositioner(const CQelTextMeasure& measure, double scale, SIZE box)
        : m_measure(measure), m_scale(scale), m_box(box), m_boxWidth(box.cx / scale)
    {
        m_layout.scale = scale;
        m_layout.advances.reserve(measure.advances.size());
    }

    // The words must not be empty and must follow directly on those of the previous line, since
    // the line starts at the current number of advances.
    void AddLine(Words words, QelTextAlignment alignment)
    {
        const CQelTextMeasuredWord& last = words.back();
        CQelTextLine line{.top = m_height, .start = m_layout.advances.size(), .end = last.end};
        TextHeight height;
        double width = 0;
        for (const CQelTextMeasuredWord& word : words) {
            const bool endsLine = &word == &last;
            height.TakeIn(word.height);
            width += word.width + (endsLine ? word.overhang : word.kerning);
            AddAdvances(word.end, endsLine ? 0 : word.kerning);
        }

        const double room = m_boxWidth - (width - last.trailingWidth);
        using enum QelTextAlignment;
        const double offset = alignment == Centre ? room * 0.5 : alignment == Right ? room : 0;
        // Trailing spaces do not count for the alignment, only for the excess. In a box 100 wide,
        // a right-aligned line of 60 with 10 of spaces starts at 50, ends at 110 and is cut by 10;
        // centred, it ends at 85 and keeps them.
        width -= CutTrailingSpaces(last.trailingSpaces, offset + width - m_boxWidth);

        line.x = ToDevice(offset * m_scale);
        line.ascent = ToDevice(height.ascent * m_scale);
        line.descent = ToDevice(height.descent * m_scale);
        line.width = ToDevice(width * m_scale);
        m_layout.lines.push_back(line);
        m_height = Limited(m_height + line.Height());
        m_left = std::min(m_left, line.x);
        m_right = std::max(m_right, ToDevice((offset + width) * m_scale));
    }

    TextLayout Finish(QelVerticalAlignment alignment) &&
    {
        using enum QelVerticalAlignment;
        // Negative when the text is taller than the box: centred text then sticks out at both
        // ends, bottom-aligned text at the top.
        const LONG room = m_box.cy - m_height;
        const LONG offset = Limited(alignment == Top ? 0 : alignment == Centre ? room / 2 : room);
        for (CQelTextLine& line : m_layout.lines)
            line.top += offset;
        m_layout.bounds = {m_left, offset, m_right, offset + m_height};
        return std::move(m_layout);
    }

private:
    /// The error of rounding is carried along, so that a word keeps its width to within one device unit.
    void AddAdvances(TextIndex wordEnd, double kerning)
    {
        double error = 0;
        for (TextIndex unit = m_layout.advances.size(); unit < wordEnd; ++unit) {
            const double exact = (m_measure.advances[unit] + (unit + 1 == wordEnd ? kerning : 0)) * m_scale;
            const LONG rounded = ToDevice(exact);
            error += rounded - exact;
            // Where 2.4 rounds to 2, three such units bring the error to -0.4, -0.8 and -1.2; the
            // third becomes 3 and the error falls back to -0.2.
            const int correction = error >= 1 ? -1 : error <= -1 ? 1 : 0;
            error += correction;
            m_layout.advances.push_back(rounded + correction);
        }
    }

    /// Narrows the spaces at the end of a line by as much as they stick out of the box. Both that excess and
    /// the answer, the width cut, are in text units.
    double CutTrailingSpaces(TextIndex spaces, double excess)
    {
        double cut = 0;
        // An excess of zero or less cuts nothing. With an excess of 5 and two spaces of 3 at scale
        // 1, the last shrinks to 0 and the one before it to 1.
        for (auto advance = m_layout.advances.rbegin(); spaces > 0 && cut < excess; --spaces, ++advance) {
            const double width = *advance / m_scale;
            const double part = std::min(width, excess - cut);
            *advance = ToDevice((width - part) * m_scale);
            cut += part;
        }
        return cut;
    }

    const CQelTextMeasure& m_measure;
    const double m_scale;
    const SIZE m_box;
    const double m_boxWidth; ///< in text units
    TextLayout m_layout;
    LONG m_height = 0;
    LONG m_left = LONG_MAX;
    LONG m_right = LONG_MIN;
};

} // namespace

TextLayout LayOutText(HDC dc, const CQelTextDocument& document, TextFlow flow, CQelTextLayoutRequest request,
                      SIZE box)
{
    const CQelTextMeasure measure = MeasureText(dc, document, flow.wrap);
    const TextFit fit = FitText(measure, request, box, flow.wrap != QelTextWrap::None);

    LinePositioner positioner(measure, fit.scale, box);
    for (std::size_t paragraph = 0; paragraph < measure.paragraphs.size(); ++paragraph) {
        const Words words = measure.paragraphs[paragraph].words;
        for (auto first = words.begin(), word = first; word != words.end(); ++word) {
            if (word + 1 == words.end() || std::ranges::binary_search(fit.lineStarts, word->end)) {
                positioner.AddLine({first, word + 1}, document.Paragraphs()[paragraph]);
                first = word + 1;
            }
        }
    }

    TextLayout layout = std::move(positioner).Finish(flow.verticalAlignment);
    layout.fonts = BuildDrawingFonts(document, fit.scale);
    return layout;
}

} // namespace qel
