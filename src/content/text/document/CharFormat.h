#pragma once

#include <qel/Text.h>

#include <array>
#include <bit>
#include <string_view>
#include <tuple>

namespace qel {

/// ANSI text, filled up with NULs of which there is at least one.
using FaceName = std::array<char, LF_FACESIZE>;

/// Cuts a name that is too long.
FaceName MakeFaceName(std::string_view name);

struct CQelTextCharFormat
{
    std::uint16_t effects = 0;   ///< QelCharEffect
    std::uint16_t breakMode = 0; ///< QelBreakMode
    double size = 0;
    COLORREF color = 0;
    std::uint16_t codePage = 0;
    std::uint8_t charset = 0;
    std::uint8_t pitchAndFamily = 0;
    FaceName face = {};

    /// The format of a new document.
    static CQelTextCharFormat Default();

    bool Has(std::uint32_t effect) const { return (effects & effect) != 0; }
    /// The colour to draw in, which is the system's where the format asks for that.
    COLORREF ShownColor() const;

    /// Sizes compare by their bits, so that a format whose size is not a number still equals itself.
    auto Fields() const
    {
        return std::tuple(std::bit_cast<std::uint64_t>(size), effects, breakMode, color, codePage, charset,
                          pitchAndFamily, std::string_view(face.data(), face.size()));
    }
    bool operator==(const CQelTextCharFormat& other) const { return Fields() == other.Fields(); }
    bool operator<(const CQelTextCharFormat& other) const { return Fields() < other.Fields(); }
};

inline constexpr std::uint16_t kBreakModeBits = QelBreakMode::Anywhere | QelBreakMode::Never;

/// The QelCharMask bits of the fields in which two formats differ.
std::uint32_t DifferingFields(const CQelTextCharFormat& a, const CQelTextCharFormat& b);

/// Fills the fields that the record's mask names and zeroes the others.
void CharFormatToRecord(const CQelTextCharFormat& format, QELCHARFORMAT& record);

/// Takes over the fields that the record's mask names; true when that changed the format.
bool CharFormatFromRecord(const QELCHARFORMAT& record, CQelTextCharFormat& format);

} // namespace qel
