/*
 * Finds how opaque each pixel of an image is against the backdrop, and what colour remains once
 * the backdrop is taken out. Prepare keys every pixel by its own colour and then marks which kinds
 * of pixel lie within reach of each; SolveRow refines only those marked as edges from their
 * surroundings and passes the rest through. Prepare must therefore run first, and its order of
 * steps matters, since the reach shrinks on the way and later steps read what earlier ones left.
 * SolveRow also writes to members, so two threads cannot solve rows of one matte at once.
 */
#include "keyer/Matte.h"

#include "keyer/Bits.h"

#include "framework/Numbers.h"

#include <algorithm>
#include <cmath>

namespace keyer {
namespace {

std::uint8_t Level(const Settings& settings, int alpha)
{
    // Zero density gives an exponent of 1 and changes nothing; positive density raises the middle
    // opacities, negative lowers them, and 0 and 255 stay put. At half of kFull the exponent is
    // 0.5, so an alpha of 64 comes to about 128 before the other levels.
    const double exponent = std::exp2(-2.0 * settings.density / kFull);
    const double level = std::pow(static_cast<double>(alpha) / kOpaque, exponent) * kFull;
    // This needs inWhite to differ from inBlack. What lies outside the two is held to the nearer
    // end.
    const double position =
        std::clamp((level - settings.inBlack) / (settings.inWhite - settings.inBlack), 0.0, 1.0);
    // An outBlack above zero gives even bare backdrop some opacity, which Subject has to allow
    // for.
    return qel::Round<std::uint8_t>(std::lerp(settings.outBlack, settings.outWhite, position) * kOpaque /
                                    kFull);
}

// Keeps a colour that is multiplied by its opacity within 0 and that opacity, as subtracting a
// backdrop can go past either end.
Color Limit(Color color, int most)
{
    return {std::clamp(color.red, 0, most), std::clamp(color.green, 0, most),
            std::clamp(color.blue, 0, most)};
}

} // namespace

void Matte::Prepare(const Settings& settings, const Image& given)
{
    // Whether the colour was subsampled counts only where it would be rebuilt.
    const bool reaches = settings.mode == QelKeyByNeighbourhood && settings.reach >= 2 * kColorReach;
    const ColorPattern pattern = reaches ? ColorPatternOf(given) : ColorPattern();
    // Settle comes before any copying, because it decides whether the copy needs a margin.
    const bool rebuilt = Settle(settings, pattern.IsSubsampled());
    // Without the step the caller's pixels are read in place, so they must stay alive until the
    // last row is solved.
    if (!m_smoothed)
        return KeyImage(given, rebuilt, pattern.PlaceX(), pattern.PlaceY());
    KeyImage(Padded(given.width, given.height,
                    [&](int y, Pixel* row) {
                        std::transform(given.Row(y), given.Row(y) + given.width, row, WithOriginal);
                    }),
             rebuilt, pattern.PlaceX(), pattern.PlaceY());
}

void Matte::Prepare(const Settings& settings, int width, int height, bool subsampled, int placeX, int placeY,
                    const std::function<void(int y, Pixel* row)>& read)
{
    // The rows always go into the matte's own buffer here, with or without a margin, so the source
    // is needed only during this call.
    const bool rebuilt = Settle(settings, subsampled);
    KeyImage(Padded(width, height, read), rebuilt, placeX, placeY);
}

bool Matte::Settle(const Settings& settings, bool subsampled)
{
    m_settings = settings;
    m_screens = ScreensOf(settings);
    // In the other modes a reach of zero switches the whole neighbourhood off, and each pixel is
    // keyed by colour alone.
    m_reach = settings.mode == QelKeyByNeighbourhood ? settings.reach : 0;
    m_noise = ToChannel(settings.noise);
    // The costly power is worked out once for each of the 256 opacities, and pixels only look it
    // up.
    for (int alpha = 0; alpha <= kOpaque; ++alpha)
        m_levels[alpha] = Level(settings, alpha);
    m_levelsAsIs = true;
    for (int alpha = 0; alpha <= kOpaque; ++alpha)
        m_levelsAsIs = m_levelsAsIs && m_levels[alpha] == alpha;

    const bool rebuilt = m_reach >= 2 * kColorReach && subsampled;
    // The step among neighbours reads the estimates of pixels as far as `kSmoothReach`, which the
    // neighbourhood gives up in its turn; beyond the image's sides too, where they are keyed as any other.
    m_smoothed = m_reach - (rebuilt ? kColorReach : 0) >= 2 * kSmoothReach;
    // A rebuild needs twice kColorReach and uses up one of them, so at least kColorReach is left.
    // This makes that enough for the step, and so a rebuilt image always has a padded copy to be
    // rebuilt in.
    static_assert(kColorReach >= 2 * kSmoothReach, "colour is rebuilt only where the step is taken");
    return rebuilt;
}

void Matte::KeyImage(const Image& image, bool rebuilt, int placeX, int placeY)
{
    m_image = image;

    KeyByColor();
    // The rebuilt colour depends on pixels as far as `kColorReach`, which the neighbourhood gives up, so that
    // nothing beyond the reach counts. It is rebuilt only where the step is taken, so in the padded copy,
    // whose pixels keep the colours as they came for the step.
    if (rebuilt) {
        // The padded copy begins `kSmoothReach` before the picture, when it is stepped.
        const int pad = m_smoothed ? kSmoothReach : 0;
        // The margin shifts every pixel, so an odd one swaps even and odd columns and rows: place
        // 1 with a margin of 3 becomes place 0. Without this the colour samples would be sought
        // one pixel off.
        m_colors.Rebuild(m_padded.data(), image.width, image.height, m_alpha, (placeX + pad) & 1,
                         (placeY + pad) & 1);
        m_reach -= kColorReach;
        // Elsewhere the colours and so their opacities are as they were.
        for (const ColorRebuilder::Tile& tile : m_colors.Rebuilt()) {
            for (int y = tile.top; y < tile.bottom; ++y)
                KeyByColor(y * image.width + tile.left, tile.right - tile.left);
        }
    }
    // The probes keep their rings, and those that would reach too far then come in to the reach: the
    // diagonal ones already lie within it.
    m_probeRadius = m_reach;
    if (m_smoothed) {
        m_reach -= kSmoothReach;
        // No row has the number -1, so rows held from the last image cannot be mistaken for rows
        // of this one.
        m_heldRows.fill(-1);
        m_windowRows.fill(-1);
        m_heldFirst = m_heldEnd = 0;
    }
    // The shades and pale subjects come before FindEdges, which reads their maps, and all of these
    // follow the final cut in the reach, which sets the size and spread of the edge map.
    FindPaleShades();
    FindThinShades();
    FindPaleSubjects();
    FindEdges();
    KeepThinShades();
    PlaceProbes();
    SplitChannels();
}

Image Matte::Padded(int given, int rows, const std::function<void(int y, Pixel* row)>& read)
{
    const int pad = m_smoothed ? kSmoothReach : 0;
    const int width = given + 2 * pad;
    const int height = rows + 2 * pad;
    // The buffer keeps its memory from image to image, and the loops below overwrite every pixel
    // of it. The returned image points into it, so it holds only until the next call.
    m_padded.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < rows; ++y) {
        Pixel* const to = &m_padded[static_cast<std::size_t>(y + pad) * width];
        read(y, to + pad);
        // With a margin of 2, a row of a b c becomes a a a b c c c. There must be at least one
        // column and one row to repeat.
        std::fill_n(to, pad, to[pad]);
        std::fill_n(to + pad + given, pad, to[pad + given - 1]);
    }
    // Above and below, the outermost rows repeat.
    for (int y = 0; y < pad; ++y) {
        // Whole padded rows are copied, which fills the corners too, so the sides have to be done
        // first.
        std::copy_n(&m_padded[static_cast<std::size_t>(pad) * width], width,
                    &m_padded[static_cast<std::size_t>(y) * width]);
        std::copy_n(&m_padded[static_cast<std::size_t>(pad + rows - 1) * width], width,
                    &m_padded[static_cast<std::size_t>(pad + rows + y) * width]);
    }
    return {m_padded.data(), width, height};
}

