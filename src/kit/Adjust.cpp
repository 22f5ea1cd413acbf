/*
 * Changes the colours of a bitmap in place. The public operations reduce their argument to a few
 * constants and hand `ChangeColors` a maker, which builds the change for the sample type of the
 * bitmap's depth. That change runs over the palette at up to 8 bits and over the pixel rows above
 * that. Inversion, brightness and contrast share the lookup table of `ChangeLevels`, while
 * saturation needs all three samples of a pixel together.
 */
#include "kit/Operations.h"

#include "framework/Numbers.h"
#include "kit/pixels/PixelAccess.h"
#include "kit/pixels/Replace.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kit {
namespace {

/// Blue, green and red.
template <class Sample>
using Color = std::array<Sample, 3>;

// 255 or 65535, held as an int so that `kWhite + 1` and the clamping below do not wrap.
template <class Sample>
constexpr int kWhite = std::numeric_limits<Sample>::max();

// All three samples are read before the first is stored, since a change may mix them. A fourth
// byte or sample is stepped over, so alpha keeps its value.
template <class Sample, int kPixelBytes, class Change>
void ChangeRow(BYTE* row, int width, const Change& change)
{
    for (BYTE* pixel = row; pixel != row + width * kPixelBytes; pixel += kPixelBytes) {
        const auto sample = [pixel](int i) { return Load<Sample>(pixel + i * sizeof(Sample)); };
        const Color<Sample> changed = change(Color<Sample>{sample(0), sample(1), sample(2)});
        Store(pixel, changed[0]);
        Store(pixel + sizeof(Sample), changed[1]);
        Store(pixel + 2 * sizeof(Sample), changed[2]);
    }
}

// The change runs over all 256 entries, and `SetPalette` drops those beyond the bitmap's depth.
template <class Change>
void ChangePalette(Bitmap& bitmap, const Change& change)
{
    std::array<RGBQUAD, 256> palette{};
    std::ranges::copy(bitmap.Palette(), palette.begin());
    ChangeRow<BYTE, sizeof(RGBQUAD)>(reinterpret_cast<BYTE*>(palette.data()), palette.size(), change);
    // A grey bitmap has to keep its ascending palette, so here the changed palette serves as a
    // lookup table for the pixels. Green stands for all three samples, which are equal.
    if (!bitmap.IsGrey()) {
        bitmap.SetPalette(palette);
        return;
    }
    for (int y = 0; y < bitmap.Height(); ++y) {
        // One byte is one pixel here, and `first` leaves the padding of the row alone.
        for (BYTE& level : bitmap.Row(y).first(bitmap.Width()))
            level = palette[level].rgbGreen;
    }
}

template <int kBits, class Change>
void ChangePixels(Bitmap& bitmap, const Change& change)
{
    const int width = bitmap.Width();
    // Only 16-bit pixels need a buffer, as their 5-bit samples are widened to bytes and packed
    // again. It is made before the loop so that running out of memory leaves every pixel
    // unchanged.
    std::vector<BYTE> unpacked(kBits == 16 ? RowBytes(width, 24) : 0);
    for (int y = 0; y < bitmap.Height(); ++y) {
        BYTE* row = bitmap.StoredRow(y).data();
        if constexpr (kBits == 16) {
            ConvertRow(row, kBits, {}, unpacked.data(), 24, width);
            ChangeRow<BYTE, 3>(unpacked.data(), width, change);
            ConvertRow(unpacked.data(), 24, {}, row, kBits, width);
        } else {
            ChangeRow<SampleOf<kBits>, kBits / 8>(row, width, change);
        }
    }
}

/// Changes every colour of a bitmap. `makeChange` is a lambda of the form `[]<class Sample> {}` and answers a
/// function from `Color<Sample>` to the same. Nothing is allocated once the first pixel has changed.
template <class MakeChange>
Result ChangeColors(Bitmap& bitmap, const MakeChange& makeChange)
{
    return CatchNoMemory([&] {
        return ChangeInPlace(bitmap, [&] {
            WithDepth(bitmap.BitsPerPixel(), [&]<int kBits> {
                const auto change = makeChange.template operator()<SampleOf<kBits>>();
                if constexpr (kBits <= 8)
                    ChangePalette(bitmap, change);
                else
                    ChangePixels<kBits>(bitmap, change);
            });
        });
    });
}

/// Sends every sample, as a fraction of white, through `gain * sample + offset`.
Result ChangeLevels(Bitmap& bitmap, double gain, double offset)
{
    return ChangeColors(bitmap, [&]<class Sample> {
        std::vector<Sample> levels(kWhite<Sample> + 1);
        // The counter is an int because a `Sample` would wrap at white and the loop would not end.
        for (int level = 0; level <= kWhite<Sample>; ++level)
            levels[level] = qel::Round<Sample>(gain * level + offset * kWhite<Sample>);
        // The table moves into the returned function, which outlives this call.
        return [levels = std::move(levels)](Color<Sample> color) {
            return Color<Sample>{levels[color[0]], levels[color[1]], levels[color[2]]};
        };
    });
}

/// A change from -1 to 1.
double Fraction(int change)
{
    // Changes beyond full strength count as full.
    return static_cast<double>(std::clamp(change, -kFullChange, kFullChange)) / kFullChange;
}

// Even a change of nothing has to report a missing bitmap.
Result LeaveAlone(const Bitmap& bitmap)
{
    return bitmap.IsAllocated() ? Result::Success : Result::NoBitmap;
}

} // namespace

