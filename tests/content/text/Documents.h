/*
 * Builds the formats, paragraph records and documents that the text tests share, and spreads runs
 * over positions so that contents can be compared without regard to slot numbers.
 */
#pragma once

#include "content/text/document/TextDocument.h"

#include <gtest/gtest.h>

namespace test {

inline constexpr QELCHARFORMAT kBold{.mask = QelCharMask::Bold, .effects = QelCharEffect::Bold};
inline constexpr QELCHARFORMAT kItalic{.mask = QelCharMask::Italic, .effects = QelCharEffect::Italic};

// The record changes just the fields named in its mask, so an empty record gives the plain
// default.
inline qel::CQelTextCharFormat DefaultWith(const QELCHARFORMAT& record = {})
{
    auto format = qel::CQelTextCharFormat::Default();
    qel::CharFormatFromRecord(record, format);
    return format;
}

inline qel::CQelTextDocument DocumentOf(std::wstring_view text)
{
    qel::CQelTextDocument document;
    document.InsertText(0, DefaultWith(), text);
    return document;
}

inline QELPARAFORMAT Aligned(QelTextAlignment alignment)
{
    return {.mask = QelParaMask::Alignment, .alignment = alignment};
}

/// The value at each position of a text.
template <class Value>
std::vector<Value> Spread(const qel::CQelTextRuns<Value>& runs)
{
    std::vector<Value> values;
    // Growing the vector fills only the new places, so earlier runs keep their values. This relies
    // on run ends that ascend.
    for (std::size_t run = 0; run < runs.Count(); ++run)
        values.resize(runs.End(run), runs[run]);
    return values;
}

} // namespace test