void Matte::KeyByColor()
{
    const int count = m_image.width * m_image.height;
    m_alpha.resize(count);
    KeyByColor(0, count);
}

void Matte::KeyByColor(int first, int count)
{
    std::uint8_t* const alpha = &m_alpha[first];
    const Pixel* const pixels = m_image.pixels + first;
    // All screens work on the same opacities in turn, so these start opaque, also when a rebuilt
    // stretch is keyed for the second time.
    std::fill_n(alpha, count, kOpaque);
    for (const Screen& screen : m_screens)
        screen.KeyRow(pixels, alpha, count);

    if (m_settings.protectedColors.empty())
        return;
    for (int i = 0; i < count; ++i) {
        // Protection can only raise an opacity, so opaque pixels are skipped.
        if (alpha[i] != kOpaque)
            alpha[i] = std::max<int>(alpha[i], Protection(m_settings.protectedColors, ColorOf(pixels[i])));
    }
}

// The kinds are written a reach to the right of and below their pixels, and then spread left and up by two.
void Matte::FindEdges()
{
    const int width = m_image.width;
    m_nearbyStride = width + m_reach;
    m_nearby.assign(static_cast<std::size_t>(m_nearbyStride) * (m_image.height + m_reach), 0);
    if (m_reach == 0)
        return;

    for (int y = 0; y < m_image.height; ++y) {
        const std::uint8_t* const alpha = &m_alpha[y * width];
        const std::uint8_t* const pale = &m_pale[y * width];
        const std::uint8_t* const thin = &m_thin[y * width];
        const std::uint8_t* const paleSubjects = &m_paleSubjects[y * m_paleStride];
        std::uint8_t* const kinds = &m_nearby[(y + m_reach) * m_nearbyStride + m_reach];
#pragma GCC ivdep
        for (int x = 0; x < width; ++x) {
            // A pixel of middling opacity is both subject and backdrop. The kinds are joined by
            // arithmetic without branches, so that the loop can be vectorised.
            const int backdrop = alpha[x] < kOpaque - kNotNoise;
            kinds[x] = static_cast<std::uint8_t>(
                (alpha[x] > kNotNoise) * kSubject | backdrop * kBackdrop |
                (backdrop & (pale[x] == 0)) * kSeenBackdrop | (paleSubjects[x] != 0) * kPaleSubject |
                ((alpha[x] <= kNotNoise) & (pale[x] == 0) & (thin[x] == 0)) * kBareBackdrop);
        }
    }
    // With a reach of 2, the pixel at column 5 is written at 7 and spread over 3 to 7, just the
    // columns that have it within reach. What runs left past a row's start lands in the margin
    // ending the row before, which no pixel reads.
    SpreadBits(m_nearby, 1, 2 * m_reach + 1);
    SpreadBits(m_nearby, m_nearbyStride, 2 * m_reach + 1);
}

