/*
 * Turns settings into text and back, and keeps their values in range. One table ties each number's
 * name to its member and limits, and parsing, formatting, clamping and checking all go through it.
 * Text is read by cutting views off its front, entry by entry, onto a default `Settings`. Since
 * parsing checks syntax only, `IsValid` has to be asked before parsed values are relied on.
 */
#include "keyer/Settings.h"

#include <charconv>

namespace keyer {
namespace {

struct Field
{
    std::string_view name;
    int Settings::*value;
    int least;
    int most;
};

// `Set` uses the row it finds without testing for the end, so an int member needs a row here
// before it can be set.
constexpr Field kFields[] = {
    {"clear", &Settings::clear, 100, 1500},
    {"solid", &Settings::solid, 0, 1450},
    {"haze", &Settings::haze, 0, kFull},
    {"noise", &Settings::noise, 0, 200},
    {"spread", &Settings::spread, 20, 80},
    {"spill", &Settings::spill, 0, kFull},
    {"spillWidth", &Settings::spillWidth, 0, kFull},
    {"mode", &Settings::mode, QelKeyByColor, QelKeyByNeighbourhood},
    {"reach", &Settings::reach, 1, 64},
    {"strands", &Settings::strands, 0, 1},
    {"density", &Settings::density, -kFull, kFull},
    {"inBlack", &Settings::inBlack, 0, kFull},
    {"inWhite", &Settings::inWhite, 0, kFull},
    {"outBlack", &Settings::outBlack, 0, kFull},
    {"outWhite", &Settings::outWhite, 0, kFull},
    {"left", &Settings::left, 0, kFull},
    {"top", &Settings::top, 0, kFull},
    {"right", &Settings::right, 0, kFull},
    {"bottom", &Settings::bottom, 0, kFull},
};

constexpr std::string_view kBackdropName = "backdrop";
constexpr std::string_view kProtectName = "protect";

/// Takes the text up to the next separator, and the separator, off the front.
std::string_view Take(std::string_view& text, char separator)
{
    const std::string_view head = text.substr(0, text.find(separator));
    // The last piece has no separator after it: for "60" the head's 2 plus 1 would exceed the 2
    // characters left, so the minimum empties the text.
    text.remove_prefix(std::min(head.size() + 1, text.size()));
    return head;
}

bool ParseNumber(std::string_view text, int& number)
{
    const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
    // Trailing characters fail, as in "12x", and so do an empty text and a number too large for an
    // int.
    return error == std::errc() && end == text.end();
}

bool ParseColor(std::string_view text, Color& color)
{
    // `&&` fixes the order, which matters as each `Take` shortens the text. A fourth channel stays
    // in the last piece and fails there.
    return ParseNumber(Take(text, ','), color.red) && ParseNumber(Take(text, ','), color.green) &&
           ParseNumber(text, color.blue);
}

bool ParseEntry(std::string_view entry, Settings& settings)
{
    const std::string_view name = Take(entry, '=');
    // A repeated backdrop replaces the earlier one, whereas each protected colour is added to the
    // list.
    if (name == kBackdropName)
        return ParseColor(entry, settings.backdrop.emplace());
    if (name == kProtectName)
        return ParseColor(entry, settings.protectedColors.emplace_back());
    const auto field = std::ranges::find(kFields, name, &Field::name);
    return field != std::end(kFields) && ParseNumber(entry, settings.*field->value);
}

std::string FormatColor(Color color)
{
    return std::to_string(color.red) + ',' + std::to_string(color.green) + ',' + std::to_string(color.blue);
}

bool IsColor(Color color)
{
    return color.Weakest() >= 0 && color.Weakest() + color.Chroma() <= 255;
}

} // namespace

void Settings::Set(int Settings::*field, int value)
{
    const Field& range = *std::ranges::find(kFields, field, &Field::value);
    // Only the value's own range is kept here; `solid` may still end up above `clear`.
    this->*field = std::clamp(value, range.least, range.most);
}

bool Settings::IsValid(int leastChroma) const
{
    const auto inRange = [this](const Field& field) {
        return this->*field.value >= field.least && this->*field.value <= field.most;
    };
    // `Screen` divides by the difference of the two shares, so the ramp must stay open: levels 150
    // and 100 give 154 - 102 = 52.
    return std::ranges::all_of(kFields, inRange) && solid + kLeastRamp <= clear && inBlack < inWhite &&
           left < right && top < bottom &&
           (!backdrop || (IsColor(*backdrop) && backdrop->Chroma() >= leastChroma)) &&
           protectedColors.size() <= kMostProtectedColors && std::ranges::all_of(protectedColors, IsColor);
}

std::string FormatSettings(const Settings& settings)
{
    std::string text;
    const auto append = [&text](std::string_view name, const std::string& value) {
        text.append(text.empty() ? "" : ";").append(name).append("=").append(value);
    };
    if (settings.backdrop)
        append(kBackdropName, FormatColor(*settings.backdrop));
    // Left-out values are read back as the defaults, so changing a default changes what existing
    // texts mean.
    const Settings defaults;
    for (const Field& field : kFields) {
        if (settings.*field.value != defaults.*field.value)
            append(field.name, std::to_string(settings.*field.value));
    }
    for (const Color color : settings.protectedColors)
        append(kProtectName, FormatColor(color));
    return text;
}

std::optional<Settings> ParseSettings(std::string_view text)
{
    Settings settings;
    while (!text.empty()) {
        // One bad entry discards everything. An empty entry between two semicolons is bad, but a
        // single semicolon at the end is accepted.
        if (!ParseEntry(Take(text, ';'), settings))
            return std::nullopt;
    }
    return settings;
}

} // namespace keyer
