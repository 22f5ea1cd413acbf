/*
 * Builds the font and colour tables one entry at a time and answers lookups, also for numbers that
 * were never defined.
 */
#include "content/text/rtf/RtfTables.h"

#include "content/text/document/CodePages.h"

#include <utility>

namespace qel {

unsigned RtfFont::TextCodePage(unsigned documentCodePage) const
{
    if (codePage)
        return *codePage;
    if (charset == ANSI_CHARSET)
        return CP_ACP;
    // The default and symbol charsets name no code page of their own.
    const bool namesScript = charset > SYMBOL_CHARSET;
    // A missing charset compares as less than any value, so it is dereferenced only when present.
    const unsigned implied = namesScript ? CodePageFromCharset(*charset) : CP_ACP;
    return IsValidCodePage(implied) ? implied : documentCodePage;
}

void RtfFontTable::AddToFace(std::string_view bytes)
{
    if (m_entry.face.size() < LF_FACESIZE)
        m_entry.face += bytes;
}

void RtfFontTable::SetNumber(int number)
{
    if (m_number)
        EndEntry();
    m_number = number;
}

void RtfFontTable::EndEntry()
{
    // An entry without a number, or with a negative one, is dropped; a repeated number replaces
    // the earlier font.
    if (m_number && *m_number >= 0)
        m_fonts[*m_number] = m_entry;
    m_number.reset();
    m_entry = {};
}

const RtfFont& RtfFontTable::operator[](int number) const
{
    const auto found = m_fonts.find(number);
    return found == m_fonts.end() ? m_undefined : found->second;
}

void RtfColorTable::SetComponent(COLORREF unit, std::uint8_t value)
{
    // Clears the component, then sets it. For green the unit is 0x100, so the mask is 0xFF00 and
    // 0x80 lands as 0x8000.
    m_entry = (m_entry.value_or(0) & ~(unit * UINT8_MAX)) | unit * value;
}

void RtfColorTable::EndEntry()
{
    m_hasAutomatic |= !m_entry;
    m_colors.push_back(std::exchange(m_entry, std::nullopt));
}

void RtfColorTable::End()
{
    if (m_entry)
        EndEntry();
}

std::optional<COLORREF> RtfColorTable::operator[](std::size_t index) const
{
    // When no entry was empty, index 0 still means automatic, although a colour stands there.
    if (index == 0 && !m_hasAutomatic)
        return std::nullopt;
    return index < m_colors.size() ? m_colors[index] : RGB(0, 0, 0);
}

} // namespace qel
