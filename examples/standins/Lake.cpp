// Places and lengths are fractions of the picture's height, from its top-left corner.

#include "Painting.h"
#include "StandIns.h"

#include <cmath>

namespace {

constexpr float kShore = 0.6f;

struct View
{
    Color zenith, horizon, cloud, haze, forest;
    float sunAcross; ///< a fraction of the width
    // May be negative: at -0.2 the sun stands above the picture and leaves only a weak glare.
    float sunY;
    int seed;
};

/// In the order of Daylight.
constexpr View kViews[] = {
    {{104, 152, 198}, {252, 228, 200}, {255, 244, 232}, {140, 160, 188}, {26, 50, 58}, 0.2f, 0.26f, 11},
    {{44, 92, 158}, {206, 224, 236}, {255, 255, 255}, {112, 138, 166}, {14, 32, 32}, 0.8f, -0.2f, 23},
    {{70, 132, 176}, {240, 222, 178}, {255, 246, 226}, {112, 142, 156}, {28, 54, 44}, 0.75f, 0.16f, 37},
    {{58, 80, 128}, {255, 190, 128}, {255, 200, 168}, {112, 106, 142}, {16, 26, 42}, 0.68f, 0.27f, 5},
};

void PaintSky(Painting& painting, const View& view, int shore)
{
    constexpr Color kSunlight = {255, 246, 220};
    const float pixel = 1.0f / painting.height;
    for (int row = 0; row < shore; ++row) {
        const float y = row * pixel;
        const Color clear = Mix(view.zenith, view.horizon, y / 0.38f);
        // The divisor falls from 0.7 at the top to 0.1 at the shore, so it never reaches zero. As
        // the noise is sampled ever more densely, the clouds shrink toward the horizon.
        const float distance = 1 / (kShore + 0.1f - y);
        for (int column = 0; column < painting.width; ++column) {
            const float dx = (column - view.sunAcross * painting.width) * pixel;
            const float dy = y - view.sunY;
            const float cloud = Noise(dx * distance * 1.3f + view.seed, distance * 5, 4);
            // The added 0.0016 avoids a division by zero at the sun, where the weight peaks at
            // 1.375; it falls to 1 about 0.024 heights away.
            const float glare = 0.0022f / (dx * dx + dy * dy + 0.0016f);
            painting.At(column, row) = Mix(Mix(clear, view.cloud, cloud * 1.3f), kSunlight, glare);
        }
    }
}

/// A range of mountains, from `nearness` 0 for the farthest to 1. Mist gathers at its foot.
void PaintRange(Painting& painting, const View& view, int shore, float nearness)
{
    const float pixel = 1.0f / painting.height;
    // Shifts the noise for each range, so that their crests don't repeat one another.
    const float seed = view.seed + 40 * nearness;
    const Color rock = Mix(Mix(view.haze, view.horizon, 0.3f - nearness), view.forest, nearness * 0.8f);
    const Color mist = Mix(view.haze, view.horizon, 0.55f - 0.3f * nearness);
    for (int column = 0; column < painting.width; ++column) {
        const float x = column * pixel;
        const float valley = std::abs(static_cast<float>(column) / painting.width - view.sunAcross);
        // A smaller value is a higher crest. The range sinks below the sun and rises away from it,
        // and nearer ranges start lower and are less jagged.
        const float crest =
            0.36f + 0.2f * nearness - 0.24f * valley + (0.13f - 0.07f * nearness) * Noise(3.5f * x, seed, 7);
        for (int row = std::max(0, static_cast<int>(crest / pixel)); row < shore; ++row) {
            const float depth = row * pixel - crest;
            const float relief = 1 + 0.13f * Noise(26 * x + 14 * depth, 16 * depth + seed, 3);
            Color& color = painting.At(column, row);
            // The last weight smooths the crest. With a crest at row 200.3, row 200 gets 0.7, the
            // part of it that lies below the crest.
            color = Mix(color, Mix(rock * relief, mist, depth * 3.6f), depth / pixel + 1);
        }
    }
}

/// Firs along the shore, which grow taller toward both sides of the picture.
void PaintForest(Painting& painting, const View& view, int shore)
{
    for (int tree = 0; tree < 420; ++tree) {
        const float across = Random(tree, view.seed);
        // Zero at 0.56 of the width, 1.12 at the left edge and 0.88 at the right. Cubed, it keeps
        // the middle low and open.
        const float aside = std::abs(across - 0.56f) * 2;
        const float height =
            painting.height * (0.012f + 0.17f * aside * aside * aside) * (0.4f + Random(tree, 1) * 0.6f);
        // Later trees cover earlier ones and carry less haze, from 0.3 for the first down to
        // almost 0 for the last.
        const Color needles = Mix(view.forest, view.haze, 0.3f - tree / 1400.0f);
        const float trunk = across * painting.width;
        for (int down = 0; down < height; ++down) {
            // Halving `down` as an integer gives two rows the same random number, so the branches
            // are two pixels thick.
            const float reach = 0.3f + down * (0.1f + 0.16f * Random(tree, down / 2));
            const int last = std::min(painting.width - 1, static_cast<int>(trunk + reach) + 1);
            for (int column = std::max(0, static_cast<int>(trunk - reach)); column <= last; ++column) {
                // `down` is at most the whole part of the height, so the lowest row drawn is shore
                // - 1 and no tree enters the water.
                Color& color = painting.At(column, shore - 1 - static_cast<int>(height) + down);
                color = Mix(color, needles, reach + 0.5f - std::abs(column - trunk));
            }
        }
    }
}

/// The water mirrors all that lies above it, through ripples that grow toward the viewer.
void PaintWater(Painting& painting, const View& view, int shore)
{
    const float pixel = 1.0f / painting.height;
    for (int row = shore; row < painting.height; ++row) {
        const float out = (row - shore) * pixel;
        // The 0.08 keeps the divisor above zero at the shore, where the ripples are finest.
        const float distance = 1 / (out + 0.08f);
        for (int column = 0; column < painting.width; ++column) {
            const float ripple =
                Noise((column - painting.width / 2) * pixel * distance * 2.5f, distance * 26, 2);
            // Without a ripple, row `shore` shows row shore - 2, and each row further down shows
            // one further up. In a picture 960 high, a ripple of 1 shifts this by about 2 rows at
            // the shore and 52 at the bottom.
            const int mirrored =
                2 * shore - 2 - row + static_cast<int>(ripple * (out + 0.02f) * 0.13f / pixel);
            // The clamp confines reading to the rows above the shore, so water is never mirrored
            // in water.
            const Color seen = painting.At(column, std::clamp(mirrored, 0, shore - 1));
            painting.At(column, row) = Mix(seen, view.zenith * 0.55f, 0.14f + out * 0.8f + ripple * 0.07f);
        }
    }
}

} // namespace

Bitmap PaintLake(Daylight light, int width, int height)
{
    const View& view = kViews[static_cast<int>(light)];
    const int shore = static_cast<int>(kShore * height);
    Painting painting(width, height);
    PaintSky(painting, view, shore);
    // From the farthest to the nearest, as each range paints over those behind it.
    for (const float nearness : {0.0f, 0.3f, 0.6f, 0.95f})
        PaintRange(painting, view, shore, nearness);
    PaintForest(painting, view, shore);
    // Comes last, since it copies from the finished sky, mountains and forest.
    PaintWater(painting, view, shore);
    return painting.ToBitmap();
}
