#pragma once

#include "foundation/Archive.h"

#include <optional>

namespace qel {

/// Of groups and of labels: far more than a real text needs, and a bound on the work that a hostile one
/// causes.
inline constexpr std::size_t kDeepestRtfNesting = 1000;

enum class RtfError
{
    UnopenedGroup = 1,
    NestedTooDeeply = 2,
    UnclosedGroup = 3,
    BadHexDigit = 4,
    UnicodeInHex = 6,
    EndInControlWord = 7,
};

/// Malformed RTF. To the host it is the framework's user exception.
class RtfException : public FrameworkUserException
{
public:
    explicit RtfException(RtfError error) : m_error(error) {}
    RtfError Error() const { return m_error; }

private:
    RtfError m_error;
};

struct RtfControlWord
{
    std::string keyword; ///< letters, or the one character of a control symbol
    std::optional<std::int64_t> parameter;
};

/// Cuts the rest of an archive into bytes and control words.
class RtfScanner
{
public:
    static constexpr int kEnd = -1;

    explicit RtfScanner(CQelArchive& archive) : m_archive(archive) {}

    /// The next byte, or kEnd.
    int Take();
    /// What follows a backslash. Keywords and numbers of any length are consumed, and cut.
    RtfControlWord TakeControlWord();

private:
    int Peek();
    bool TakeIf(char byte);
    std::optional<std::int64_t> TakeParameter();

    CQelArchive& m_archive;
    std::uint8_t m_buffer[4096];
    std::uint32_t m_next = 0;
    std::uint32_t m_filled = 0;
};

} // namespace qel
