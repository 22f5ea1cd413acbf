#pragma once

#include "kit/sampling/Taps.h"

namespace kit {

/// Makes the rows of a part of a scaled bitmap, in any order, with no more memory than a few rows take.
/// Its constructor throws `std::bad_alloc`.
class Scaler
{
public:
    /// `targetBits` is a depth that `ConvertRow` writes or, for `Plain` or a grey source, the source's own.
    Scaler(const Bitmap& source, const AxisMap& across, const AxisMap& down, SizeMode mode, int targetBits);

    /// Writes the row `y`, counted from the first that is wanted.
    void ScaleRow(int y, BYTE* target);

private:
    void PickPixels(int y, BYTE* target) const;
    void FilterSamplesDown(int y);
    void FilterColorsDown(int y);

    const Bitmap& m_source;
    const bool m_filters;
    const Taps m_across;
    const Taps m_down;
    const int m_workingBits;
    const int m_targetBits;
    const bool m_copiesAcross;

    std::vector<BYTE> m_filtered; ///< The source columns in reach, after the pass down.
    std::vector<BYTE> m_scaled;   ///< The finished row, while it still has to change its depth.
    // For a source without samples: its pixels in reach, as stored and as colours, and the sums of those.
    std::vector<BYTE> m_stored;
    std::vector<BYTE> m_colors;
    std::vector<int> m_sums;
};

} // namespace kit
