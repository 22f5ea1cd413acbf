#pragma once

// The two passes of a filtered change of size. The templates are the plain forms; the functions for bytes
// give the same results with vector code.

#include "kit/Forms.h"
#include "kit/pixels/PixelAccess.h"
#include "kit/sampling/Taps.h"

#include <limits>

namespace kit {

/// Turns a weighted sum back into a sample.
template <class Sample>
Sample RoundSum(int sum)
{
    const int rounded = (sum + (1 << (kWeightShift - 1))) >> kWeightShift;
    return static_cast<Sample>(std::clamp<int>(rounded, 0, std::numeric_limits<Sample>::max()));
}

/// Writes `samples` weighted sums of the rows that start at `top` and lie `pitch` bytes apart.
template <class Sample>
void FilterDownPlain(const BYTE* top, std::ptrdiff_t pitch, std::span<const Weight> weights, BYTE* target,
                     int samples)
{
    for (int x = 0; x < samples; ++x) {
        int sum = 0;
        for (int tap = 0; tap < std::ssize(weights); ++tap)
            sum += weights[tap] * Load<Sample>(top + tap * pitch + x * sizeof(Sample));
        Store(target + x * sizeof(Sample), RoundSum<Sample>(sum));
    }
}

/// Writes all target pixels of `taps` from a row that starts at the first pixel they reach.
template <int kBits>
void FilterAcrossPlain(const BYTE* row, const Taps& taps, BYTE* target)
{
    using Sample = SampleOf<kBits>;
    for (int x = 0; x < taps.Targets(); ++x) {
        const Run sources = taps.Sources(x);
        FilterDownPlain<Sample>(row + (sources.begin - taps.Reach().begin) * (kBits / 8), kBits / 8,
                                std::span(taps.Weights(x), sources.Length()), target + x * (kBits / 8),
                                kChannelsOf<kBits>);
    }
}

using FilterDownForm = void(const BYTE* top, std::ptrdiff_t pitch, std::span<const Weight> weights,
                            BYTE* target, int samples);
using FilterAcrossForm = void(const BYTE* row, int bitsPerPixel, const Taps& taps, BYTE* target);

/// `FilterDownPlain` for bytes. The weights must be followed by a zero when their number is odd, as those of
/// `Taps` are.
void FilterDown(const BYTE* top, std::ptrdiff_t pitch, std::span<const Weight> weights, BYTE* target,
                int samples);

/// `FilterAcrossPlain` for grey and for 24 bits and more. It reads, but gives no weight to, up to
/// `taps.Longest() + kTapGroup` pixels beyond those that the taps reach.
void FilterAcross(const BYTE* row, int bitsPerPixel, const Taps& taps, BYTE* target);

extern const Forms<FilterDownForm, 2> kFilterDownForms;
extern const Forms<FilterAcrossForm, 2> kFilterAcrossForms;

} // namespace kit
