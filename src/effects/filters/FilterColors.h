#pragma once

// The arithmetic that the filters share. Every truncation and its precision shows in the pixels.

#include "bitmap/handle/pixels/ToneTable.h"

#include <windows.h>

namespace qel {

/// What the user adds to a filter's own look.
struct ToneSettings
{
    /// 0 stands for 1.
    float gamma = 1;
    /// From -1 to 1; anything else counts as 0.
    float contrast = 0;

    bool operator==(const ToneSettings&) const = default;
    CQelToneTable MakeTable() const;
};

/// A colour for each grey value.
using GreyPalette = std::array<RGBTRIPLE, CQelToneTable::kLevels>;

/// Gives each 24-bit pixel the colour of its grey value, which is at most 254.
void RecolorByGrey(std::span<BYTE> pixels, const GreyPalette& palette);

constexpr float UnitOf(int level)
{
    return static_cast<float>(level) * (1.0f / 255);
}

/// The hue is in degrees. Written without branches, so that a loop over it becomes vector code.
[[gnu::always_inline]] inline RGBTRIPLE ColorFromHsv(int hue, float saturation, float value)
{
    const int sector = hue / 60;
    const float within = static_cast<float>(hue) * (1.0f / 60) - static_cast<float>(sector);
    const auto level = [value](float share) { return static_cast<int>(value * share * 255); };
    const int high = level(1);
    const int low = level(1 - saturation);
    const int falling = level(1 - saturation * within);
    const int rising = level(1 - saturation * (1 - within));

    // Masks rather than choices: a branch left in would keep a loop over this from becoming vector code.
    const int kept = ((saturation != 0) & ((sector < 0) | (sector > 5))) - 1;
    const auto channel = [&](int phase) {
        const int isFalling = -(phase == 1);
        const int isLow = -((phase == 2) | (phase == 3));
        const int isRising = -(phase == 4);
        const int isHigh = ~(isFalling | isLow | isRising);
        return static_cast<BYTE>(
            ((high & isHigh) | (falling & isFalling) | (low & isLow) | (rising & isRising)) & kept);
    };
    // Green runs two sectors behind red, and blue four.
    return {channel(sector + 2 - 6 * (sector >= 4)), channel(sector + 4 - 6 * (sector >= 2)),
            channel(sector)};
}

} // namespace qel
