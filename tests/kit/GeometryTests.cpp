/*
 * Checks resizing and rotation in two ways: against colours worked out by hand, and by comparing
 * fast kernels with plain ones. The pictures come from the Picture and Noise helpers and are
 * mostly read back through ColorsOf, which lets one expectation serve many depths. Several tests
 * pass one bitmap as both source and target, so Resize and Rotate must cope with that. Angles are
 * in hundredths of a degree, and positive ones turn clockwise.
 */
#include "Pictures.h"
#include "kit/Forms.h"
#include "kit/pixels/QuarterTurn.h"
#include "kit/sampling/FilterRows.h"

#include <cmath>

namespace test {
namespace {

using kit::Bitmap;
using kit::SizeMode;

constexpr SizeMode kFilters[] = {SizeMode::Resample, SizeMode::Bicubic};

TEST(KitResize, PlainTakesTheNearestPixel)
{
    constexpr COLORREF o = kBlack, X = kWhite;
    for (int bits : kAllDepths) {
        Bitmap bitmap = Picture(3, bits, {X, o, o, o, X, X});
        ASSERT_DONE(kit::Resize(bitmap, bitmap, 6, 2, SizeMode::Plain));
        // The rows X o o and o X X each have their columns doubled.
        EXPECT_EQ(ColorsOf(bitmap), (Colors{X, X, o, o, o, o, o, o, X, X, X, X})) << bits;
        ASSERT_DONE(kit::Resize(bitmap, bitmap, 2, 1, SizeMode::Plain));
        // A target pixel takes the source pixel under its centre. Target 0 lies at 0.5 * 3 = 1.5,
        // column 1, and target 1 at 4.5, column 4. The row centre is 0.5 * 2 = 1, so the lower row
        // is read, which gives o and X.
        EXPECT_EQ(ColorsOf(bitmap), (Colors{o, X})) << bits;
    }
}

TEST(KitResize, FiltersKeepAFlatColourAtEveryDepthAndScale)
{
    for (int bits : kAllDepths) {
        const Bitmap source = Picture(301, 7, bits, [](int, int) { return RGB(255, 201, 3); });
        for (SizeMode mode : kFilters) {
            // One pixel out of all, a strong reduction, and 302 out of 301, where the weights
            // shift a little from one target pixel to the next. Weights that do not sum to exactly
            // one would change the colour.
            for (const auto [width, height] : {SIZE{1, 1}, SIZE{40, 19}, SIZE{302, 7}}) {
                Bitmap sized;
                ASSERT_DONE(kit::Resize(source, sized, width, height, mode));
                EXPECT_EQ(sized.BitsPerPixel(), source.BitsPerPixel());
                // Compared with the colour that the source really holds, since a low depth may not
                // store the one asked for.
                EXPECT_EQ(ColorsOf(sized), Colors(width * height, ColorAt(source, 0, 0))) << bits;
            }
        }
    }
}

TEST(KitResize, ShrinkingAveragesDetailThatIsTooFine)
{
    // One pixel in four is white, so the mean is 255 / 4, about 64. Picking single pixels would
    // give black or white instead.
    const auto lines = [](int x, int y) { return x % 2 == 0 && y % 2 == 0 ? kWhite : kBlack; };
    for (int bits : {8, kit::kGreyDepth, 16, 24, 64}) {
        for (SizeMode mode : kFilters) {
            Bitmap bitmap = Picture(90, 90, bits, lines);
            ASSERT_DONE(kit::Resize(bitmap, bitmap, 7, 11, mode));
            EXPECT_LE(Distance(ColorsOf(bitmap), Colors(7 * 11, Grey(64))), 10) << bits;
        }
    }
}

TEST(KitResize, EnlargingInterpolatesBetweenPixelCentres)
{
    const Bitmap edge = Picture(4, 24, {Grey(64), Grey(64), Grey(192), Grey(192)});
    const auto levels = [&](SizeMode mode) {
        Bitmap sized;
        // A non-fatal check, because GoogleTest's fatal ones return without a value and the lambda
        // returns one.
        EXPECT_DONE(kit::Resize(edge, sized, 8, 1, mode));
        std::vector<int> row;
        for (COLORREF color : ColorsOf(sized))
            row.push_back(GetGValue(color));
        // Keeps targets 2 to 5, the ones around the edge.
        return std::vector(row.begin() + 2, row.end() - 2);
    };
    // Target i has its centre at (i + 0.5) / 2 - 0.5 in the source. Target 3 falls at 1.25, a
    // quarter of the way from 64 to 192, which is 96.
    EXPECT_EQ(levels(SizeMode::Resample), (std::vector{64, 96, 160, 192}));
    // The cubic overshoots on both sides of the edge: 55 lies below 64 and 201 above 192.
    EXPECT_EQ(levels(SizeMode::Bicubic), (std::vector{55, 90, 166, 201}));
}

TEST(KitResize, VectorFiltersEqualThePlainOnes)
{
    constexpr int kSide = 45;
    const Bitmap noise = Noise(4 * kSide, kSide, 32);
    const BYTE* row = noise.Row(0).data();
    for (int size : {3, 17, 44, 101}) {
        const kit::Taps taps({.step = 1.0 * kSide / size, .source = {0, kSide}, .target = {0, size}},
                             SizeMode::Bicubic);
        // Sized for the larger of two uses: 45 bytes from the filter down, and up to 4 bytes for
        // each of `size` pixels from the filter across. The whole buffers are compared, so writes
        // past a shorter result count too.
        std::vector<BYTE> quick(4 * std::max(size, kSide)), plain(quick);
        for (int i = 0; i < size; ++i) {
            const std::span weights(taps.Weights(i), taps.Sources(i).Length());
            // Both forms start at row 0 for each target, as just the weights matter here.
            kit::FilterDown(row, noise.Pitch(), weights, quick.data(), kSide);
            kit::FilterDownPlain<BYTE>(row, noise.Pitch(), weights, plain.data(), kSide);
            ASSERT_EQ(quick, plain);
        }
        // The plain filter has its depth as a template argument, where FilterAcross takes it at
        // run time, so each depth is paired with its instantiation.
        const std::pair<int, decltype(&kit::FilterAcrossPlain<8>)> forms[] = {
            {8, kit::FilterAcrossPlain<8>},
            {24, kit::FilterAcrossPlain<24>},
            {32, kit::FilterAcrossPlain<32>}};
        for (const auto& [bits, filterPlainly] : forms) {
            kit::FilterAcross(row, bits, taps, quick.data());
            filterPlainly(row, taps, plain.data());
            ASSERT_EQ(quick, plain) << bits;
        }
    }
}

TEST(KitRotate, QuarterTurnsAndFlipsMovePixelsExactly)
{
    // More than one tile each way, and no whole number of bytes wide.
    constexpr int kWidth = 67, kHeight = 131;
    const auto turn = [](int angle) {
        return [=](Bitmap& b) { return kit::Rotate(b, b, {.angle = angle, .grow = true, .resample = true}); };
    };
    // Describes each change as a walk over source indices. For a clockwise turn the first target
    // pixel is the lower left one, 67 * 130 = 8710. One step right goes up a source row, -67, and
    // one step down goes to the next column, +1.
    const struct
    {
        std::function<kit::Result(Bitmap&)> change;
        int width;
        int first, right, down; // The source index of the first pixel, and its steps.
    } cases[] = {
        {turn(9000), kHeight, kWidth * (kHeight - 1), -kWidth, 1},
        {turn(-9000), kHeight, kWidth - 1, kWidth, -1},
        {turn(18000), kWidth, kWidth * kHeight - 1, -1, -kWidth},
        {turn(-36000), kWidth, 0, 1, kWidth},
        {kit::FlipHorizontal, kWidth, kWidth - 1, -1, kWidth},
        {kit::FlipVertical, kWidth, kWidth * (kHeight - 1), 1, -kWidth},
    };
    for (int bits : kAllDepths) {
        for (const auto& test : cases) {
            // Depths that are multiples of 16 run top-down and the others bottom-up, so both row
            // orders are covered.
            Bitmap bitmap =
                Noise(kWidth, kHeight, bits, bits % 16 ? kit::RowOrder::BottomUp : kit::RowOrder::TopDown);
            const Colors before = ColorsOf(bitmap);
            Colors expected;
            // i counts target pixels row by row, so the remainder is the column and the quotient
            // the row. For the clockwise turn, i = 131 starts the second row at 8710 + 1.
            for (int i = 0; i < kWidth * kHeight; ++i)
                expected.push_back(
                    before[test.first + i % test.width * test.right + i / test.width * test.down]);
            ASSERT_DONE(test.change(bitmap));
            EXPECT_EQ(bitmap.Width(), test.width);
            EXPECT_TRUE(ColorsOf(bitmap) == expected) << "case " << &test - cases << " at " << bits;
        }
    }
}

TEST(KitRotate, QuarterTurnVectorsWriteThePlainBytes)
{
    // A two-dimensional kernel, so it has a test of its own rather than the rows' template.
    static_assert(kit::kQuarterTurn24Forms.size() == 2);
    const kit::Form<kit::QuarterTurnForm> vectors = kit::kQuarterTurn24Forms.front();
    if (!kit::CanRun(vectors.isa))
        GTEST_SKIP() << "this processor cannot run the " << kit::NameOf(vectors.isa) << " form";
    // Sizes below, at and beyond a block each way, and source widths whose last columns leave no room for a
    // whole vector; bands that start and end off the blocks.
    const SIZE sizes[] = {{1, 1}, {3, 17}, {4, 16}, {6, 33}, {7, 16}, {67, 131}, {202, 45}};
    for (const SIZE size : sizes) {
        for (const auto order : {kit::RowOrder::BottomUp, kit::RowOrder::TopDown}) {
            const Bitmap source = Noise(size.cx, size.cy, 24, order);
            for (const bool clockwise : {true, false}) {
                for (const int band : {5, kit::kQuarterTurnBand}) {
                    const kit::QuarterTurn turn(source, clockwise);
                    Bitmap plain, quick;
                    // A quarter turn swaps the sides, so the target has size.cx rows, and the
                    // bands below run over those.
                    ASSERT_DONE(plain.Create(size.cy, size.cx, 24));
                    ASSERT_DONE(quick.Create(size.cy, size.cx, 24));
                    for (int top = 0; top < size.cx; top += band) {
                        // The last band may be shorter: 67 rows in bands of 5 end with rows 65 and
                        // 66.
                        const kit::Run rows{top, std::min(top + band, static_cast<int>(size.cx))};
                        kit::kQuarterTurn24Forms.back().function(turn, plain, rows);
                        vectors.function(turn, quick, rows);
                    }
                    ASSERT_TRUE(std::ranges::equal(quick.Pixels(), plain.Pixels()))
                        << size.cx << " x " << size.cy << (clockwise ? " clockwise" : " counter-clockwise");
                }
            }
        }
    }
}

TEST(KitRotate, TurnsClockwiseGrowsAndFills)
{
    // The right half is black, so it ends up at the lower right.
    const auto halves = [](int x, int) { return x < 30 ? kWhite : kBlack; };
    for (int bits : {4, 8, 16, 24, 32, 48, 64}) {
        for (bool resample : {false, true}) {
            SCOPED_TRACE(bits);
            const Bitmap source = Picture(60, 20, bits, halves);
            Bitmap turned;
            ASSERT_DONE(kit::Rotate(source, turned, {3000, true, resample, kRed}));
            // The box around the turned picture is 60 * 0.866 + 20 * 0.5 = 61.96 wide and 60 * 0.5
            // + 20 * 0.866 = 47.32 high, both rounded up.
            ASSERT_EQ(std::pair(turned.Width(), turned.Height()), std::pair(62, 48));
            // Two points well inside the halves and two in corners that the turned picture leaves
            // to the fill. Staying clear of the edges lets one set of colours hold with and
            // without resampling.
            EXPECT_EQ(ColorAt(turned, 12, 13), kWhite);
            EXPECT_EQ(ColorAt(turned, 49, 34), kBlack);
            EXPECT_EQ(ColorAt(turned, 49, 13), kRed);
            EXPECT_EQ(ColorAt(turned, 12, 34), kRed);

            ASSERT_DONE(kit::Rotate(source, turned, {9000, false, resample, kRed}));
            // Without growing, the canvas stays 60 by 20. The upright picture is 20 wide and
            // centred, so it fills columns 20 to 39 and loses its top and bottom, with the former
            // left half uppermost.
            const auto cut = [](int x, int y) { return x < 20 || x >= 40 ? kRed : y < 10 ? kWhite : kBlack; };
            EXPECT_EQ(ColorsOf(turned), ColorsOf(Picture(60, 20, 24, cut)));
        }
    }
}

TEST(KitRotate, ResamplingFollowsARamp)
{
    Bitmap bitmap = Picture(32, 32, 24, [](int x, int y) { return RGB(8 * x, 8 * y, 0); });
    ASSERT_DONE(kit::Rotate(bitmap, bitmap, {.angle = 3000, .resample = true}));
    for (const auto [x, y] : {POINT{16, 16}, POINT{9, 12}, POINT{25, 18}, POINT{14, 26}}) {
        // Turns the target point back about the centre, 15.5, to find its source. Point (16, 16)
        // comes from x = 15.5 + 0.433 + 0.25 = 16.18, so red should be about 129.5. The tolerance
        // allows for rounding to a whole level and little more.
        const double dx = x - 15.5, dy = y - 15.5, cos = std::sqrt(0.75), sin = 0.5;
        EXPECT_NEAR(GetRValue(ColorAt(bitmap, x, y)), 8 * (15.5 + dx * cos + dy * sin), 0.6);
        EXPECT_NEAR(GetGValue(ColorAt(bitmap, x, y)), 8 * (15.5 - dx * sin + dy * cos), 0.6);
    }
}

TEST(KitRotate, VectorBlendEqualsThePlainOne)
{
    // 16-bit samples take the plain form, and with values below 256 their arithmetic is that of bytes.
    for (int bits : {kit::kGreyDepth, 24, 32}) {
        for (const auto [width, height] : {SIZE{1, 1}, SIZE{3, 9}, SIZE{270, 21}}) {
            Bitmap bytes = Noise(width, height, bits), words = Noise(width, height, 64);
            const int channels = bytes.BitsPerPixel() / 8;
            // Pairs each byte sample with the 16-bit one at the same pixel and channel. At 24
            // bits, i = 4 is channel 1 of pixel 1, at byte 1 * 8 + 1 * 2 = 10. The sizes are read
            // anew on each call, so it also works once the rotation has grown both bitmaps.
            const auto forEachSample = [&](auto visit) {
                for (int y = 0; y < bytes.Height(); ++y) {
                    for (int i = 0; i < bytes.Width() * channels; ++i)
                        visit(bytes.Row(y)[i], &words.Row(y)[i / channels * 8 + i % channels * 2],
                              i % channels);
                }
            };
            // Replaces the noise in the words by the byte values, so that both bitmaps start from
            // equal samples.
            forEachSample([](BYTE byte, BYTE* word, int) { kit::Store<WORD>(word, byte); });
            for (Bitmap* bitmap : {&bytes, &words})
                ASSERT_DONE(kit::Rotate(*bitmap, *bitmap, {.angle = 19700, .grow = true, .resample = true}));
            int differences = 0;
            // The fill's alpha is the one sample that is not the same in both.
            forEachSample([&](BYTE byte, BYTE* word, int channel) {
                differences += channel < 3 && byte != kit::Load<WORD>(word);
            });
            EXPECT_EQ(differences, 0) << bits << " bits, width " << width;
        }
    }
}

} // namespace
} // namespace test
