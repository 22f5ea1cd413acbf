/*
 * Fills part of a target row by walking a straight line through the source in 32.32 fixed point.
 * `WarpRow` forwards to the chosen form, which makes a `Warper` for the bitmap's depth and either
 * picks the pixel under each position or blends four. `Line::Between` splits the row into runs
 * beforehand: pixels wholly outside get the surround, those well inside can take the vector loop,
 * and the rest are blended singly with checks at the edges. The vector loop has no such checks and
 * relies entirely on the run it is given.
 */
#include "kit/sampling/Warp.h"

#include "framework/Numbers.h"
#include "kit/pixels/PixelAccess.h"
#include "kit/sampling/PixelLanes.h"

namespace kit {
namespace {

// With 7 bits of fraction a blend of two bytes still fits a signed 16-bit lane.
constexpr int kBlendShift = 7;
// The largest blend is 255 * 128 = 32640, just below the lane's limit of 32767.
constexpr int kBlendOne = 1 << kBlendShift;

// The shift rounds down, also below zero: -0.25 gives -1, and `BlendFraction` gives the matching
// 0.75, which is 96 of 128.
int Whole(Fixed value)
{
    return static_cast<int>(value >> 32);
}

int BlendFraction(Fixed value)
{
    return static_cast<std::uint32_t>(value) >> (32 - kBlendShift);
}

/// The first `x` of `pixels` at which a rising `start + step * x` has reached `limit`, or their end.
int FirstReaching(Fixed start, Fixed step, Fixed limit, Run pixels)
{
    if (start + step * pixels.begin >= limit)
        return pixels.begin;
    // Together with the test above, this also deals with a step of zero, so the division below
    // never sees one, and it keeps the quotient inside the run.
    if (start + step * pixels.end < limit)
        return pixels.end;
    // Divides rounding up. From 0 in steps of 3 towards a limit of 10, over pixels that begin at
    // 0, this is (10 + 2) / 3 = 4, since pixel 3 is only at 9.
    return pixels.begin + static_cast<int>((limit - start - step * pixels.begin + step - 1) / step);
}

Run BetweenOnAxis(Fixed start, Fixed step, Fixed low, Fixed high, Run pixels)
{
    // A falling line is mirrored into a rising one. In whole units, positions from 0 up to but not
    // at 10 become -9 up to but not at 1, hence the 1 added to both limits.
    if (step < 0)
        return BetweenOnAxis(-start, -step, 1 - high, 1 - low, pixels);
    const int begin = FirstReaching(start, step, low, pixels);
    // Searching only from `begin` onwards keeps the end from falling before it, so an empty result
    // still lies within `pixels`.
    return {begin, FirstReaching(start, step, high, {begin, pixels.end})};
}

template <int kBits>
class Warper
{
public:
    Warper(const Bitmap& source, const WarpStyle& style, BYTE* target)
        : m_source(source), m_surround(style.surround), m_target(target)
    {
    }

    void Pick(const Line& line, Run pixels) const
    {
        // The line gives pixel centres, so no shift by half a pixel is needed here: the whole part
        // already names the pixel that holds the position.
        const Run inside = FillAround(line, {}, Corner(0, 0), pixels);
        FixedPoint at = line.At(inside.begin);
        for (int x = inside.begin; x < inside.end; ++x, at = at + line.step)
            CopyPixel<kBits>(ClampedRow(Whole(at.y)), ClampedColumn(Whole(at.x)), m_target, x);
    }

