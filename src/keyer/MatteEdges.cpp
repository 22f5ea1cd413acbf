// Near an edge the two unknowns of C = a F + (1 - a) B can be seen: pure backdrop and pure subject lie a few
// pixels away. A fixed pattern of probes looks for them.

#include "keyer/Matte.h"

#include "keyer/Bits.h"
#include "keyer/Forms.h"

#include "framework/Numbers.h"

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace keyer {
namespace {

constexpr int kProbesPerRing = 8;
/// The opacity by which a subject's colour is distrusted for each unit that the pixel lies off its line.
constexpr int kPenaltyPerUnit = 2;
/// How many noise widths off the line a pixel may lie for free, and how many make a strand visible.
constexpr int kFreeWidths = 2;
constexpr int kStrandWidths = 4;
/// The texture of a subject explains this much transparency as well as the backdrop does.
constexpr int kTextureAlpha = 12;
/// A colour paler than the dimmest backdrop counts as a subject only if no veil before a backdrop lit at
/// least as brightly as the dimmest explains it. The grey is taken to be a white veil's; where it vouches for
/// more opacity than this, a veil as dim as this share of white is also tried, which needs a brighter
/// backdrop; unless a white veil would leave a backdrop behind it dimmer than this share of the dimmest,
/// which a veil before the backdrop's dim parts does not, while one before a bluish sky does. And only if few
/// probes found an opaque subject, as they do in the soft edge of one, or the colour is no mixture with those
/// they found, or no backdrop is seen within reach for it to be mixed with.
constexpr int kPaleGreyAlpha = 80;
constexpr int kPaleLeastWhite = 500;
constexpr int kPaleFarBelow = 700;
constexpr int kPaleMostSubjects = 4;
/// A colour on the ray from black through a pale subject nearby is that subject lit otherwise if it lies
/// within this many noise widths of the ray for each multiple of the subject's brightness, and nearer to it
/// than to the ray through the backdrop.
constexpr int kShadeWidths = 12;
/// The share of the dimmest backdrop, in thousandths, over which such a colour turns opaque.
constexpr int kPaleRamp = 100;
/// A colour counts as a mixture of a subject and the backdrop if it lies within this many noise widths of
/// one, with at most this much of the subject, and with a backdrop lit at least this fraction as brightly as
/// its dimmest.
constexpr int kMixedWidths = 6;
constexpr double kMixedMost = 0.95;
constexpr double kMixedDimmest = 0.8;
/// A mixture through a veil needs at least this much of the subject, and a subject whose colour spans with
/// the backdrop and white at least this volume for its own square.
constexpr double kVeiledLeastSubject = 0.05;
constexpr double kVeiledLeastVolume = 20;
/// A colour of the backdrop's hue with more grey than this many noise widths, for which the grey vouches for
/// no more than this opacity, and no darker than the dimmest backdrop, is a thin veil before a lit backdrop
/// or a paler shade of its hue lit brightly. A veil lets the backdrop be seen around it or through its
/// thicker parts, so one with no backdrop seen within reach is such a shade. So is one darker than the
/// dimmest backdrop, which the rule for pale shades may take for a mixture of a pale subject beside it with
/// the backdrop seen through its rim.
constexpr int kThinGreyWidths = 4;
constexpr int kThinMost = 40;
/// A translucent colour this near an opaque subject may be its soft edge, and tells of no veil, nor is a thin
/// shade there a subject beyond doubt.
constexpr int kThinOpaqueReach = 2;

/// What `m_thin` holds of a pixel until `KeepThinShades` has judged it.
enum ThinMark : std::uint8_t
{
    kThinShade = 1,
    /// With no backdrop seen plainly within reach.
    kThinUnseen = 2,
    /// A pale shade darker than the dimmest backdrop that is just as thin.
    kThinPaleShade = 4,
};

/// Leaves a value as it is from twice the threshold on, and ramps it down to 0 at the threshold.
int Knee(int value, int threshold)
{
    return std::clamp(2 * (value - threshold), 0, std::max(value, 0));
}

/// A run of pixels to probe, and where `ProbeRow` puts what it finds; each from the run's first pixel.
struct RowToProbe
{
    int count;
    const std::uint8_t* alpha;
    const std::uint8_t* red;
    const std::uint8_t* green;
    const std::uint8_t* blue;
    std::int16_t* backdropRed;
    std::int16_t* backdropGreen;
    std::int16_t* backdropBlue;
    std::uint8_t* backdropCount;
    std::uint32_t* subjects;
    /// Below this a pixel is not opaque but for noise.
    int leastOpaque;
};

using ProbeOffsets = std::span<const int>;

/// `ProbeRow`'s loops, for each of its forms.
[[gnu::always_inline]] inline void ProbeAlong(const RowToProbe& row, ProbeOffsets offsets,
                                              ProbeOffsets halfBacks)
{
    const int count = row.count;
    const std::uint8_t* const alpha = row.alpha;
    const std::uint8_t* const red = row.red;
    const std::uint8_t* const green = row.green;
    const std::uint8_t* const blue = row.blue;
    std::int16_t* const backdropRed = row.backdropRed;
    std::int16_t* const backdropGreen = row.backdropGreen;
    std::int16_t* const backdropBlue = row.backdropBlue;
    std::uint8_t* const backdropCount = row.backdropCount;
    std::uint32_t* const subjects = row.subjects;
    const int leastOpaque = row.leastOpaque;
    for (int i = 0; i < std::ssize(offsets); ++i) {
        const int at = offsets[i];
        const int back = halfBacks[i];
        const std::uint32_t bit = 1u << i;
        // Without branches, or the loops are not vectorised.
#pragma GCC ivdep
        for (int x = 0; x < count; ++x) {
            const auto isBackdrop = static_cast<std::uint8_t>(-static_cast<int>(alpha[x + at] == 0));
            backdropRed[x] = static_cast<std::int16_t>(backdropRed[x] + (red[x + at] & isBackdrop));
            backdropGreen[x] = static_cast<std::int16_t>(backdropGreen[x] + (green[x + at] & isBackdrop));
            backdropBlue[x] = static_cast<std::int16_t>(backdropBlue[x] + (blue[x + at] & isBackdrop));
            backdropCount[x] = static_cast<std::uint8_t>(backdropCount[x] + (isBackdrop & 1));
        }
#pragma GCC ivdep
        for (int x = 0; x < count; ++x) {
            const bool between = (alpha[x] != kOpaque) | (alpha[x + back] < leastOpaque);
            const bool subject = (alpha[x + at] == kOpaque) & between;
            subjects[x] |= bit & -static_cast<std::uint32_t>(subject);
        }
    }
}

void ProbeAlongPlain(const RowToProbe& row, ProbeOffsets offsets, ProbeOffsets halfBacks)
{
    ProbeAlong(row, offsets, halfBacks);
}

[[gnu::target("avx2")]] void ProbeAlongAvx2(const RowToProbe& row, ProbeOffsets offsets,
                                            ProbeOffsets halfBacks)
{
    ProbeAlong(row, offsets, halfBacks);
}

} // namespace

void Matte::FindPaleShades()
{
    m_pale.assign(m_alpha.size(), 0);
    m_anyPale = false;
    for (std::size_t i = 0; m_reach > 0 && i < m_pale.size(); ++i) {
        const int alpha = m_alpha[i];
        if (alpha <= kNotNoise || alpha == kOpaque)
            continue;
        const int pale = PaleAlpha(ColorOf(m_image.pixels[i]), alpha);
        if (pale > alpha) {
            m_pale[i] = static_cast<std::uint8_t>(pale);
            m_anyPale = true;
        }
    }
}

void Matte::FindThinShades()
{
    m_thin.assign(m_alpha.size(), 0);
    m_anyThin = false;
    // Without a backdrop the screens' tolerances are too wide to tell a thin veil.
    if (m_reach == 0 || !m_settings.backdrop)
        return;
    const int count = static_cast<int>(m_thin.size());
    m_screens[0].MarkThin(m_image.pixels, m_thin.data(), count, kThinGreyWidths * m_noise, kThinMost);
    // Pixels that vanish by their colour are brought back only for strands.
    const int least = m_settings.strands ? 0 : 1;
    const std::uint8_t* const alpha = m_alpha.data();
    const std::uint8_t* const pale = m_pale.data();
    std::uint8_t* const thin = m_thin.data();
    // A pale shade that is just as thin is marked apart: the rule for pale shades keeps it unless it takes it
    // for a mixture, which `KeepThinShades` looks into.
    int any = 0;
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        const int marked = thin[i] & (alpha[i] >= least) & (alpha[i] < kOpaque - kNotNoise);
        const int isPale = pale[i] != 0;
        thin[i] = static_cast<std::uint8_t>((marked & (isPale ^ 1)) * kThinShade |
                                            (marked & isPale) * kThinPaleShade);
        any |= thin[i];
    }
    m_anyThin = any != 0;
}

