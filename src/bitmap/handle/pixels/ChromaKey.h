#pragma once

#include <qel/BitmapRecords.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace qel {

enum class Screen
{
    Green,
    Blue,
};

/// Nothing for a key hue that is neither green nor blue.
std::optional<Screen> ScreenOf(const CQelChromaKeyParameters& parameters);

/// The mask values of a chroma key. Both the hue and the chroma of a pixel follow from how far the screen's
/// channel exceeds the two others, so one table of those two differences holds every answer.
class ChromaKeyTable
{
public:
    ChromaKeyTable(const CQelChromaKeyParameters& parameters, Screen screen);

    /// The screen's channel, then the ones before and after it in the circle of red, green and blue.
    BYTE At(BYTE screen, BYTE before, BYTE after) const
    {
        return m_values[std::max(screen - before, 0) * kLevels + std::max(screen - after, 0)];
    }

private:
    static constexpr int kLevels = 256;

    std::vector<BYTE> m_values;
};

} // namespace qel
