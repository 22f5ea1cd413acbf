// Each soft pixel is keyed from its own colour and what the probes found, so noise, and colour that a camera
// kept at half resolution, leave it a little off its neighbours. Within a window of 3 by 3 pixels a subject
// and its backdrop hardly change, so there the opacity is nearly a linear function of the colour: the model
// of closed-form matting, whose Laplacian measures how far opacities are from it. One damped step of Jacobi's
// method on that Laplacian plus the key as a data term, taken at the soft pixels alone, moves each towards
// the opacity that its surroundings make likely. It looks no farther than two pixels, which the neighbourhood
// gives up of its reach, so tiles and bands with their margin still key as the whole does. Windows that
// would reach beyond the image's sides are left out.

#include "keyer/Matte.h"

#include "keyer/Forms.h"

#include <algorithm>
#include <cstring>

namespace keyer {
namespace {

/// In colours from 0 to 1: keeps the windows of a plain area from being taken as colour lines.
constexpr float kEpsilon = 3e-4f;
/// The key's weight against the Laplacian's, and how much of Jacobi's step is taken.
constexpr float kKeyWeight = 1;
constexpr float kStep = 0.8f;
constexpr int kWindow = 9;
/// A level of colour or opacity, in colours and opacities from 0 to 1.
constexpr float kUnit = 1.0f / 255;
/// Where the opacities of a pixel and its eight neighbours lie within this many levels of one another, the
/// step has next to nothing to even out and is left out; from 6 to 16 no figure of the test scenes moved by
/// more than 0.011%, and fewer pixels take the step.
constexpr int kFlat = 16;
constexpr int kHeldRows = 5;
/// Windows are fitted, and pixels stepped, this many columns at a time, each column on its own.
constexpr int kLanes = 8;
/// Columns held beyond each side, so that a block reaches no further than its rows: two blocks.
constexpr int kPad = 2 * kLanes;

/// What a window of 3 by 3 pixels gives the step of each pixel that it holds, value after value: the inverse
/// covariance times the colours' spread weighed by opacity, the opacities' sum less the mean colour times
/// that, the inverse (red-red, red-green, red-blue, green-green, green-blue, blue-blue), the inverse times
/// the mean colour, the mean colour's square in the inverse, and 1 for a window within the image. A window
/// that reaches beyond the image gives 0 throughout.
enum Value : int
{
    kGain = 0,
    kOffset = 3,
    kInverse = 4,
    kInverseMean = 10,
    kMeanForm = 13,
    kCount = 14,
    kValues = 15,
};

/// The rows of a block's windows, each from the column before the block's first on, and where their values
/// go.
struct WindowBlock
{
    const int* red[3];
    const int* green[3];
    const int* blue[3];
    const int* alpha[3];
    float* values;
    std::size_t stride;
    /// The columns of the block whose windows lie within the image.
    int firstWithin;
    int lastWithin;
};

// The sums are of whole numbers, so the covariance is exact until it is scaled. Each loop runs along the
// block's columns, which the compiler vectorises.
[[gnu::always_inline]] inline void FitBlock(const WindowBlock& block)
{
    int red[kLanes] = {}, green[kLanes] = {}, blue[kLanes] = {};
    int rr[kLanes] = {}, rg[kLanes] = {}, rb[kLanes] = {}, gg[kLanes] = {}, gb[kLanes] = {}, bb[kLanes] = {};
    int alphas[kLanes] = {}, redAlpha[kLanes] = {}, greenAlpha[kLanes] = {}, blueAlpha[kLanes] = {};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int* const reds = block.red[row] + column;
            const int* const greens = block.green[row] + column;
            const int* const blues = block.blue[row] + column;
            const int* const opacities = block.alpha[row] + column;
#pragma GCC ivdep
            for (int lane = 0; lane < kLanes; ++lane) {
                const int r = reds[lane];
                const int g = greens[lane];
                const int b = blues[lane];
                const int a = opacities[lane];
                red[lane] += r;
                green[lane] += g;
                blue[lane] += b;
                rr[lane] += r * r;
                rg[lane] += r * g;
                rb[lane] += r * b;
                gg[lane] += g * g;
                gb[lane] += g * b;
                bb[lane] += b * b;
                alphas[lane] += a;
                redAlpha[lane] += r * a;
                greenAlpha[lane] += g * a;
                blueAlpha[lane] += b * a;
            }
        }
    }
    // A window beyond the image's sides gives nothing.
    float inside[kLanes];
    for (int lane = 0; lane < kLanes; ++lane)
        inside[lane] = lane >= block.firstWithin && lane <= block.lastWithin ? 1.0f : 0.0f;
    float* const out = block.values;
    const std::size_t stride = block.stride;
#pragma GCC ivdep
    for (int lane = 0; lane < kLanes; ++lane) {
        constexpr float kCovariance = kUnit * kUnit / (kWindow * kWindow);
        constexpr float kRegular = kEpsilon / kWindow;
        const int r = red[lane];
        const int g = green[lane];
        const int b = blue[lane];
        const float crr = static_cast<float>(kWindow * rr[lane] - r * r) * kCovariance + kRegular;
        const float crg = static_cast<float>(kWindow * rg[lane] - r * g) * kCovariance;
        const float crb = static_cast<float>(kWindow * rb[lane] - r * b) * kCovariance;
        const float cgg = static_cast<float>(kWindow * gg[lane] - g * g) * kCovariance + kRegular;
        const float cgb = static_cast<float>(kWindow * gb[lane] - g * b) * kCovariance;
        const float cbb = static_cast<float>(kWindow * bb[lane] - b * b) * kCovariance + kRegular;
        // The inverse by its adjugate; the added epsilon keeps the determinant above zero.
        const float irr = cgg * cbb - cgb * cgb;
        const float irg = crb * cgb - crg * cbb;
        const float irb = crg * cgb - crb * cgg;
        const float within = inside[lane];
        const float scale = within / (crr * irr + crg * irg + crb * irb);
        const float m0 = irr * scale;
        const float m1 = irg * scale;
        const float m2 = irb * scale;
        const float m3 = (crr * cbb - crb * crb) * scale;
        const float m4 = (crg * crb - crr * cgb) * scale;
        const float m5 = (crr * cgg - crg * crg) * scale;
        constexpr float kMean = kUnit / kWindow;
        const float meanRed = static_cast<float>(r) * kMean;
        const float meanGreen = static_cast<float>(g) * kMean;
        const float meanBlue = static_cast<float>(b) * kMean;
        // The sum of each colour less the mean times its opacity.
        constexpr float kSpread = kUnit * kUnit / kWindow;
        const int a = alphas[lane];
        const float spreadRed = static_cast<float>(kWindow * redAlpha[lane] - r * a) * kSpread;
        const float spreadGreen = static_cast<float>(kWindow * greenAlpha[lane] - g * a) * kSpread;
        const float spreadBlue = static_cast<float>(kWindow * blueAlpha[lane] - b * a) * kSpread;
        const float gainRed = m0 * spreadRed + m1 * spreadGreen + m2 * spreadBlue;
        const float gainGreen = m1 * spreadRed + m3 * spreadGreen + m4 * spreadBlue;
        const float gainBlue = m2 * spreadRed + m4 * spreadGreen + m5 * spreadBlue;
        const float inverseRed = m0 * meanRed + m1 * meanGreen + m2 * meanBlue;
        const float inverseGreen = m1 * meanRed + m3 * meanGreen + m4 * meanBlue;
        const float inverseBlue = m2 * meanRed + m4 * meanGreen + m5 * meanBlue;
        out[kGain * stride + lane] = gainRed;
        out[(kGain + 1) * stride + lane] = gainGreen;
        out[(kGain + 2) * stride + lane] = gainBlue;
        out[kOffset * stride + lane] = static_cast<float>(a) * kUnit * within -
                                       (meanRed * gainRed + meanGreen * gainGreen + meanBlue * gainBlue);
        out[kInverse * stride + lane] = m0;
        out[(kInverse + 1) * stride + lane] = m1;
        out[(kInverse + 2) * stride + lane] = m2;
        out[(kInverse + 3) * stride + lane] = m3;
        out[(kInverse + 4) * stride + lane] = m4;
        out[(kInverse + 5) * stride + lane] = m5;
        out[kInverseMean * stride + lane] = inverseRed;
        out[(kInverseMean + 1) * stride + lane] = inverseGreen;
        out[(kInverseMean + 2) * stride + lane] = inverseBlue;
        out[kMeanForm * stride + lane] =
            meanRed * inverseRed + meanGreen * inverseGreen + meanBlue * inverseBlue;
        out[kCount * stride + lane] = within;
    }
}