void Matte::SplitChannels()
{
    // Without a neighbourhood nothing compares channels, so the arrays are left empty.
    const int count = m_reach == 0 ? 0 : static_cast<int>(m_alpha.size());
    for (auto* channel : {&m_red, &m_green, &m_blue})
        channel->resize(count);
    const Pixel* const pixels = m_image.pixels;
    std::uint8_t* const red = m_red.data();
    std::uint8_t* const green = m_green.data();
    std::uint8_t* const blue = m_blue.data();
#pragma GCC ivdep
    for (int i = 0; i < count; ++i) {
        red[i] = static_cast<std::uint8_t>(pixels[i].red >> 8);
        green[i] = static_cast<std::uint8_t>(pixels[i].green >> 8);
        blue[i] = static_cast<std::uint8_t>(pixels[i].blue >> 8);
    }
}

// Away from the sides, a run of edge pixels is probed together.
void Matte::ProbeRun(int y, int x, const std::uint8_t* nearby)
{
    const int end = m_image.width - m_reach;
    // Near the sides the square of the reach would leave the image, so nothing is probed ahead and
    // Refine is left to deal with the pixel. For a width of 100 and a reach of 8, runs lie within
    // columns 8 to 91.
    if (y < m_reach || y >= m_image.height - m_reach || x < m_reach || x >= end)
        return;
    int last = x;
    while (last + 1 < end && IsEdge(nearby[last + 1]))
        ++last;
    ProbeRow(y, x, last);
}

