#pragma once

// A document measured in text units. The search for a scale works on this alone and never touches a device.

#include "content/text/document/TextDocument.h"

namespace qel {

/// How far something reaches above and below its baseline.
struct TextHeight
{
    double ascent = 0;
    double descent = 0;

    double Total() const { return ascent + descent; }
    void TakeIn(const TextHeight& other)
    {
        ascent = std::max(ascent, other.ascent);
        descent = std::max(descent, other.descent);
    }
};

/// The text from one place where a line may break to the next.
struct CQelTextMeasuredWord
{
    TextHeight height;
    double width = 0;
    TextIndex end = 0;
    double overhang = 0;          ///< how far the last visible glyph reaches past its advance
    double kerning = 0;           ///< what the last advance gains when the next word follows on the same line
    TextIndex trailingSpaces = 0; ///< a paragraph mark counts as one
    double trailingWidth = 0;
};

struct CQelTextMeasuredParagraph
{
    TextHeight height;
    double width = 0;
    std::vector<CQelTextMeasuredWord> words; ///< never empty: the last holds the mark

    double VisibleWidth() const { return width - words.back().trailingWidth; }
};

struct CQelTextMeasure
{
    double height = 0; ///< with each paragraph on one line
    double widestParagraph = 0;
    std::vector<CQelTextMeasuredParagraph> paragraphs;
    std::vector<double> advances; ///< of each unit; 0 for a mark
};

CQelTextMeasure MeasureText(HDC dc, const CQelTextDocument& document, QelTextWrap wrap);

} // namespace qel