/// The sums of the windows of three columns, from the column before the block's first on, and a row's
/// pixels and their estimates from the block's first column on.
struct StepBlock
{
    const float* columns;
    std::size_t stride;
    const int* red;
    const int* green;
    const int* blue;
    const int* alpha;
    int* stepped;
};

// The Laplacian's row for a pixel sums, over the windows that hold it, 1 - (1 + d_i' M d_j) / 9 for the pixel
// itself and -(1 + d_i' M d_j) / 9 for each other pixel j of the window, where d is a colour less the
// window's mean and M the inverse of the window's covariance. Expanded, each window gives its own sums once
// for all its pixels.
[[gnu::always_inline]] inline void StepAlong(const StepBlock& block)
{
    const float* const columns = block.columns;
    const std::size_t stride = block.stride;
#pragma GCC ivdep
    for (int lane = 0; lane < kLanes; ++lane) {
        const auto sum = [&](int value) {
            const float* const column = columns + value * stride + lane;
            return column[0] + column[1] + column[2];
        };
        const float red = static_cast<float>(block.red[lane]) * kUnit;
        const float green = static_cast<float>(block.green[lane]) * kUnit;
        const float blue = static_cast<float>(block.blue[lane]) * kUnit;
        const float a = static_cast<float>(block.alpha[lane]) * kUnit;
        const float form =
            red * (sum(kInverse) * red + 2 * (sum(kInverse + 1) * green + sum(kInverse + 2) * blue)) +
            green * (sum(kInverse + 3) * green + 2 * sum(kInverse + 4) * blue) +
            blue * sum(kInverse + 5) * blue;
        const float across =
            red * sum(kInverseMean) + green * sum(kInverseMean + 1) + blue * sum(kInverseMean + 2);
        const float count = sum(kCount);
        const float applied =
            count * a -
            (sum(kOffset) + red * sum(kGain) + green * sum(kGain + 1) + blue * sum(kGain + 2)) / kWindow;
        const float diagonal =
            count * (kWindow - 1) / kWindow - (form - 2 * across + sum(kMeanForm)) / kWindow;
        const float stepped = (a - kStep * applied / (diagonal + kKeyWeight)) * kOpaque + 0.5f;
        block.stepped[lane] = static_cast<int>(std::min(std::max(stepped, 0.0f), 255.0f));
    }
}