void Matte::KeepThinShades()
{
    if (!m_anyThin)
        return;
    const int width = m_image.width;
    const int height = m_image.height;
    // Those with no backdrop seen plainly within reach are marked so; mostly there are none. A pale shade
    // only where it is refined, for elsewhere it keeps its opacity as a pale shade anyway.
    int any = 0;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* const thin = &m_thin[static_cast<std::size_t>(y) * width];
        const std::uint8_t* const nearby = &m_nearby[y * m_nearbyStride];
#pragma GCC ivdep
        for (int x = 0; x < width; ++x) {
            const int kinds = nearby[x];
            const int refined = (kinds & (kEdge | kBareBackdrop)) == kEdge;
            const int open = (kinds & kBareBackdrop) == 0;
            const int shade = (thin[x] & kThinShade) != 0;
            const int paleShade = (thin[x] & kThinPaleShade) != 0;
            thin[x] =
                static_cast<std::uint8_t>(thin[x] | ((shade & open) | (paleShade & refined)) * kThinUnseen);
            any |= thin[x];
        }
    }
    if ((any & kThinUnseen) == 0) {
        std::ranges::fill(m_thin, 0);
        return;
    }

    const int close = std::min(kThinOpaqueReach, m_reach);
    const int beyond = m_reach - close;
    // Which pixels have an opaque one within `close`, written `close` to the right of and below their pixels.
    const int opaqueStride = width + close;
    m_thinOpaque.assign(static_cast<std::size_t>(opaqueStride) * (height + close), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* const alpha = &m_alpha[y * width];
        std::uint8_t* const marks = &m_thinOpaque[(y + close) * opaqueStride + close];
#pragma GCC ivdep
        for (int x = 0; x < width; ++x)
            marks[x] = alpha[x] >= kOpaque - kNotNoise;
    }
    SpreadBits(m_thinOpaque, 1, 2 * close + 1);
    SpreadBits(m_thinOpaque, opaqueStride, 2 * close + 1);
    // Backdrop seen through a veil, away from any opaque subject that it could be a soft edge of, within
    // `beyond`.
    const int seenStride = width + beyond;
    m_thinSeen.assign(static_cast<std::size_t>(seenStride) * (height + beyond), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* const alpha = &m_alpha[y * width];
        const std::uint8_t* const pale = &m_pale[y * width];
        const std::uint8_t* const thin = &m_thin[y * width];
        const std::uint8_t* const opaque = &m_thinOpaque[y * opaqueStride];
        std::uint8_t* const marks = &m_thinSeen[(y + beyond) * seenStride + beyond];
#pragma GCC ivdep
        for (int x = 0; x < width; ++x)
            marks[x] = static_cast<std::uint8_t>((alpha[x] > kNotNoise) & (alpha[x] < kOpaque - kNotNoise) &
                                                 (pale[x] == 0) & (thin[x] == 0) & (opaque[x] == 0));
    }
    SpreadBits(m_thinSeen, 1, 2 * beyond + 1);
    SpreadBits(m_thinSeen, seenStride, 2 * beyond + 1);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* const thin = &m_thin[static_cast<std::size_t>(y) * width];
        std::uint8_t* const pale = &m_pale[static_cast<std::size_t>(y) * width];
        const std::uint8_t* const seen = &m_thinSeen[y * seenStride];
        const std::uint8_t* const opaque = &m_thinOpaque[y * opaqueStride];
