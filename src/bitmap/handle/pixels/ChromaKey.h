#pragma once

#include <qel/BitmapRecords.h>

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
        return m_values[Excess(screen, before) * kLevels + Excess(screen, after)];
    }

private:
    static constexpr int kLevels = 256;

    /// Without a branch, which the grain of a photograph would defeat.
    static int Excess(int level, int other) { return (level - other) & -static_cast<int>(level > other); }

    std::vector<BYTE> m_values;
};

} // namespace qel
