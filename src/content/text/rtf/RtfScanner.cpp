/*
 * Splits buffered archive bytes into single bytes and control words. Peek refills the buffer, and
 * everything else consumes through Take, so one byte of lookahead is enough. The buffer reads
 * ahead, so the archive may stand past the last byte handed out.
 */
#include "content/text/rtf/RtfScanner.h"

#include "framework/Strings.h"

#include <algorithm>

namespace qel {

namespace {

constexpr std::size_t kLongestKeyword = 31;
constexpr std::int64_t kLargestParameter = UINT32_MAX;

bool IsLetter(int byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

} // namespace

int RtfScanner::Peek()
{
    // At the end a read yields nothing, both counters are 0, and later calls keep answering kEnd.
    if (m_next == m_filled) {
        m_filled = m_archive.Read(m_buffer, sizeof(m_buffer));
        m_next = 0;
    }
    return m_next < m_filled ? m_buffer[m_next] : kEnd;
}

int RtfScanner::Take()
{
    return Peek() == kEnd ? kEnd : m_buffer[m_next++];
}

bool RtfScanner::TakeIf(char byte)
{
    return Peek() == byte && Take() == byte;
}

RtfControlWord RtfScanner::TakeControlWord()
{
    const int first = Take();
    if (first == kEnd)
        throw RtfException(RtfError::EndInControlWord);
    RtfControlWord word{std::string(1, static_cast<char>(first))};
    if (!IsLetter(first))
        return word;

    while (IsLetter(Peek())) {
        const auto letter = static_cast<char>(Take());
        // Letters past the limit are still consumed, so they do not turn up as text.
        if (word.keyword.size() < kLongestKeyword)
            word.keyword += letter;
    }
    word.parameter = TakeParameter();
    // One space belongs to the word; a second one stays as text.
    TakeIf(' ');
    return word;
}

std::optional<std::int64_t> RtfScanner::TakeParameter()
{
    const bool negative = TakeIf('-');
    if (negative && Peek() == kEnd)
        throw RtfException(RtfError::EndInControlWord);
    if (!IsDigit(Peek()))
        return std::nullopt;

    std::int64_t value = 0;
    // Capping after each digit keeps the product within 64 bits: 99999999999 ends as 4294967295.
    while (IsDigit(Peek()))
        value = std::min(value * 10 + (Take() - '0'), kLargestParameter);
    return negative ? -value : value;
}

} // namespace qel
