/*
 * Produces single rows of a scaled bitmap, either by copying the nearest source pixels or by
 * filtering. A filtered row first becomes one line of weighted column sums in `m_filtered`, which
 * `FilterAcross` then turns into target pixels; a change of depth comes last. The constructor
 * settles the route and sizes the buffers, so `ScaleRow` allocates none of its own. Those buffers
 * are overwritten by each call, so one object cannot make two rows at the same time.
 */
#include "kit/sampling/Scaler.h"

#include "kit/sampling/FilterRows.h"

#include <cmath>

namespace kit {
namespace {

/// Whether every target pixel is exactly one source pixel, so that a filter would change nothing.
bool IsOneToOne(const AxisMap& map)
{
    return std::abs(map.step) == 1 && map.origin == std::floor(map.origin);
}

} // namespace

// Members are initialised in the order of their declaration, and several depend on earlier ones:
// `m_filters` must precede both `Taps`, and `m_across` must precede `m_copiesAcross`. Stored
// values that are not samples cannot be averaged, so such a source is filtered as 24-bit colours.
Scaler::Scaler(const Bitmap& source, const AxisMap& across, const AxisMap& down, SizeMode mode,
               int targetBits)
    : m_source(source),
      m_filters(mode != SizeMode::Plain && !(IsOneToOne(across) && IsOneToOne(down))),
      m_across(across, m_filters ? mode : SizeMode::Plain),
      m_down(down, m_filters ? mode : SizeMode::Plain),
      m_workingBits(m_filters && !HasSamples(source) ? 24 : source.BitsPerPixel()),
      m_targetBits(source.IsGrey() && targetBits == kGreyDepth ? 8 : targetBits),
      m_copiesAcross(across.step == 1 && m_across.Reach().Length() == m_across.Targets())
{
    // An empty `m_scaled` later tells `ScaleRow` to write straight into the target.
    if (m_workingBits != m_targetBits)
        m_scaled.resize(RowBytes(m_across.Targets(), m_workingBits));
    if (!m_filters)
        return;

    const std::size_t reach = m_across.Reach().Length();
    // The extra pixels are room for `FilterAcross`, which reads on past the reach with weights of
    // zero.
    m_filtered.resize((reach + m_across.Longest() + kTapGroup) * (m_workingBits / 8));
    if (!HasSamples(source)) {
        m_stored.resize(RowBytes(reach, source.BitsPerPixel()));
        m_colors.resize(RowBytes(reach, m_workingBits));
        m_sums.resize(m_colors.size());
    }
}

// The pass down comes first: it runs along whole rows, which suits vector code, and when shrinking it leaves
// the dearer pass across only the rows of the target.
void Scaler::ScaleRow(int y, BYTE* target)
{
    BYTE* scaled = m_scaled.empty() ? target : m_scaled.data();
    if (m_filters) {
        HasSamples(m_source) ? FilterSamplesDown(y) : FilterColorsDown(y);
        FilterAcross(m_filtered.data(), m_workingBits, m_across, scaled);
    } else {
        PickPixels(y, scaled);
    }
    if (scaled != target)
        ConvertRow(scaled, m_workingBits, m_source.Palette(), target, m_targetBits, m_across.Targets());
}

void Scaler::PickPixels(int y, BYTE* target) const
{
    const BYTE* row = m_source.Row(m_down.Sources(y).begin).data();
    const int width = m_across.Targets();
    // Set only if the step is 1 and no target pixel was clamped to an edge: 10 targets that reach
    // just 8 sources repeat some, and must be picked singly.
    if (m_copiesAcross) {
        CopyPixels(row, m_across.Reach().begin, target, 0, width, m_workingBits);
        return;
    }
    WithDepth(m_workingBits, [&]<int kBits> {
        for (int x = 0; x < width; ++x)
            CopyPixel<kBits>(row, m_across.Sources(x).begin, target, x);
    });
}

void Scaler::FilterSamplesDown(int y)
{
    const Run rows = m_down.Sources(y);
    const std::span weights(m_down.Weights(y), rows.Length());
    const BYTE* top = m_source.Row(rows.begin).data() + RowBytes(m_across.Reach().begin, m_workingBits);
    const int bytes = RowBytes(m_across.Reach().Length(), m_workingBits);
    if (m_workingBits > 32)
        FilterDownPlain<WORD>(top, m_source.Pitch(), weights, m_filtered.data(), bytes / sizeof(WORD));
    else
        FilterDown(top, m_source.Pitch(), weights, m_filtered.data(), bytes);
}

void Scaler::FilterColorsDown(int y)
{
    const Run rows = m_down.Sources(y);
    const Run columns = m_across.Reach();
    const int bits = m_source.BitsPerPixel();
    // The sums outlive the call, so they must be cleared for each row.
    std::ranges::fill(m_sums, 0);
    for (int tap = 0; tap < rows.Length(); ++tap) {
        // `ConvertRow` takes no first column, so the columns in reach are moved to the start of a
        // buffer first.
        CopyPixels(m_source.Row(rows.begin + tap).data(), columns.begin, m_stored.data(), 0, columns.Length(),
                   bits);
        ConvertRow(m_stored.data(), bits, m_source.Palette(), m_colors.data(), m_workingBits,
                   columns.Length());
        std::ranges::transform(
            m_sums, m_colors, m_sums.begin(),
            [weight = m_down.Weights(y)[tap]](int sum, BYTE sample) { return sum + weight * sample; });
    }
    // Rounds once, after all rows are in: bytes 10 and 13 with weights of 8192 each sum to 188416,
    // which gives 12.
    std::ranges::transform(m_sums, m_filtered.begin(), RoundSum<BYTE>);
}

} // namespace kit