    /// Only the plain form blends every pixel alone.
    template <Isa kIsa>
    void Blend(Line line, Run pixels) const
    {
        // From here on a position names the upper left of the four pixels, and how far the others count.
        line.start = line.start + FixedPoint{-kFixedOne / 2, -kFixedOne / 2};
        // The lower limit is -1 because a position there still has source pixels as its right or
        // lower neighbours, which blend with the surround.
        const Run touched = FillAround(line, {-kFixedOne, -kFixedOne}, Corner(0, 0), pixels);
        Run quick{touched.end, touched.end};
        // The limits keep both reads inside their rows. With 3 bytes per pixel, 7 / 3 = 2, so x is
        // at most the width less 3, and eight bytes from there end one byte before the row does.
        // The last row is excluded because the one below it is read too.
        if constexpr (kIsa != Isa::Plain && kBits <= 32) {
            // Eight bytes are read from each of two rows.
            quick = line.Between({}, Corner(-(7 / kBytes), -1), touched);
            BlendQuickly(line, quick);
        }
        // A line crosses the inner rectangle in one unbroken run, so only a piece before and a
        // piece after can remain. When nothing was blended quickly, the first piece is the whole
        // of `touched`.
        for (const Run rest : {Run{touched.begin, quick.begin}, Run{quick.end, touched.end}}) {
            for (int x = rest.begin; x < rest.end; ++x)
                BlendPixel(line.At(x), m_target + x * kBytes);
        }
    }

private:
    static constexpr int kBytes = kBits / 8;

    FixedPoint Corner(int dx, int dy) const
    {
        return {(m_source.Width() + dx) * kFixedOne, (m_source.Height() + dy) * kFixedOne};
    }

    const BYTE* ClampedRow(int y) const
    {
        return m_source.Row(std::clamp(y, 0, m_source.Height() - 1)).data();
    }
    int ClampedColumn(int x) const { return std::clamp(x, 0, m_source.Width() - 1); }

    /// Gives the surround, if there is one, to the pixels beyond the limits, and answers the others.
    Run FillAround(const Line& line, FixedPoint low, FixedPoint high, Run pixels) const
    {
        // Without a surround no pixel is outside; the clamping of rows and columns then extends
        // the edge.
        if (!m_surround)
            return pixels;
        const Run inside = line.Between(low, high, pixels);
        for (const Run outside : {Run{pixels.begin, inside.begin}, Run{inside.end, pixels.end}}) {
            for (int x = outside.begin; x < outside.end; ++x)
                SetPixelValue<kBits>(m_target, x, *m_surround);
        }
        return inside;
    }

    const BYTE* PixelAt(int x, int y) const
    {
        // The surround is stored as a pixel of the same depth, so the caller can read its samples
        // just like those of the bitmap.
        if (m_surround && (x != ClampedColumn(x) || y < 0 || y >= m_source.Height()))
            return m_surround->data();
        return ClampedRow(y) + ClampedColumn(x) * kBytes;
    }

    void BlendPixel(FixedPoint at, BYTE* pixel) const
    {
        using Sample = SampleOf<kBits>;
        const int x = Whole(at.x);
        const int y = Whole(at.y);
        // The order is upper left, lower left, upper right, lower right, so that each pair is
        // mixed downwards first and the two results across, as in `BlendQuickly`.
        const BYTE* corners[] = {PixelAt(x, y), PixelAt(x, y + 1), PixelAt(x + 1, y), PixelAt(x + 1, y + 1)};
        const auto mix = [](int from, int to, Fixed position) {
            return from * kBlendOne + (to - from) * BlendFraction(position);
        };
        for (int offset = 0; offset < kBytes; offset += sizeof(Sample)) {
            const auto sample = [&](int corner) { return Load<Sample>(corners[corner] + offset); };
            const int sum = mix(mix(sample(0), sample(1), at.y), mix(sample(2), sample(3), at.y), at.x);
            // Two mixes leave 14 bits of fraction. No clamp is needed, because the fractions stay
            // between 0 and 127 of 128 and the result cannot leave the range of its four samples.
            Store(pixel + offset, static_cast<Sample>((sum + kBlendOne * kBlendOne / 2) >> 2 * kBlendShift));
        }
    }