void FitBlockPlain(const WindowBlock& block)
{
    FitBlock(block);
}

[[gnu::target("avx2")]] void FitBlockAvx2(const WindowBlock& block)
{
    FitBlock(block);
}

void StepAlongPlain(const StepBlock& block)
{
    StepAlong(block);
}

[[gnu::target("avx2")]] void StepAlongAvx2(const StepBlock& block)
{
    StepAlong(block);
}

} // namespace

void Matte::EstimateRow(int y, int first, int end, std::uint8_t* alphas, Color* backdrops)
{
    const std::uint8_t* const byColor = &m_alpha[y * m_image.width];
    const std::uint8_t* const pale = &m_pale[y * m_image.width];
    const std::uint8_t* const nearby = &m_nearby[y * m_nearbyStride];
    const Pixel* const pixels = m_image.Row(y);
    m_probedFirst = 0;
    m_probedLast = -1;
    for (int x = first; x < end; ++x) {
        if (!IsEdge(nearby[x])) {
            // Away from edges, runs of pixels keep their opacity by colour, or as pale shades.
            // Eight kinds at a time: an edge has both of its bits set.
            int run = x + 1;
            for (std::uint64_t kinds; run + 8 <= end; run += 8) {
                std::memcpy(&kinds, nearby + run, sizeof kinds);
                static_assert(kEdge == 3);
                if (kinds & kinds >> 1 & 0x0101010101010101ull)
                    break;
            }
            while (run < end && !IsEdge(nearby[run]))
                ++run;
            std::transform(byColor + x, byColor + run, pale + x, alphas + x,
                           [](std::uint8_t alpha, std::uint8_t shade) { return std::max(alpha, shade); });
            for (; backdrops && x < run; ++x)
                backdrops[x] = FromColor(ColorOf(pixels[x]), alphas[x]).backdrop;
            x = run - 1;
            continue;
        }
        if (x > m_probedLast)
            ProbeRun(y, x, nearby);
        const Estimate estimate = Refine(x, y);
        alphas[x] = static_cast<std::uint8_t>(estimate.alpha);
        if (backdrops)
            backdrops[x] = estimate.backdrop;
    }
}

std::size_t Matte::Held(int y, int x) const
{
    return static_cast<std::size_t>(y % kHeldRows) * m_heldStride + kPad + x;
}