#pragma GCC ivdep
        for (int x = 0; x < width; ++x) {
            const int kept = ((thin[x] & kThinUnseen) != 0) & (seen[x] == 0) & (opaque[x] == 0);
            // The probes of a pale shade's neighbours read its opacity as a pale shade, which stays.
            pale[x] = static_cast<std::uint8_t>(pale[x] | -(kept & ((thin[x] & kThinShade) != 0)));
            thin[x] = static_cast<std::uint8_t>(kept);
        }
    }
}

// Backdrop seen within half the reach could make a pale shade a mixture with it. The probes of the inner
// rings, at most half the probes' radius away, can rely on the shades that are left, so nothing beyond the
// reach counts.
void Matte::FindPaleSubjects()
{
    const int width = m_image.width;
    const int height = m_image.height;
    const int half = m_reach - (m_probeRadius + 1) / 2;
    m_paleStride = width + half;
    m_paleSubjects.assign(static_cast<std::size_t>(m_paleStride) * (height + half), 0);
    if (!m_anyPale)
        return;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* const alpha = &m_alpha[y * width];
        const std::uint8_t* const pale = &m_pale[y * width];
        std::uint8_t* const seen = &m_paleSubjects[(y + half) * m_paleStride + half];
#pragma GCC ivdep
        for (int x = 0; x < width; ++x)
            seen[x] = static_cast<std::uint8_t>((alpha[x] < kOpaque - kNotNoise) & (pale[x] == 0));
    }
    SpreadBits(m_paleSubjects, 1, 2 * half + 1);
    SpreadBits(m_paleSubjects, m_paleStride, 2 * half + 1);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* const pale = &m_pale[y * width];
        std::uint8_t* const subjects = &m_paleSubjects[y * m_paleStride];