Result Invert(Bitmap& bitmap)
{
    return ChangeLevels(bitmap, -1, 1);
}

Result ChangeBrightness(Bitmap& bitmap, int change)
{
    return change == 0 ? LeaveAlone(bitmap) : ChangeLevels(bitmap, 1, Fraction(change));
}

Result ChangeContrast(Bitmap& bitmap, int change)
{
    if (change == 0)
        return LeaveAlone(bitmap);
    // Opposite changes have reciprocal slopes. The steepest parts even neighbouring 16-bit levels fully.
    constexpr double kLeastRun = 1.0 / (1 << 17);
    const double fraction = Fraction(change);
    // A fraction of 0.5 gives a slope of 2, and -0.5 gives 0.5. At 1 the least run stands in for a
    // division by zero, and at -1 the slope is 0, which makes everything middle grey.
    const double gain = change < 0 ? 1 + fraction : 1 / std::max(1 - fraction, kLeastRun);
    // This offset holds the middle still: with gain 2 it is -0.5, and 2 * 0.5 - 0.5 is 0.5 again.
    return ChangeLevels(bitmap, gain, (1 - gain) / 2);
}

Result ChangeSaturation(Bitmap& bitmap, int change)
{
    if (change == 0 || bitmap.IsGrey())
        return LeaveAlone(bitmap);
    constexpr int kGainShift = 12;
    // Fixed point with 12 fraction bits, from 0 (grey) through 4096 (unchanged) to 8192 (twice the
    // distance from grey).
    const int gain = qel::Round((1 + Fraction(change)) * (1 << kGainShift));
    return ChangeColors(bitmap, [gain]<class Sample> {
        return [gain](Color<Sample> color) {
            const int grey = Luma(color[2], color[1], color[0]);
            const auto move = [&](int sample) {
                // The largest product, 65535 * 8192, still fits an int. With grey 100, sample 200
                // and gain 8192 the distance becomes 200, and the sum of 300 is clamped to 255 for
                // bytes.
                const int distance = ((sample - grey) * gain + (1 << (kGainShift - 1))) >> kGainShift;
                return static_cast<Sample>(std::clamp(grey + distance, 0, kWhite<Sample>));
            };
            return Color<Sample>{move(color[0]), move(color[1]), move(color[2])};
        };
    });
}

} // namespace kit