void Matte::HoldEstimates(int y, int first, int end, bool withBackdrops)
{
    static_assert(kHeldRows == 2 * kSmoothReach + 1);
    const int width = m_image.width;
    const int from = std::max(first - kSmoothReach, 0);
    const int to = std::min(end + kSmoothReach, width);
    if (from != m_heldFirst || to != m_heldEnd || (withBackdrops && !m_withBackdrops)) {
        m_heldRows.fill(-1);
        m_windowRows.fill(-1);
        m_heldFirst = from;
        m_heldEnd = to;
        m_withBackdrops = withBackdrops;
        m_heldStride = width + 2 * kPad;
        m_heldAlphas.assign(kHeldRows * m_heldStride, 0);
        // Outside the held columns colours and estimates stay 0.
        for (auto* plane : {&m_heldRed, &m_heldGreen, &m_heldBlue, &m_heldOpacities})
            plane->assign(kHeldRows * m_heldStride, 0);
        m_heldWidened.assign(kHeldRows * (m_heldStride / kLanes), 0);
        m_heldBackdrops.resize(withBackdrops ? kHeldRows * m_heldStride : 0);
    }
    const int last = std::min(y + kSmoothReach, m_image.height - 1);
    for (int row = std::max(y - kSmoothReach, 0); row <= last; ++row) {
        const std::size_t slot = row % kHeldRows;
        if (m_heldRows[slot] == row)
            continue;
        const std::size_t start = Held(row, 0);
        std::uint8_t* const alphas = &m_heldAlphas[start];
        EstimateRow(row, from, to, alphas, m_withBackdrops ? &m_heldBackdrops[start] : nullptr);
        // Beyond the image's sides, as far as a pixel's neighbours reach, its outermost pixels repeat.
        alphas[-1] = alphas[0];
        alphas[width] = alphas[width - 1];
        std::fill_n(&m_heldWidened[slot * (m_heldStride / kLanes)], m_heldStride / kLanes, 0);
        m_heldRows[slot] = row;
    }
}

void Matte::WidenHeld(int y, int x)
{
    const int from = std::max(x, m_heldFirst);
    const int to = std::min(x + kLanes, m_heldEnd);
    if (from >= to)
        return;
    const std::size_t slot = y % kHeldRows;
    std::uint8_t& widened = m_heldWidened[slot * (m_heldStride / kLanes) + (kPad + x) / kLanes];
    if (widened)
        return;
    widened = 1;
    const std::size_t start = Held(y, 0);
    const std::uint8_t* const alphas = &m_heldAlphas[start];
    const Pixel* const pixels = m_image.Row(y);
    int* const red = &m_heldRed[start];
    int* const green = &m_heldGreen[start];
    int* const blue = &m_heldBlue[start];
    int* const opacities = &m_heldOpacities[start];
    const auto widen = [&](int column) {
        const Color original = OriginalOf(pixels[column]);
        red[column] = original.red;
        green[column] = original.green;
        blue[column] = original.blue;
        opacities[column] = alphas[column];
    };
    // Mostly the whole block is held, and a loop of known length the compiler unrolls.
    if (to - from == kLanes) {
#pragma GCC ivdep
        for (int lane = 0; lane < kLanes; ++lane)
            widen(x + lane);
        return;
    }
    for (int column = from; column < to; ++column)
        widen(column);
}

void Matte::SumWindows(int y, int x)
{
    const int width = m_image.width;
    const int height = m_image.height;
    const std::size_t block = (kPad + x) / kLanes;
    if (m_columnsSummed[block])
        return;
    m_columnsSummed[block] = 1;
    const std::size_t stride = m_heldStride;
    float* rows[3];
    for (int i = 0; i < 3; ++i) {
        const int row = y - 1 + i;
        const std::size_t slot = (row + 3) % 3;
        float* const values = &m_windows[slot * kValues * stride];
        std::uint8_t* const fitted = &m_windowsFitted[slot * (stride / kLanes)];
        if (m_windowRows[slot] != row) {
            std::fill_n(fitted, stride / kLanes, 0);
            m_windowRows[slot] = row;
        }
        rows[i] = values;
        if (fitted[block])
            continue;
        fitted[block] = 1;
        const bool within = row >= 1 && row <= height - 2;
        WindowBlock windows = {
            {}, {}, {}, {}, values + kPad + x, stride, within ? 1 - x : kLanes, within ? width - 2 - x : -1};
        for (int j = 0; j < 3; ++j) {
            const int read = std::clamp(row - 1 + j, 0, height - 1);
            for (int widen = x - kLanes; widen <= x + kLanes; widen += kLanes)
                WidenHeld(read, widen);
            const std::size_t at = Held(read, x - 1);
            windows.red[j] = &m_heldRed[at];
            windows.green[j] = &m_heldGreen[at];
            windows.blue[j] = &m_heldBlue[at];
            windows.alpha[j] = &m_heldOpacities[at];
        }
        if (g_forms.avx2)
            FitBlockAvx2(windows);
        else
            FitBlockPlain(windows);
    }
    float* const columns = &m_columns[kPad + x];
    for (int value = 0; value < kValues; ++value) {
        const std::size_t at = value * stride + kPad + x;
#pragma GCC ivdep
        for (int lane = 0; lane < kLanes; ++lane)
            columns[value * stride + lane] = rows[0][at + lane] + rows[1][at + lane] + rows[2][at + lane];
    }
}