#pragma GCC ivdep
        for (int x = 0; x < width; ++x)
            subjects[x] = static_cast<std::uint8_t>((pale[x] != 0) & (subjects[x] == 0));
    }
}

/// A bluish sky before blue, say, reads as translucent by its colour wherever the backdrop is in sight, as a
/// dark subject's soft edge would. But where the same colour lies farther in and is a subject, and is no
/// mixture of another subject in sight, a colour on the line from the backdrop to it is a mixture of the two.
int Matte::TowardsPaleSubjects(int x, int y, Color color, Color backdrop, const Surroundings& around) const
{
    if (!PaleSubjectWithinReach(x, y))
        return 0;
    const int width = m_image.width;
    const int height = m_image.height;
    const Color offset = color - backdrop;
    const int offsetSquared = offset.Dot(offset);
    const double tolerance = kMixedWidths * m_noise;
    int most = 0;
    for (int i = kProbesPerRing; i < kProbes; ++i) {
        const int right = std::clamp(x + m_probes[i].right, 0, width - 1);
        const int down = std::clamp(y + m_probes[i].down, 0, height - 1);
        if (!m_paleSubjects[down * m_paleStride + right])
            continue;
        const int at = down * width + right;
        const int pale = m_pale[at];
        const Color subject = ColorOf(m_image.pixels[at]);
        if (MixesWithSubject(subject, around))
            continue;
        const Color line = subject - backdrop;
        const int along = offset.Dot(line);
        const int lineSquared = line.Dot(line);
        if (along <= 0 || lineSquared == 0)
            continue;
        const double place = std::min(static_cast<double>(along) / lineSquared, 1.0);
        const double miss = std::sqrt(std::max(offsetSquared - place * along, 0.0));
        if (miss <= tolerance)
            most = std::max(most, static_cast<int>(place * pale));
    }
    return most;
}

