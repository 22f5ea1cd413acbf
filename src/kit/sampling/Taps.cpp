#include "kit/sampling/Taps.h"

#include "framework/Numbers.h"

#include <cmath>

namespace kit {
namespace {

struct Filter
{
    double radius;
    double (*weight)(double distance);
};

double Triangle(double x)
{
    return x < 1 ? 1 - x : 0;
}

/// The Catmull-Rom spline, which passes through the samples and reproduces any ramp.
double Cubic(double x)
{
    if (x < 1)
        return (1.5 * x - 2.5) * x * x + 1;
    return x < 2 ? ((-0.5 * x + 2.5) * x - 4) * x + 2 : 0;
}

int PixelAt(double position, Run pixels)
{
    return qel::Truncate(std::clamp<double>(position, pixels.begin, pixels.end - 1));
}

/// Rounds the running sum rather than each weight, so that the errors cannot add up. Leaves out the zeros at
/// both ends and answers the sources that remain.
Run Quantize(std::span<const double> sums, int firstSource, Weight* weights)
{
    const double scale = (1 << kWeightShift) / sums.back();
    Run kept{firstSource, firstSource};
    int given = 0;
    for (int i = 0; i < std::ssize(sums); ++i) {
        const int weight = qel::Round(sums[i] * scale) - given;
        if (weight == 0)
            continue;
        if (kept.IsEmpty())
            kept.begin = firstSource + i;
        kept.end = firstSource + i + 1;
        weights[kept.Length() - 1] = static_cast<Weight>(weight);
        given += weight;
    }
    return kept;
}

} // namespace

Taps::Taps(const AxisMap& map, SizeMode mode) : m_sources(map.target.Length())
{
    if (mode == SizeMode::Plain)
        PickNearest(map);
    else
        Weigh(map, mode);

    m_reach = m_sources.front();
    for (const Run& sources : m_sources) {
        m_longest = std::max(m_longest, sources.Length());
        m_reach = {std::min(m_reach.begin, sources.begin), std::max(m_reach.end, sources.end)};
    }
}

void Taps::PickNearest(const AxisMap& map)
{
    for (int i = 0; i < Targets(); ++i) {
        const int nearest = PixelAt(map.Centre(map.target.begin + i), map.source);
        m_sources[i] = {nearest, nearest + 1};
    }
}

// When shrinking, the filter is stretched to the size of a target pixel, so that every source pixel counts
// and no detail finer than the target can hold folds back as a pattern. At the edges the part of the filter
// that has no pixels is dropped and the rest scaled up.
void Taps::Weigh(const AxisMap& map, SizeMode mode)
{
    const Filter filter = mode == SizeMode::Bicubic ? Filter{2, Cubic} : Filter{1, Triangle};
    const double stretch = std::max(1.0, std::abs(map.step));
    const double radius = filter.radius * stretch;
    const int most = qel::Truncate(std::min<double>(2 * radius + 2, map.source.Length()));
    m_stride = (most + kTapGroup - 1) / kTapGroup * kTapGroup;
    m_weights.resize(static_cast<std::size_t>(Targets()) * m_stride);

    std::vector<double> sums;
    for (int i = 0; i < Targets(); ++i) {
        const double centre =
            std::clamp<double>(map.Centre(map.target.begin + i), map.source.begin, map.source.end);
        const int first = PixelAt(centre - radius + 0.5, map.source);
        const int last = PixelAt(centre + radius - 0.5, map.source);
        sums.clear();
        double sum = 0;
        for (int source = first; source <= last; ++source)
            sums.push_back(sum += filter.weight(std::abs(source + 0.5 - centre) / stretch));
        m_sources[i] = Quantize(sums, first, &m_weights[static_cast<std::size_t>(i) * m_stride]);
    }
}

} // namespace kit
