#pragma once

// The font and colour tables of a text that is being read.

#include "content/text/document/CharFormat.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qel {

struct RtfFont
{
    std::optional<std::uint16_t> codePage;
    std::optional<std::uint8_t> charset;
    std::uint8_t family = FF_DONTCARE;
    std::uint8_t pitch = DEFAULT_PITCH;
    std::string face;

    /// The code page of text in this font. Other programs name none, and leave it to the charset: ANSI is the
    /// system's own code page, as a font of that charset draws it. The document's serves a font whose charset
    /// is missing or names no code page.
    unsigned TextCodePage(unsigned documentCodePage) const;
};

class RtfFontTable
{
public:
    /// The entry being defined.
    RtfFont& Entry() { return m_entry; }
    void AddToFace(std::string_view bytes);
    /// Numbers the entry being defined; one that has a number already ends, and the next begins.
    void SetNumber(int number);
    void EndEntry();

    /// Whether the table reaches up to a number.
    bool Reaches(int number) const { return !m_fonts.empty() && number <= m_fonts.rbegin()->first; }
    /// An empty font for a number that is not defined.
    const RtfFont& operator[](int number) const;

private:
    std::map<int, RtfFont> m_fonts; ///< the numbers come from outside, so they size no array
    std::optional<int> m_number;
    RtfFont m_entry;
    RtfFont m_undefined;
};

class RtfColorTable
{
public:
    /// `unit` is the colour in which that component alone is 1.
    void SetComponent(COLORREF unit, std::uint8_t value);
    /// An entry without components stands for the automatic colour.
    void EndEntry();
    /// Ends a last entry that lacks its semicolon.
    void End();

    /// None for the automatic colour; black beyond the table.
    std::optional<COLORREF> operator[](std::size_t index) const;

private:
    std::vector<std::optional<COLORREF>> m_colors;
    std::optional<COLORREF> m_entry;
    bool m_hasAutomatic = false;
};

} // namespace qel
