/*
 * Splits paragraphs into words at the places where a line may break and adds up their sizes in
 * text units. TextMeasurer walks the text fragment by fragment, and the number of advances
 * gathered so far is its position in the document. Each unit, marks included, must therefore add
 * exactly one advance, in order. Widths are summed from the tail of that list.
 */
#include "content/text/layout/TextMeasure.h"

#include "content/text/layout/TextFonts.h"

#include <numeric>

namespace qel {

namespace {

constexpr std::size_t kNone = std::wstring_view::npos;

/// The first of the units after which a line may break, or kNone.
std::size_t FindBreak(QelTextWrap wrap, std::uint16_t breakMode, std::wstring_view units)
{
    if (wrap == QelTextWrap::ByBreakMode || wrap == QelTextWrap::Both) {
        // Never wins when both flags are set. Anywhere breaks after the first unit, so a fragment
        // is then one unit and the spaces behind it.
        if (breakMode & QelBreakMode::Never)
            return kNone;
        if (breakMode & QelBreakMode::Anywhere)
            return 0;
    }
    return wrap < QelTextWrap::AtBreakChars ? kNone : units.find_first_of(L" !),-./:;?\\");
}

class TextMeasurer
{
public:
    TextMeasurer(HDC dc, const CQelTextDocument& document, QelTextWrap wrap)
        : m_document(document), m_formats(document.Formats()), m_wrap(wrap), m_fonts(document, dc)
    {
    }

    CQelTextMeasure Measure() &&
    {
        m_measure.advances.reserve(m_document.Length());
        for (std::size_t paragraph = 0; paragraph < m_document.Paragraphs().Count(); ++paragraph)
            AddParagraph(m_document.Paragraphs().End(paragraph) - 1);
        return std::move(m_measure);
    }

private:
    TextIndex Position() const { return m_measure.advances.size(); }
    const CQelTextFontEntry& FontOf(std::size_t run) const { return m_fonts.GetEntry(m_formats.Slot(run)); }

    double WidthOfLast(std::size_t count) const
    {
        return std::accumulate(m_measure.advances.end() - count, m_measure.advances.end(), 0.0);
    }

    void AddParagraph(TextIndex mark)
    {
        CQelTextMeasuredParagraph& paragraph = m_measure.paragraphs.emplace_back();
        // There is a word to add to from the start, so a paragraph without text still has one,
        // which holds the mark and takes its height from the mark's font.
        paragraph.words.emplace_back();
        while (Position() < mark)
            AddFragment(paragraph, mark);

        const CQelTextFontEntry& font = FontOf(m_formats.Find(mark));
        CQelTextMeasuredWord& last = paragraph.words.back();
        last.height.TakeIn({font.ascent, font.descent});
        last.end = mark + 1;
        ++last.trailingSpaces;
        m_measure.advances.push_back(0);

        for (const CQelTextMeasuredWord& word : paragraph.words) {
            paragraph.height.TakeIn(word.height);
            paragraph.width += word.width + word.kerning + word.overhang;
        }
        m_measure.height += paragraph.height.Total();
        m_measure.widestParagraph = std::max(m_measure.widestParagraph, paragraph.width);
    }

    /// A fragment is the part of a word that lies in one run. The spaces after a break belong to it.
    void AddFragment(CQelTextMeasuredParagraph& paragraph, TextIndex mark)
    {
        const std::size_t run = m_formats.Find(Position());
        const TextIndex limit = std::min(mark, m_formats.End(run));
        std::wstring_view units = m_document.GetText({Position(), limit - Position()});
        const std::size_t breakAfter = FindBreak(m_wrap, m_formats[run].breakMode, units);
        // With two spaces between "ab" and "cd", the break is found at 2 and the next visible unit
        // at 4, so the fragment takes 4 units. If only spaces follow, it takes them all.
        if (breakAfter != kNone)
            units = units.substr(0, units.find_first_not_of(L' ', breakAfter + 1));

        const CQelTextFontEntry& font = FontOf(run);
        m_fonts.AppendAdvances(font, units, true, m_measure.advances);
        CQelTextMeasuredWord& word = paragraph.words.back();
        word.height.TakeIn({font.ascent, font.descent});
        word.width += WidthOfLast(units.size());
        word.end = Position();

        const std::size_t lastVisible = units.find_last_not_of(L' ');
        word.trailingSpaces = lastVisible == kNone ? units.size() : units.size() - lastVisible - 1;
        word.trailingWidth = WidthOfLast(word.trailingSpaces);
        if (lastVisible != kNone)
            word.overhang = m_fonts.Overhang(font, units[lastVisible]);

        // Only a next unit in the same run shares the font, so at the end of a run and before the
        // mark the kerning stays 0.
        if (Position() < limit)
            word.kerning = KerningWithNext(font);
        // No word is opened right before the mark, which joins the last one instead.
        if (breakAfter != kNone && Position() < mark)
            paragraph.words.emplace_back();
    }

    double KerningWithNext(const CQelTextFontEntry& font)
    {
        // The last unit was measured without its successor, so it is measured again with it: 5
        // before and 4.5 in the pair give -0.5. The pair has a list of its own, as adding to the
        // measured advances would move Position.
        m_pair.clear();
        m_fonts.AppendAdvances(font, m_document.GetText({Position() - 1, 2}), true, m_pair);
        return m_pair.front() - m_measure.advances.back();
    }

    const CQelTextDocument& m_document;
    const CQelTextRuns<CQelTextCharFormat>& m_formats;
    QelTextWrap m_wrap;
    CQelTextFontTable m_fonts;
    CQelTextMeasure m_measure;
    std::vector<double> m_pair;
};

} // namespace

CQelTextMeasure MeasureText(HDC dc, const CQelTextDocument& document, QelTextWrap wrap)
{
    return TextMeasurer(dc, document, wrap).Measure();
}

} // namespace qel
