#include "keyer/Backdrop.h"

#include "framework/Numbers.h"

#include <cmath>
#include <numbers>

namespace keyer {
namespace {

/// A photograph is sampled on a grid of at most this many points each way.
constexpr int kGrid = 192;

constexpr int kDegrees = 360;
/// The hues of one backdrop lie within this many degrees of their middle.
constexpr int kHueWindow = 12;
/// A backdrop covers at least this many per cent of the area.
constexpr int kLeastCoverage = 3;

/// A subject seldom reaches the top and the sides, and a backdrop is seldom other than green or blue.
constexpr int kBorderPart = 8;
constexpr int kBorderWeight = 6;
constexpr int kScreenWeight = 4;

/// The median distance from the median, in standard deviations of a normal distribution.
constexpr double kMedianDeviation = 0.6745;
/// Samples farther than this many deviations from the rest are not backdrop.
constexpr int kOutlier = 4;
/// The dimmest few per cent are shadows and the faint ends of edges.
constexpr int kDimPercentile = 4;
/// Room for what no sample showed, as levels.
constexpr int kSpareShare = 50;
constexpr int kSpareHaze = 16;
constexpr int kLeastNoise = 4;
constexpr int kLeastClear = 350;

QelScreenKind KindOf(int hue)
{
    if (hue >= 75 && hue < 180)
        return QelScreenGreen;
    return hue >= 180 && hue < 270 ? QelScreenBlue : QelScreenAny;
}

struct Sample
{
    Color color;
    int hue;
    int weight;
};

int HueDistance(int a, int b)
{
    return std::min(std::abs(a - b), kDegrees - std::abs(a - b));
}

/// The grid's points that are colourful enough. `points` receives how many were looked at.
std::vector<Sample> TakeSamples(const Image& image, const Settings& area, int leastChroma, int& points)
{
    const int columns = std::min(image.width, kGrid);
    const int rows = std::min(image.height, kGrid);
    const auto place = [](int index, int count, int from, int to, int size) {
        return qel::Truncate(std::lerp(from, to, (index + 0.5) / count) * size / kFull);
    };
    std::vector<Sample> samples;
    for (int row = 0; row < rows; ++row) {
        const Pixel* const pixels = image.Row(place(row, rows, area.top, area.bottom, image.height));
        for (int column = 0; column < columns; ++column) {
            const Color color = ColorOf(pixels[place(column, columns, area.left, area.right, image.width)]);
            if (color.Chroma() < leastChroma)
                continue;
            const int hue = (qel::Round(HueOf(color) * 180 / std::numbers::pi) + kDegrees) % kDegrees;
            const bool border =
                row * kBorderPart < rows || std::min(column, columns - 1 - column) * kBorderPart < columns;
            samples.push_back({color, hue, border ? kBorderWeight : 1});
        }
    }
    points = rows * columns;
    return samples;
}

/// The middle of the window of hues that holds the most weight.
int CommonestHue(std::span<const Sample> samples, QelScreenKind kind)
{
    std::array<int, kDegrees> weights = {};
    for (const Sample& sample : samples)
        weights[sample.hue] += sample.weight * (KindOf(sample.hue) == QelScreenAny ? 1 : kScreenWeight);

    int best = 0;
    int bestWeight = -1;
    for (int hue = 0; hue < kDegrees; ++hue) {
        int weight = 0;
        for (int offset = -kHueWindow; offset <= kHueWindow; ++offset)
            weight += weights[(hue + offset + kDegrees) % kDegrees] * (kHueWindow + 1 - std::abs(offset));
        if (weight > bestWeight && (kind == QelScreenAny || KindOf(hue) == kind)) {
            best = hue;
            bestWeight = weight;
        }
    }
    return best;
}

template <class Measure>
int Percentile(std::span<const Color> colors, int percent, Measure measure)
{
    std::vector<int> values(colors.size());
    std::ranges::transform(colors, values.begin(), measure);
    const auto wanted = values.begin() + qel::Truncate((values.size() - 1) * (percent / 100.0));
    std::ranges::nth_element(values, wanted);
    return *wanted;
}

/// Where a measure of the colours lies and how widely it scatters, heedless of outliers.
struct Scatter
{
    template <class Measure>
    Scatter(std::span<const Color> colors, Measure measure) : median(Percentile(colors, 50, measure))
    {
        const auto distance = [&](Color color) { return std::abs(measure(color) - median); };
        deviation = std::max(Percentile(colors, 50, distance), 1) / kMedianDeviation;
    }

    int median;
    double deviation;
};

bool TakeMean(std::span<const Color> samples, int leastChroma, Settings& settings)
{
    settings.backdrop = Mean(samples);
    return settings.backdrop->Chroma() >= leastChroma;
}

/// Veils, edges and clothes of the backdrop's hue are paler or darker than the backdrop itself.
void DropOutliers(std::vector<Color>& samples, const Screen& screen)
{
    const auto greyOf = [&](Color color) { return screen.Grey(color); };
    const Scatter grey(samples, greyOf);
    const int share = Percentile(samples, 50, [&](Color color) { return screen.Share(color); });
    std::erase_if(samples, [&](Color color) {
        return std::abs(greyOf(color) - grey.median) > kOutlier * grey.deviation ||
               screen.Share(color) < share / 2;
    });
}

} // namespace

Color Mean(std::span<const Color> colors)
{
    const auto mean = [&](int Color::*channel) {
        double sum = 0;
        for (const Color& color : colors)
            sum += color.*channel;
        return qel::Round(sum / std::max<std::size_t>(colors.size(), 1));
    };
    return {mean(&Color::red), mean(&Color::green), mean(&Color::blue)};
}

bool FindBackdrop(const Image& image, QelScreenKind kind, int leastChroma, Settings& settings)
{
    int points = 0;
    const std::vector<Sample> samples = TakeSamples(image, settings, leastChroma, points);
    const int hue = CommonestHue(samples, kind);

    std::vector<Color> backdrop;
    int found = 0;
    for (const Sample& sample : samples) {
        if (HueDistance(sample.hue, hue) <= kHueWindow) {
            backdrop.insert(backdrop.end(), sample.weight, sample.color);
            ++found;
        }
    }
    return found * 100 >= points * kLeastCoverage &&
           DescribeBackdrop(std::move(backdrop), leastChroma, settings);
}

bool DescribeBackdrop(std::vector<Color> samples, int leastChroma, Settings& settings)
{
    // The outliers bend the first mean, by which they are found; the second round is free of that.
    for (int round = 0; round < 2; ++round) {
        if (!TakeMean(samples, leastChroma, settings))
            return false;
        DropOutliers(samples, Screen(settings));
    }
    if (!TakeMean(samples, leastChroma, settings))
        return false;

    // The light's unevenness moves a sample along the backdrop's colour and leaves its grey, so the grey's
    // scatter is the noise.
    const Screen screen(settings);
    const Scatter grey(samples, [&](Color color) { return screen.Grey(color); });
    const int noise = ChannelToLevel(qel::Round(grey.deviation));
    const int shareNoise = noise * 255 / settings.backdrop->Chroma();
    const int dim = Percentile(samples, kDimPercentile, [&](Color color) { return screen.Share(color); });

    settings.Set(&Settings::noise, std::max(noise, kLeastNoise));
    settings.Set(&Settings::haze, ChannelToLevel(grey.median) + kOutlier * noise + kSpareHaze);
    settings.Set(&Settings::clear, std::max(ToLevel(dim) - 2 * shareNoise - kSpareShare, kLeastClear));
    settings.solid = Settings().solid;
    return true;
}

} // namespace keyer