/// Clothes of a paler shade of the backdrop's hue, where the light falls brightly on them, can be as bright
/// and as saturated as the backdrop, and their grey then vouches for little. But light scales a subject's
/// colour: a colour on the ray from black through a pale subject beyond doubt within reach is the same
/// subject. A veil before the backdrop also makes pale shades, which differ by more than light as its opacity
/// varies; but backdrop is seen through its thinner parts, so none of them is a subject beyond doubt.
int Matte::ShadeOfPaleSubject(int x, int y, Color color) const
{
    if (!PaleSubjectWithinReach(x, y))
        return 0;
    const int width = m_image.width;
    const int height = m_image.height;
    const double colorSquared = color.Dot(color);
    // How far the colour lies from the ray through another, and how far along it in multiples of that one.
    const auto offRay = [&](Color through, double& scale) {
        const int along = color.Dot(through);
        if (along <= 0)
            return std::numeric_limits<double>::infinity();
        scale = static_cast<double>(along) / through.Dot(through);
        return std::sqrt(std::max(colorSquared - scale * along, 0.0));
    };
    double scale = 0;
    const double offBackdrop = offRay(ScreenFor(m_screens, color).Backdrop(), scale);
    int most = 0;
    for (const PlacedProbe& probe : m_probes) {
        const int right = std::clamp(x + probe.right, 0, width - 1);
        const int down = std::clamp(y + probe.down, 0, height - 1);
        const int pale = m_pale[down * width + right];
        if (pale <= most || !m_paleSubjects[down * m_paleStride + right])
            continue;
        const double miss = offRay(ColorOf(m_image.pixels[down * width + right]), scale);
        if (miss <= kShadeWidths * m_noise * scale && miss < offBackdrop)
            most = pale;
    }
    return most;
}

// Three rings, each half as wide as the one around it and turned against it, within a square of the reach.
void Matte::PlaceProbes()
{
    const int width = m_image.width;
    for (int i = 0; i < kProbes; ++i) {
        const int ring = i / kProbesPerRing;
        const double radius = std::ldexp(m_probeRadius, -ring);
        const double angle = (i + ring / 2.0) * 2 * std::numbers::pi / kProbesPerRing;
        const int right = std::clamp(qel::Round(radius * std::cos(angle)), -m_reach, m_reach);
        const int down = std::clamp(qel::Round(radius * std::sin(angle)), -m_reach, m_reach);
        m_probes[i] = {right, down, down * width + right, -down / 2 * width - right / 2};
    }
}

Matte::Surroundings Matte::Probe(int x, int y) const
{
    const int width = m_image.width;
    const int height = m_image.height;
    const int centre = y * width + x;
    // Away from the sides, which is nearly everywhere, the probes' places are fixed offsets.
    const bool inside = x >= m_reach && x < width - m_reach && y >= m_reach && y < height - m_reach;
    const auto place = [&](int right, int down, int offset) {
        return inside ? centre + offset
                      : std::clamp(y + down, 0, height - 1) * width + std::clamp(x + right, 0, width - 1);
    };
    // Grey cloth beside purple has the colour of purple mixed with green. So a pixel that looks opaque counts
    // as a mixture only if it also lies between the subject and the backdrop in the picture.
    const auto liesBetween = [&](const PlacedProbe& probe) {
        return m_alpha[centre] != kOpaque ||
               m_alpha[place(-probe.right / 2, -probe.down / 2, probe.halfBack)] < kOpaque - kNotNoise;
    };

    Surroundings around;
    for (const PlacedProbe& probe : m_probes) {
        const int at = place(probe.right, probe.down, probe.offset);
        if (m_alpha[at] == 0) {
            around.backdropSum = around.backdropSum + ColorOf(m_image.pixels[at]);
            ++around.backdropCount;
        } else if (m_alpha[at] == kOpaque && liesBetween(probe)) {
            around.subjects[around.subjectCount++] = &m_image.pixels[at];
        }
    }
    return around;
}