    // The position stays in a vector, whose 32-bit lanes are the fraction and the whole of x, then of y: the
    // processor has too few registers to step two 64-bit numbers.
    void BlendQuickly(const Line& line, Run pixels) const
    {
        const BYTE* top = m_source.Row(0).data();
        const std::ptrdiff_t pitch = m_source.Pitch();
        const __m128i strides = _mm_setr_epi32(kBytes, 0, pitch, 0);
        const __m128i step = _mm_set_epi64x(line.step.y, line.step.x);
        __m128i at = _mm_set_epi64x(line.At(pixels.begin).y, line.At(pixels.begin).x);
        BYTE* const end = m_target + pixels.end * kBytes;
        for (BYTE* pixel = m_target + pixels.begin * kBytes; pixel != end; pixel += kBytes) {
            // The whole parts are never negative in this run, so an unsigned shift and
            // multiplication serve. Only the low 32 bits of the products are used, which are right
            // for a negative pitch as well.
            const __m128i offsets = _mm_mul_epu32(_mm_srli_epi64(at, 32), strides);
            const BYTE* from = top + _mm_cvtsi128_si32(_mm_add_epi32(offsets, _mm_srli_si128(offsets, 8)));

            // Each 32-bit lane of the weights holds 1 - fraction and then the fraction.
            const __m128i fractions = _mm_srli_epi32(at, 32 - kBlendShift);
            const __m128i weights = _mm_or_si128(_mm_slli_epi32(fractions, 16),
                                                 _mm_sub_epi32(_mm_set1_epi32(kBlendOne), fractions));
            // Spreads the fraction of y over all eight 16-bit lanes. The odd 32-bit lanes of
            // `fractions` hold remnants of the whole parts, and this shuffle and the one on
            // `weights` both drop them.
            const __m128i down = _mm_shuffle_epi32(_mm_unpackhi_epi16(fractions, fractions), 0);

            const __m128i upper = LoadEightWidened(from);
            const __m128i rise = _mm_sub_epi16(LoadEightWidened(from + pitch), upper);
            const __m128i two =
                _mm_add_epi16(_mm_slli_epi16(upper, kBlendShift), _mm_mullo_epi16(rise, down));
            StoreRounded<kBytes, 2 * kBlendShift>(
                pixel, _mm_madd_epi16(InterleaveTwoPixels<kBytes>(two), _mm_shuffle_epi32(weights, 0)));
            at = _mm_add_epi64(at, step);
        }
    }

    const Bitmap& m_source;
    const std::optional<PixelValue> m_surround;
    BYTE* const m_target;
};

} // namespace

FixedPoint ToFixed(double x, double y)
{
    return {qel::Round<Fixed>(x * kFixedOne), qel::Round<Fixed>(y * kFixedOne)};
}

// The run found for x is the one searched for y, so the result satisfies both axes.
Run Line::Between(FixedPoint low, FixedPoint high, Run pixels) const
{
    return BetweenOnAxis(start.y, step.y, low.y, high.y,
                         BetweenOnAxis(start.x, step.x, low.x, high.x, pixels));
}

namespace {

// The instruction set matters only to `Blend`; picking is the same in both forms. Blending a depth
// without samples writes nothing.
template <Isa kIsa>
void WarpRowIn(const Bitmap& source, const Line& line, const WarpStyle& style, BYTE* target, Run pixels)
{
    WithDepth(source.BitsPerPixel(), [&]<int kBits> {
        const Warper<kBits> warper(source, style, target);
        if (!style.interpolate)
            warper.Pick(line, pixels);
        else if constexpr (SampledDepth<kBits>)
            warper.template Blend<kIsa>(line, pixels);
    });
}

} // namespace

constexpr Forms<WarpRowForm, 2> kWarpRowForms = {
    {{Isa::Sse2, WarpRowIn<Isa::Sse2>}, {Isa::Plain, WarpRowIn<Isa::Plain>}}};

namespace {
WarpRowForm* const warpRow = Choose(kWarpRowForms);
} // namespace

// `target` is where pixel 0 of the row lies, not the first of `pixels`: a run that begins at 5 is
// written five pixels further on.
void WarpRow(const Bitmap& source, const Line& line, const WarpStyle& style, BYTE* target, Run pixels)
{
    warpRow(source, line, style, target, pixels);
}

} // namespace kit
