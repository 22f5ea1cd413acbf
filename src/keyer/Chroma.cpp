#include "keyer/Chroma.h"

#include <cstdint>

namespace keyer {
namespace {

/// Halved colour leaves at most this share of brightness's alternating pattern; full colour three times as
/// much even on a grey subject, since the sensor's noise is in each channel alone.
constexpr double kMostSubsampled = 0.2;
/// A picture with less alternating brightness than this per block tells nothing either way.
constexpr double kLeastPattern = 1.0;

/// The fit's window is this many pixels on either side; the brightness is blurred as far.
constexpr int kFitRadius = 2;
constexpr int kBlurRadius = 2;
static_assert(kBlurRadius + 2 * kFitRadius <= kColorReach);
/// Blurred brightness that varies less than this, in squared levels, is noise.
constexpr float kFlat = 4;
/// Rows rebuilt at a time, which bounds the memory beside the image.
constexpr int kStrip = 64;

/// Brightness and the two colour differences, as JPEG defines them.
struct Planes
{
    std::vector<float> luma;
    std::vector<float> red; ///< red minus luma
    std::vector<float> blue;
};

float LumaOf(Color color)
{
    return 0.299f * color.red + 0.587f * color.green + 0.114f * color.blue;
}

/// Each value becomes a weighted mean of those around it along one direction, the sides repeating.
template <class Weights>
void Smooth(std::vector<float>& plane, int width, int height, bool down, int radius, Weights weight)
{
    const int count = down ? height : width;
    const int lines = down ? width : height;
    const int step = down ? width : 1;
    const int next = down ? 1 : width;
    std::vector<float> line(count);
    float total = 0;
    for (int offset = -radius; offset <= radius; ++offset)
        total += weight(offset);
    for (int l = 0; l < lines; ++l) {
        float* const values = plane.data() + l * next;
        for (int i = 0; i < count; ++i)
            line[i] = values[i * step];
        for (int i = 0; i < count; ++i) {
            float sum = 0;
            for (int offset = -radius; offset <= radius; ++offset)
                sum += weight(offset) * line[std::clamp(i + offset, 0, count - 1)];
            values[i * step] = sum / total;
        }
    }
}

template <class Weights>
void Smooth(std::vector<float>& plane, int width, int height, int radius, Weights weight)
{
    Smooth(plane, width, height, false, radius, weight);
    Smooth(plane, width, height, true, radius, weight);
}

void Box(std::vector<float>& plane, int width, int height)
{
    Smooth(plane, width, height, kFitRadius, [](int) { return 1.0f; });
}

/// About as the halving and the decoder's smoothing blur colour, at any place of the 2 x 2 grid.
void BlurAsColor(std::vector<float>& plane, int width, int height)
{
    static_assert(kBlurRadius == 2);
    Smooth(plane, width, height, kBlurRadius, [](int offset) {
        return std::array{6.0f, 4.0f, 1.0f}[std::abs(offset)];
    });
}

std::vector<float> Product(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> product(a.size());
    std::ranges::transform(a, b, product.begin(), std::multiplies());
    return product;
}

/// After the guided filter of He, Sun and Tang: in each window the colour difference is fitted as a linear
/// function of the blurred brightness, and the slopes of the windows over a pixel are averaged. The detail
/// that the blur took from brightness, times that slope, is what the colour lost. Where brightness does not
/// follow colour, as between a dark strand and a blue screen of its brightness, the slope is 0 and the colour
/// stays as it came.
void Fit(const std::vector<float>& sharp, const std::vector<float>& blurred, std::vector<float>& plane,
         int width, int height)
{
    std::vector<float> meanLuma = blurred;
    std::vector<float> lumaSquared = Product(blurred, blurred);
    std::vector<float> meanPlane = plane;
    std::vector<float> crossed = Product(blurred, plane);
    for (auto* sums : {&meanLuma, &lumaSquared, &meanPlane, &crossed})
        Box(*sums, width, height);

    std::vector<float>& slope = lumaSquared;
    for (std::size_t i = 0; i < plane.size(); ++i) {
        const float variance = lumaSquared[i] - meanLuma[i] * meanLuma[i];
        const float covariance = crossed[i] - meanLuma[i] * meanPlane[i];
        slope[i] = covariance / (variance + kFlat);
    }
    Box(slope, width, height);
    for (std::size_t i = 0; i < plane.size(); ++i)
        plane[i] += slope[i] * (sharp[i] - blurred[i]);
}

std::uint16_t ToWide(float value)
{
    return static_cast<std::uint16_t>(std::clamp(static_cast<int>(value + 0.5f), 0, 255) * 257);
}

} // namespace

bool ColorIsSubsampled(const Image& image)
{
    double luma = 0;
    double color = 0;
    for (int y = 0; y + 1 < image.height; y += 2) {
        const Pixel* const top = image.Row(y);
        const Pixel* const bottom = image.Row(y + 1);
        for (int x = 0; x + 1 < image.width; x += 2) {
            const Color a = ColorOf(top[x]), b = ColorOf(top[x + 1]), c = ColorOf(bottom[x]),
                        d = ColorOf(bottom[x + 1]);
            const Color pattern = a - b - c + d;
            const float brightness = LumaOf(pattern);
            luma += brightness * brightness;
            color += (pattern.red - brightness) * (pattern.red - brightness) +
                     (pattern.blue - brightness) * (pattern.blue - brightness);
        }
    }
    const double blocks = std::max(image.width / 2 * (image.height / 2), 1);
    return luma / blocks >= kLeastPattern && color < kMostSubsampled * luma;
}

std::vector<Pixel> RebuildColor(const Image& image)
{
    const int width = image.width;
    std::vector<Pixel> rebuilt(static_cast<std::size_t>(width) * image.height);
    for (int first = 0; first < image.height; first += kStrip) {
        const int last = std::min(first + kStrip, image.height);
        const int top = std::max(first - kColorReach, 0);
        const int bottom = std::min(last + kColorReach, image.height);
        const int rows = bottom - top;

        Planes planes;
        for (int y = top; y < bottom; ++y) {
            for (const Pixel pixel : std::span(image.Row(y), width)) {
                const Color color = ColorOf(pixel);
                const float luma = LumaOf(color);
                planes.luma.push_back(luma);
                planes.red.push_back(color.red - luma);
                planes.blue.push_back(color.blue - luma);
            }
        }
        std::vector<float> blurred = planes.luma;
        BlurAsColor(blurred, width, rows);
        Fit(planes.luma, blurred, planes.red, width, rows);
        Fit(planes.luma, blurred, planes.blue, width, rows);

        for (int y = first; y < last; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y - top) * width + x;
                const float luma = planes.luma[at];
                const float red = luma + planes.red[at];
                const float blue = luma + planes.blue[at];
                const float green = (luma - 0.299f * red - 0.114f * blue) / 0.587f;
                rebuilt[static_cast<std::size_t>(y) * width + x] = {ToWide(red), ToWide(green), ToWide(blue),
                                                                    image.Row(y)[x].alpha};
            }
        }
    }
    return rebuilt;
}

} // namespace keyer