// The same probes as `Probe`, each in one pass along the row, which the compiler vectorises.
void Matte::ProbeRow(int y, int first, int last)
{
    const int count = last - first + 1;
    for (auto* sums : {&m_backdropRed, &m_backdropGreen, &m_backdropBlue})
        sums->assign(count, 0);
    m_backdropCount.assign(count, 0);
    m_subjectProbes.assign(count, 0);
    m_probedFirst = first;
    m_probedLast = last;

    const std::size_t start = static_cast<std::size_t>(y) * m_image.width + first;
    const RowToProbe row = {count,
                            &m_alpha[start],
                            &m_red[start],
                            &m_green[start],
                            &m_blue[start],
                            m_backdropRed.data(),
                            m_backdropGreen.data(),
                            m_backdropBlue.data(),
                            m_backdropCount.data(),
                            m_subjectProbes.data(),
                            kOpaque - kNotNoise};
    std::array<int, kProbes> offsets;
    std::array<int, kProbes> halfBacks;
    std::ranges::transform(m_probes, offsets.begin(), &PlacedProbe::offset);
    std::ranges::transform(m_probes, halfBacks.begin(), &PlacedProbe::halfBack);
    if (g_forms.avx2)
        ProbeAlongAvx2(row, offsets, halfBacks);
    else
        ProbeAlongPlain(row, offsets, halfBacks);
}

Matte::Surroundings Matte::Around(int x, int y) const
{
    if (x < m_probedFirst || x > m_probedLast)
        return Probe(x, y);
    const int i = x - m_probedFirst;
    Surroundings around;
    around.backdropSum = {m_backdropRed[i], m_backdropGreen[i], m_backdropBlue[i]};
    around.backdropCount = m_backdropCount[i];
    const Pixel* const centre = &m_image.pixels[static_cast<std::size_t>(y) * m_image.width + x];
    for (std::uint32_t bits = m_subjectProbes[i]; bits != 0; bits &= bits - 1)
        around.subjects[around.subjectCount++] = centre + m_probes[std::countr_zero(bits)].offset;
    return around;
}

Matte::Estimate Matte::Refine(int x, int y) const
{
    const Color color = ColorOf(m_image.Row(y)[x]);
    const int byColor = m_alpha[y * m_image.width + x];
    // A thin shade with no backdrop near it is a subject; `KeepThinShades` found it so.
    if (m_thin[y * m_image.width + x])
        return FromColor(color, kOpaque);
    if (byColor == 0 && !m_settings.strands)
        return FromColor(color, byColor);

    const Surroundings around = Around(x, y);
    if (around.backdropCount == 0) {
        // The test for a mixture costs the most, so it comes last.
        const int pale = byColor <= kNotNoise ? PaleAlpha(color, byColor)
                                              : std::max<int>(m_pale[y * m_image.width + x], byColor);
        const int subject = pale > byColor ? pale : ShadeOfPaleSubject(x, y, color);
        const bool kept =
            subject > byColor && (around.subjectCount <= kPaleMostSubjects ||
                                  !BackdropSeenWithinReach(x, y) || !MixesWithSubject(color, around));
        return FromColor(color, kept ? subject : byColor);
    }

    const Color backdrop = around.backdropSum.Scaled(1, around.backdropCount);
    const int least = std::max({byColor, AlphaAgainst(backdrop, color), DarkerThan(backdrop, color)});
    const int alpha =
        std::max(Unmix(color, {least, backdrop}, around), TowardsPaleSubjects(x, y, color, backdrop, around));
    return {std::max(alpha, Protection(m_settings.protectedColors, color)), backdrop};
}

