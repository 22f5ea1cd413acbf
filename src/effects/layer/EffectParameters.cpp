/*
 * Reads and writes the text form of an effect's settings. `Parse` splits it into a map of strings,
 * and a value becomes a number only when a `Get` asks for it, by way of `NumberText` and
 * `ReadNumber`. Text that yields no fitting number gives the caller's default and raises nothing.
 */
#include "effects/layer/EffectParameters.h"

#include "framework/Strings.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

namespace qel {

namespace {

constexpr int kSignificantDigits = 6;

// Stops at the first character that does not belong to the number, so "12abc" gives 12, and "1.5"
// read as a long gives 1. A value out of range gives none.
template <class Number>
std::optional<Number> ReadNumber(std::string_view text)
{
    Number number;
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc())
        return std::nullopt;
    return number;
}

} // namespace

CQelEffectParameters CQelEffectParameters::Parse(std::string_view text)
{
    CQelEffectParameters parameters;
    while (!text.empty()) {
        // The key needs a statement of its own: both calls consume `text`, and in a single
        // assignment the right side, the value, would be evaluated first.
        const std::string key(TakeField(text, '='));
        parameters.m_values[key] = TakeField(text, ',');
    }
    return parameters;
}

std::string CQelEffectParameters::Format() const
{
    std::string text;
    for (const auto& [key, value] : m_values)
        text += (text.empty() ? "" : ",") + key + '=' + value;
    return text;
}

void CQelEffectParameters::Set(const std::string& key, float value)
{
    // No float needs more than these 12 characters at six digits, so the result's error code is
    // not looked at. 0.1f is written as "0.1".
    char text[sizeof("-1.23456e+38")];
    const auto written =
        std::to_chars(text, std::end(text), double{value}, std::chars_format::general, kSignificantDigits);
    m_values[key].assign(text, written.ptr);
}

std::string_view CQelEffectParameters::NumberText(const std::string& key) const
{
    const auto found = m_values.find(key);
    std::string_view text = found != m_values.end() ? std::string_view(found->second) : "";
    // For blank text the search gives `npos`, and the minimum turns that into dropping everything.
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    // `from_chars` takes no plus sign. In "+-5" it is left standing, so that the text fails and is
    // not read as -5.
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    return text;
}

long CQelEffectParameters::Get(const std::string& key, long otherwise) const
{
    return ReadNumber<long>(NumberText(key)).value_or(otherwise);
}

// Reads a wider signed type because `from_chars` refuses a minus sign for unsigned ones: "-1"
// gives 4294967295, and "4294967296" gives `otherwise`.
unsigned long CQelEffectParameters::Get(const std::string& key, unsigned long otherwise) const
{
    // A negative number wraps.
    constexpr long long kLargest = ULONG_MAX;
    const auto number = ReadNumber<long long>(NumberText(key));
    return number && *number >= -kLargest && *number <= kLargest ? static_cast<unsigned long>(*number)
                                                                 : otherwise;
}

float CQelEffectParameters::Get(const std::string& key, float otherwise) const
{
    const auto number = ReadNumber<float>(NumberText(key));
    // `from_chars` also accepts "inf" and "nan".
    return number && std::isfinite(*number) ? *number : otherwise;
}

} // namespace qel
