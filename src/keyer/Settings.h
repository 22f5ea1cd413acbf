#pragma once

#include "keyer/Color.h"

#include <qel/Keying.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keyer {

/// Levels are thousandths.
constexpr int kFull = 1000;
/// How far `solid` stays below `clear`, so that an edge is never a bare threshold.
constexpr int kLeastRamp = 50;
constexpr std::size_t kMostProtectedColors = 32;

/// The whole state of an engine. docs/keying.md describes each value.
struct Settings
{
    std::optional<Color> backdrop;
    int clear = 700;
    int solid = 100;
    int haze = 120;
    int noise = 12;
    int spread = 60;

    int spill = kFull;
    int spillWidth = 0;
    std::vector<Color> protectedColors;

    int mode = QelKeyByNeighbourhood;
    int reach = 16;
    int strands = 1;

    int density = 0;
    int inBlack = 0;
    int inWhite = kFull;
    int outBlack = 0;
    int outWhite = kFull;

    int left = 0;
    int top = 0;
    int right = kFull;
    int bottom = kFull;

    bool operator==(const Settings&) const = default;

    /// Sets a value, clamped to its range.
    void Set(int Settings::*field, int value);
    /// Whether each value is in its range and agrees with the others.
    bool IsValid(int leastChroma) const;
};

/// "backdrop=40,170,60;clear=750": the values that differ from the defaults.
std::string FormatSettings(const Settings& settings);
/// Nothing for a malformed text. The values are not checked.
std::optional<Settings> ParseSettings(std::string_view text);

} // namespace keyer