/// The opacity of a grey subject over a known backdrop. Any subject outside the wedge has at most that.
int Matte::AlphaAgainst(Color backdrop, Color color) const
{
    const Screen& screen = ScreenFor(m_screens, backdrop);
    const int whole = std::max<int>(screen.Share(backdrop), 1);
    const int share = screen.Share(color);
    const int alpha = kOpaque - Knee(share, screen.Solid()) * kOpaque / whole;
    const int noise = m_noise * kOpaque / std::max(backdrop.Chroma(), 1);
    return Knee(alpha, kStrandWidths * noise);
}

/// Whether the colour is a mixture of a subject in sight with the backdrop lit no dimmer than at its dimmest,
/// which a soft edge is. The two shares come from a least-squares fit, and the colour must lie within a few
/// noise widths of it.
bool Matte::MixesWithSubject(Color color, const Surroundings& around) const
{
    const Screen& screen = ScreenFor(m_screens, color);
    const Color backdrop = screen.Backdrop();
    const double dimmest = static_cast<double>(screen.Clear()) / kWholeShare * kMixedDimmest;
    const double tolerance = kMixedWidths * m_noise;
    const double bb = backdrop.Dot(backdrop);
    const double cb = color.Dot(backdrop);
    for (const Pixel* pixel : std::span(around.subjects, around.subjectCount)) {
        const Color subject = ColorOf(*pixel);
        const double ss = subject.Dot(subject);
        const double sb = subject.Dot(backdrop);
        const double cs = color.Dot(subject);
        const double determinant = ss * bb - sb * sb;
        if (determinant <= 0)
            continue;
        const double ofSubject = (cs * bb - cb * sb) / determinant;
        const double ofBackdrop = (cb * ss - cs * sb) / determinant;
        if (ofSubject < 0 || ofSubject > kMixedMost || ofBackdrop <= 0)
            continue;
        const auto miss = [&](int of, int bySubject, int byBackdrop) {
            const double left = of - ofSubject * bySubject - ofBackdrop * byBackdrop;
            return left * left;
        };
        const double missed = miss(color.red, subject.red, backdrop.red) +
                              miss(color.green, subject.green, backdrop.green) +
                              miss(color.blue, subject.blue, backdrop.blue);
        if (missed <= tolerance * tolerance && ofBackdrop / (1 - ofSubject) >= dimmest)
            return true;
    }
    return MixesThroughVeil(color, around);
}

// Through a white veil the colour is x S + y B + z W, which three colours that are not on one plane through
// black always give: only the parts' signs and sizes can tell. A grey subject lies on the line of the veil,
// and leaves it undecided.
bool Matte::MixesThroughVeil(Color color, const Surroundings& around) const
{
    const Screen& screen = ScreenFor(m_screens, color);
    const Color backdrop = screen.Backdrop();
    const double dimmest = static_cast<double>(screen.Clear()) / kWholeShare * kMixedDimmest;
    const Color white = {kOpaque, kOpaque, kOpaque};
    const auto determinant = [](Color a, Color b, Color c) {
        return static_cast<double>(a.red) * (b.green * c.blue - b.blue * c.green) -
               static_cast<double>(b.red) * (a.green * c.blue - a.blue * c.green) +
               static_cast<double>(c.red) * (a.green * b.blue - a.blue * b.green);
    };
    for (const Pixel* pixel : std::span(around.subjects, around.subjectCount)) {
        const Color subject = ColorOf(*pixel);
        const double whole = determinant(subject, backdrop, white);
        // Nearly grey subjects make the parts unstable.
        if (std::abs(whole) < kVeiledLeastVolume * subject.Dot(subject))
            continue;
        const double ofSubject = determinant(color, backdrop, white) / whole;
        const double ofBackdrop = determinant(subject, color, white) / whole;
        const double ofVeil = determinant(subject, backdrop, color) / whole;
        if (ofSubject < kVeiledLeastSubject || ofSubject > kMixedMost || ofBackdrop <= 0 || ofVeil < 0 ||
            ofSubject + ofVeil >= 1)
            continue;
        if (ofBackdrop / (1 - ofSubject - ofVeil) >= dimmest)
            return true;
    }
    return false;
}