void Matte::SolveRow(int y, std::uint8_t* alpha, Color* subject)
{
    if (m_smoothed) {
        // Callers count rows and columns of the picture, and the margin is added here.
        SmoothRow(y + kSmoothReach, kSmoothReach, m_image.width - kSmoothReach, alpha, subject);
        return;
    }
    const int width = m_image.width;
    const Pixel* const pixels = m_image.Row(y);
    const std::uint8_t* const byColor = &m_alpha[y * width];
    const std::uint8_t* const nearby = &m_nearby[y * m_nearbyStride];
    const std::uint8_t* const pale = &m_pale[y * width];

    m_probedFirst = 0;
    // An empty range makes the first edge pixel of the row start a new run; the range of the row
    // before would pass for this one's. Pixels must then be taken from left to right.
    m_probedLast = -1;
    const auto refine = [&](int x) {
        if (x > m_probedLast)
            ProbeRun(y, x, nearby);
        return Refine(x, y);
    };

    if (subject) {
        for (int x = 0; x < width; ++x) {
            const Color color = ColorOf(pixels[x]);
            const Estimate estimate =
                IsEdge(nearby[x]) ? refine(x) : FromColor(color, std::max(byColor[x], pale[x]));
            alpha[x] = m_levels[estimate.alpha];
            // Subject takes the opacity as it was before the levels, since that is what tells how
            // much backdrop is in the pixel.
            subject[x] = Subject(color, estimate);
        }
        return;
    }
    SolveRow(y, 0, width, alpha);
}

void Matte::SolveRow(int y, int first, int end, std::uint8_t* alpha)
{
    if (m_smoothed) {
        // The output starts at its first element for the pixel at `first`, not at the row's start.
        SmoothRow(y + kSmoothReach, first + kSmoothReach, end + kSmoothReach, alpha, nullptr);
        return;
    }
    const std::uint8_t* const byColor = &m_alpha[y * m_image.width];
    const std::uint8_t* const nearby = &m_nearby[y * m_nearbyStride];
    const std::uint8_t* const pale = &m_pale[y * m_image.width];
    m_probedFirst = 0;
    m_probedLast = -1;
    const std::uint8_t* const levels = m_levels.data();
    for (int x = first; x < end; ++x) {
        if (!IsEdge(nearby[x])) {
            *alpha++ = levels[std::max(byColor[x], pale[x])];
            continue;
        }
        if (x > m_probedLast)
            ProbeRun(y, x, nearby);
        *alpha++ = levels[Refine(x, y).alpha];
    }
}

bool Matte::BackdropSeenWithinReach(int x, int y) const
{
    // FindEdges has already spread the kinds, so one look covers the whole square around the
    // pixel, itself included.
    return (m_nearby[y * m_nearbyStride + x] & kSeenBackdrop) != 0;
}

bool Matte::PaleSubjectWithinReach(int x, int y) const
{
    return (m_nearby[y * m_nearbyStride + x] & kPaleSubject) != 0;
}

/// With no backdrop in sight, all of the colour's share is taken to be backdrop.
Matte::Estimate Matte::FromColor(Color color, int alpha) const
{
    // At either end there is nothing to divide between subject and backdrop, and full opacity
    // would make the division below one by zero.
    if (alpha == 0 || alpha == kOpaque)
        return {alpha, color};
    const Screen& screen = ScreenFor(m_screens, color);
    // The backdrop fills only the transparent part, so its share is scaled up to what it would be
    // alone. At alpha 51, a colour with 60 percent of the backdrop's share gives 60 * 255 / 204,
    // or 75 percent.
    const int share = std::clamp(screen.Share(color) * kOpaque / (kOpaque - alpha), 0, 2 * kWholeShare);
    return {alpha, screen.Backdrop().Scaled(share, kWholeShare)};
}

Color Matte::Subject(Color color, Estimate estimate) const
{
    const int alpha = estimate.alpha;
    const int leveled = m_levels[alpha];
    // The levels may lift a zero opacity, and then the pixel shows its own colour at that
    // strength. Leaving here also keeps zero out of the division at the end.
    if (alpha == 0)
        return color.Scaled(leveled, kOpaque);

    // Green 200 over a backdrop of 220 at alpha 51 loses 220 * 204 / 255 = 176 and keeps 24,
    // already multiplied by the opacity.
    const Color bare =
        alpha == kOpaque ? color : Limit(color - estimate.backdrop.Scaled(kOpaque - alpha, kOpaque), alpha);
    Color clean = ScreenFor(m_screens, estimate.backdrop).Despill(bare, alpha);
    // Gives back what the spill removal took, in proportion to the protection: at 255 the colour
    // is again the bare one.
    if (!m_settings.protectedColors.empty())
        clean = clean + (bare - clean).Scaled(Protection(m_settings.protectedColors, color), kOpaque);
    clean = Limit(clean, alpha);
    // The colour follows its opacity through the levels: 80 at alpha 100 becomes 120 when the
    // level is 150.
    return leveled == alpha ? clean : clean.Scaled(leveled, alpha);
}

} // namespace keyer