void Matte::SmoothRow(int y, int first, int end, std::uint8_t* alpha, Color* subject)
{
    const int width = m_image.width;
    const int height = m_image.height;
    HoldEstimates(y, first, end, subject != nullptr);
    const std::size_t stride = m_heldStride;
    const std::uint8_t* const own = &m_heldAlphas[Held(y, 0)];
    const std::uint8_t* const above = &m_heldAlphas[Held(std::max(y - 1, 0), 0)];
    const std::uint8_t* const below = &m_heldAlphas[Held(std::min(y + 1, height - 1), 0)];

    // Which pixels take the step: those neither wholly backdrop nor wholly subject whose neighbourhood is not
    // flat, where windows fit within the image.
    m_stepping.assign(stride, 0);
    m_stepped.resize(stride);
    std::uint8_t* const stepping = &m_stepping[kPad];
    if (width > 2 && height > 2) {
        // The least and most of each column of three, then of three such columns.
        m_columnLeast.resize(stride);
        m_columnMost.resize(stride);
        std::uint8_t* const least = &m_columnLeast[kPad];
        std::uint8_t* const most = &m_columnMost[kPad];
#pragma GCC ivdep
        for (int x = first - 1; x <= end; ++x) {
            least[x] = std::min(std::min(above[x], own[x]), below[x]);
            most[x] = std::max(std::max(above[x], own[x]), below[x]);
        }
#pragma GCC ivdep
        for (int x = first; x < end; ++x) {
            const int range = std::max(std::max(most[x - 1], most[x]), most[x + 1]) -
                              std::min(std::min(least[x - 1], least[x]), least[x + 1]);
            stepping[x] = (static_cast<std::uint8_t>(own[x] - 1) < kOpaque - 1) & (range > kFlat);
        }
    }

    m_windows.resize(3 * kValues * stride);
    m_windowsFitted.resize(3 * (stride / kLanes));
    m_columns.resize(kValues * stride);
    m_columnsSummed.assign(stride / kLanes, 0);
    int* const stepped = &m_stepped[kPad];
    const std::uint8_t* const levels = m_levels.data();
    if (!subject) {
        if (m_levelsAsIs) {
            std::copy(own + first, own + end, alpha);
        } else {
            for (int x = first; x < end; ++x)
                alpha[x - first] = levels[own[x]];
        }
    }
    // The blocks that hold a pixel that takes the step are found first: mostly there are few, and a loop
    // that did the step's work as it went kept a dozen pointers moving through all the others.
    m_steppedBlocks.clear();
    for (int x = (kPad + first) / kLanes * kLanes - kPad; x < end; x += kLanes) {
        std::uint64_t any;
        static_assert(sizeof any == kLanes);
        std::memcpy(&any, stepping + x, kLanes);
        if (any != 0)
            m_steppedBlocks.push_back(x);
    }
    for (const int x : m_steppedBlocks) {
        // A pixel takes the windows of its own column and the two beside it, so the blocks beside this one
        // count only for its outermost columns; the other columns' results are not used.
        SumWindows(y, x);
        if (stepping[x])
            SumWindows(y, x - kLanes);
        if (stepping[x + kLanes - 1])
            SumWindows(y, x + kLanes);
        const std::size_t at = Held(y, x);
        const StepBlock pixels = {
            &m_columns[kPad + x - 1], stride,     &m_heldRed[at], &m_heldGreen[at], &m_heldBlue[at],
            &m_heldOpacities[at],     stepped + x};
        if (g_forms.avx2)
            StepAlongAvx2(pixels);
        else
            StepAlongPlain(pixels);
        if (subject)
            continue;
        for (int column = std::max(x, first); column < std::min(x + kLanes, end); ++column) {
            if (stepping[column])
                alpha[column - first] = levels[stepped[column]];
        }
    }

    if (!subject)
        return;
    const Pixel* const pixels = m_image.Row(y);
    const Color* const backdrops = &m_heldBackdrops[Held(y, 0)];
    for (int x = first; x < end; ++x) {
        const int estimate = stepping[x] ? stepped[x] : own[x];
        alpha[x - first] = levels[estimate];
        subject[x - first] = Subject(ColorOf(pixels[x]), {estimate, backdrops[x]});
    }
}

} // namespace keyer