/// A shadow on the backdrop darkens its colour and keeps its grey, and a dark subject mixed with it darkens
/// both. With no backdrop in sight, a colour darker than the dimmest backdrop that still has grey is neither:
/// it is a subject of nearly the backdrop's hue, such as clothes of a paler shade of it or a bluish sky
/// before blue.
int Matte::PaleAlpha(Color color, int alpha) const
{
    if (alpha == 0 || alpha == kOpaque)
        return alpha;
    const Screen& screen = ScreenFor(m_screens, color);
    const std::int16_t grey = screen.Grey(color);
    if (grey <= kFreeWidths * m_noise)
        return alpha;
    const int greyAlpha = screen.GreyAlphaOf(grey);
    // The backdrop that would lie behind it, if the grey were a veil's of the opacity given.
    const int shown = std::max<int>(screen.Share(color), 0) * kOpaque;
    const int dimmest = screen.Clear();
    const int ramp = std::max(dimmest * kPaleRamp / kFull, 1);
    const auto paleBelow = [&](int veilAlpha, int least) {
        // Mostly the backdrop behind is no dimmer than the least, and the shade no paler than the key says:
        // known without dividing.
        if (veilAlpha >= kOpaque || shown >= least * (kOpaque - veilAlpha))
            return 0;
        const int behind = shown / (kOpaque - veilAlpha);
        return std::clamp((least - behind) * kOpaque / ramp, 0, kOpaque);
    };
    if (greyAlpha <= kPaleGreyAlpha)
        return std::max(alpha, paleBelow(greyAlpha, dimmest));
    return std::max({alpha, paleBelow(greyAlpha * kFull / kPaleLeastWhite, dimmest),
                     paleBelow(greyAlpha, dimmest * kPaleFarBelow / kFull)});
}

/// No subject gives off light, so a pixel darker than the backdrop beside it holds at most as much of that
/// backdrop as its brightness allows. Brightness keeps full resolution where a camera's colour does not.
int Matte::DarkerThan(Color backdrop, Color color) const
{
    const auto luma = [](Color of) { return (77 * of.red + 150 * of.green + 29 * of.blue + 128) >> 8; };
    const int behind = luma(backdrop);
    if (behind == 0)
        return 0;
    const int alpha = kOpaque - std::min(luma(color), behind) * kOpaque / behind;
    return Knee(alpha, kStrandWidths * m_noise * kOpaque / behind);
}

/// A pixel that lies on the line from the backdrop to a nearby subject colour is a mixture of the two, in the
/// proportion of its place on that line. Colours that are themselves mixtures give too high an opacity, so
/// the lowest that fits is taken.
int Matte::Unmix(Color color, Estimate estimate, const Surroundings& around) const
{
    if (estimate.alpha == 0)
        return 0;
    const Color offset = color - estimate.backdrop;
    const int offsetSquared = offset.Dot(offset);
    int lowest = kOpaque;
    for (const Pixel* subject : std::span(around.subjects, around.subjectCount)) {
        const Color line = ColorOf(*subject) - estimate.backdrop;
        const int along = offset.Dot(line);
        const int lineSquared = line.Dot(line);
        if (along <= 0 || along * kOpaque >= std::min(lowest, estimate.alpha) * lineSquared)
            continue;
        const float place = static_cast<float>(along) / lineSquared;
        const float miss = std::sqrt(std::max(offsetSquared - place * along, 0.0f));
        const int penalty = std::max(static_cast<int>(miss) - kFreeWidths * m_noise, 0) * kPenaltyPerUnit;
        lowest = std::min(lowest, static_cast<int>(place * kOpaque) + penalty);
    }
    return std::min(estimate.alpha, kOpaque - Knee(kOpaque - lowest, kTextureAlpha + 2 * m_noise));
}

} // namespace keyer
