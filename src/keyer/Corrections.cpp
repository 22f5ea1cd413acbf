#include "keyer/Corrections.h"

#include "keyer/Screen.h"

namespace keyer {
namespace {

/// The level by which one step moves a value.
constexpr int kStep = 100;
/// Covers the rounding between shares and levels.
constexpr int kRounding = 2;

/// The least and the greatest of a measure of some colours.
template <class Measure>
auto Range(std::span<const Color> colors, Measure measure)
{
    const auto [least, most] = std::ranges::minmax(colors, {}, measure);
    return std::pair(measure(least), measure(most));
}

/// Of their shares of the backdrop, as levels.
auto ShareRange(const Settings& settings, std::span<const Color> colors)
{
    const Screen screen(settings);
    return Range(colors, [&](Color color) { return ToLevel(screen.Share(color)); });
}

} // namespace

bool CleanBackdrop(Settings& settings, std::span<const Color> colors)
{
    const Screen screen(settings);
    const int palest = Range(colors, [&](Color color) { return screen.Grey(color); }).second;
    settings.Set(&Settings::haze, std::max(settings.haze, ChannelToLevel(palest) + kRounding));
    settings.clear = std::min(settings.clear, ShareRange(settings, colors).first - kRounding);
    return settings.solid + kLeastRamp <= settings.clear;
}

bool CleanForeground(Settings& settings, std::span<const Color> colors)
{
    settings.solid = std::max(settings.solid, ShareRange(settings, colors).second + kRounding);
    return settings.solid + kLeastRamp <= settings.clear;
}

bool RestoreDetail(Settings& settings, std::span<const Color> colors)
{
    settings.clear = std::max(settings.clear, ShareRange(settings, colors).second + kLeastRamp);
    return true;
}

bool RestoreTranslucency(Settings& settings, std::span<const Color> colors)
{
    const int least = ShareRange(settings, colors).first;
    settings.Set(&Settings::solid, std::min(settings.solid, least - kLeastRamp));
    return settings.solid < least;
}

bool RemoveSpill(Settings& settings, std::span<const Color> colors)
{
    const Screen screen(settings);
    const auto leastSpill = [&](int width) {
        return Range(colors, [&](Color color) { return screen.Spill(color, width); }).first;
    };
    // A cast on skin lies outside the wedge, which is widened until each colour loses a visible share.
    settings.spill = kFull;
    while (settings.spillWidth < kFull && leastSpill(settings.spillWidth) < ToShare(kStep))
        settings.Set(&Settings::spillWidth, settings.spillWidth + kStep);
    return leastSpill(settings.spillWidth) > 0;
}

// The steps form one scale: first the strength rises to full, then the wedge widens.
bool StepSpill(Settings& settings, Color color, bool more)
{
    const bool widening = more ? settings.spill == kFull : settings.spillWidth > 0;
    const auto field = widening ? &Settings::spillWidth : &Settings::spill;
    const int before = settings.*field;
    settings.Set(field, before + (more ? kStep : -kStep));
    return settings.*field != before && Screen(settings).Spill(color, kFull) > 0;
}

bool StepOpacity(Settings& settings, Color color, bool more)
{
    const int alpha = Screen(settings).Alpha(color);
    const int before = settings.density;
    settings.Set(&Settings::density, before + (more ? kStep : -kStep));
    return settings.density != before && alpha > 0 && alpha < kOpaque;
}

} // namespace keyer
