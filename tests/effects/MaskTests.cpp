// The mask's fast passes against their definitions, written out plainly.

#include "effects/layer/MaskBitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace qel {
namespace {

using Levels = std::vector<std::vector<BYTE>>;

// Copies the levels row by row, so that a mask compares with a computed expectation by ==.
Levels LevelsOf(const CQelMaskBitmap& mask)
{
    Levels levels;
    for (int y = 0; y < mask.Height(); ++y)
        levels.emplace_back(mask.Row(y).begin(), mask.Row(y).end());
    return levels;
}

/// Mostly dark, so that not every sum saturates.
CQelMaskBitmap Speckled(int width, int height)
{
    // Seeding with the width gives the same speckles on each run, so a failure can be repeated.
    std::minstd_rand random(width);
    CQelMaskBitmap mask(width, height);
    for (int y = 0; y < height; ++y) {
        for (BYTE& level : mask.Row(y))
            level = random() % 50 == 0 ? random() % 256 : random() % 3;
    }
    return mask;
}

/// The weighted sum over a square window, for each pixel whose window lies inside.
Levels Convolved(const Levels& from, int reach, const std::function<int(int dx, int dy)>& weight,
                 int divisor = 1)
{
    // Starting from a copy leaves pixels nearer to an edge than the reach as they were. Sums read
    // only the source, so no result feeds into a later one.
    Levels to = from;
    for (int y = reach; y + reach < std::ssize(from); ++y) {
        for (int x = reach; x + reach < std::ssize(from[y]); ++x) {
            int sum = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx)
                    sum += weight(dx, dy) * from[y + dy][x + dx];
            }
            to[y][x] = std::min(sum / divisor, 255);
        }
    }
    return to;
}

// With a reach of 1, a width of 2 has no inner pixel and 3 by 3 has just one. Only 67 by 23 has
// room for a reach of 5.
constexpr SIZE kSizes[] = {{2, 9}, {3, 3}, {9, 5}, {67, 23}};

TEST(Mask, SpreadSumsDownAndThenAcross)
{
    for (const auto [width, height] : kSizes) {
        for (const int n : {-3, 1, 2, 4, 5, 11}) {
            CQelMaskBitmap mask = Speckled(width, height);
            const int reach = std::max(n / 2, 0);
            // The sums down are capped at 255 before the sums across are taken, so the order of
            // the passes shows in the result.
            const Levels down = Convolved(LevelsOf(mask), reach, [](int dx, int) { return dx == 0; });
            mask.Spread(n);
            EXPECT_EQ(LevelsOf(mask), Convolved(down, reach, [](int, int dy) { return dy == 0; }))
                << width << ' ' << n;
        }
    }
}

TEST(Mask, BlurRepeatsTheSmallGaussian)
{
    for (const auto [width, height] : kSizes) {
        for (const auto& [n, passes] : {std::pair{-5, 0}, {2, 0}, {3, 1}, {4, 1}, {7, 3}}) {
            CQelMaskBitmap mask = Speckled(width, height);
            mask.Invert();
            Levels expected = LevelsOf(mask);
            // The weights 1 2 1, 2 4 2, 1 2 1 add up to 16, so a flat area keeps its level. Each
            // pass works on the rounded-down bytes of the one before, so the passes cannot be
            // merged into one larger window.
            for (int pass = 0; pass < passes; ++pass)
                expected = Convolved(
                    expected, 1, [](int dx, int dy) { return (dx ? 1 : 2) * (dy ? 1 : 2); }, 16);
            mask.Blur(n);
            EXPECT_EQ(LevelsOf(mask), expected) << width << ' ' << n;
        }
    }
}

} // namespace
} // namespace qel
