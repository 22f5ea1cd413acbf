/*
 * Runs the handle's edits on small pictures and on repeatable noise, and compares the result with
 * slow, plain arithmetic or with colours written out by hand. Most comparisons are exact, so the
 * plain versions here also repeat the order of the sums, the float constants and the points where
 * fractions are cut off; changing any of these can shift a result by one. The later tests cover
 * masks, cancelling, sizes, regions and direct access to pixels, including what a refused call
 * leaves behind.
 */
#include "Handles.h"
#include "bitmap/handle/Adjustments.h"
#include "bitmap/handle/pixels/UnsharpMask.h"

#include <algorithm>
#include <cmath>

namespace test {
namespace {

using qel::CQelLevelsCurve;
using qel::CQelToneTable;

// Reversing the plain table makes entry i hold 255 - i.
const CQelToneTable kInverse = [] {
    CQelToneTable table;
    std::ranges::reverse(table.Levels());
    return table;
}();

Colors Greys(std::initializer_list<int> levels)
{
    Colors colors;
    for (const int level : levels)
        colors.push_back(RGB(level, level, level));
    return colors;
}

TEST(ToneTable, FollowsItsCurve)
{
    // With input 20 to 200, output 51 to 204 and offset 10, level 110 is halfway: 51 + 0.5 * 153 +
    // 10 = 137.5, stored as 138. Levels outside the input range stop at its ends, and results are
    // held to 0 to 255. The low gamma bends the lower half alone. Equal input ends make a step at
    // that level instead of a division by zero.
    const struct
    {
        CQelLevelsCurve curve;
        std::vector<std::pair<int, int>> entries;
    } cases[] = {
        {CQelLevelsCurve::WithGamma(2), {{64, 128}, {128, 181}, {192, 221}}},
        {CQelLevelsCurve::WithGamma(0.5), {{64, 16}, {128, 64}, {192, 145}}},
        {{1, 1, 1, 20, 200, 51, 204, 10}, {{0, 61}, {20, 61}, {110, 138}, {200, 214}, {255, 214}}},
        {{.lowGamma = 2}, {{32, 87}, {64, 113}, {127, 127}, {200, 200}}},
        {{.offset = -300}, {{255, 0}}},
        {{.offset = 300}, {{0, 255}}},
        {{.inputLow = 9, .inputHigh = 9}, {{8, 0}, {9, 255}, {10, 255}}},
    };
    for (const auto& [curve, entries] : cases) {
        for (const auto& [level, expected] : entries)
            EXPECT_EQ(CQelToneTable(curve)[level], expected) << level;
    }
    EXPECT_TRUE(CQelToneTable(CQelLevelsCurve{}).IsIdentity());
    // The left table is looked up first: 64 becomes 128 and then 127. The other order would start
    // from 191.
    EXPECT_EQ((CQelToneTable(CQelLevelsCurve::WithGamma(2)) * kInverse)[64], 255 - 128);
}

TEST(HandleAdjust, LooksUpEachChannelAndThenAll)
{
    // Every form that the processor has takes a part of each row: blocks of 64 pixels, one of 32, and the
    // rest.
    Handle image = Noise(2 * 64 + 32 + 9, 60);
    const CQelToneTable red(CQelLevelsCurve::WithGamma(2)), green({.offset = 9}), blue({.outputHigh = 99});
    Colors expected = PixelsOf(image);
    // Subtracting from white inverts the three channels at once. None exceeds 255, so nothing is
    // borrowed from the next.
    for (COLORREF& color : expected)
        color = kWhite - RGB(red[GetRValue(color)], green[GetGValue(color)], blue[GetBValue(color)]);
    image.ApplyLUT(red, green, blue, &kInverse);
    EXPECT_EQ(PixelsOf(image), expected);
}

TEST(HandleAdjust, AppliesOnlyWhatTheBlockHolds)
{
    Handle image = Noise(5, 5, 8);
    const Colors before = PixelsOf(image);
    // A brightness that is not a number counts as no change, so the block stays neutral.
    qel::CQelBitmapAdjustments block{.brightness = NAN};
    EXPECT_TRUE(block.IsNeutral());
    image.ApplyAdjustments(block);
    EXPECT_EQ(PixelsOf(image), before);

    // The tables come first: the other way round all would be black.
    block.tables = std::make_shared<qel::CQelToneTables>(qel::CQelToneTables{.all = kInverse});
    // Full brightness makes any level white, so only a table applied afterwards could darken the
    // result.
    block.brightness = 1;
    image.ApplyAdjustments(block);
    EXPECT_EQ(image.GetBitsPerPixel(), 24);
    EXPECT_EQ(PixelsOf(image), Colors(25, kWhite));
}

TEST(HandleAdjust, BrightnessAndContrastInOnePassEqualTheTwoChanges)
{
    Handle image = Noise(40, 30), expected = image;
    // The kit counts in thousandths: -0.125 is -125 and 0.25 is 250. Brightness goes first, and
    // the single pass must round as the two steps do.
    image.BrightnessContrast(-0.125f, 0.25f);
    kit::ChangeBrightness(expected.GetBitmap(), -125);
    kit::ChangeContrast(expected.GetBitmap(), 250);
    EXPECT_EQ(PixelsOf(image), PixelsOf(expected));
}

/// The way through hue, saturation and value as the textbook has it.
COLORREF ThroughHsv(int r, int g, int b, const CQelToneTable& value)
{
    const int max = std::max({r, g, b});
    const double spread = max - std::min({r, g, b});
    // Saturation and hue are whole numbers here, cut off as they are made. For (200, 100, 50) the
    // spread is 150, the saturation 150 * 255 / 200 = 191 and the hue 50 * 60 / 150 = 20 degrees.
    const int saturation = spread ? static_cast<int>(spread) * 255 / max : 0;
    const double degrees = !spread    ? 0
                           : r == max ? (g - b) * 60 / spread
                           : g == max ? ((b - r) / spread + 2) * 60
                                      : ((r - g) / spread + 4) * 60;
    // Colours between magenta and red give a negative angle, which the added turn brings into 0 to
    // 359: (255, 0, 128) gives -30 and so 330.
    const int hue = (static_cast<int>(degrees) + 360) % 360;
    // As a float, 1 / 255 is slightly too large. This keeps a value of 200 at 200.00001 on the way
    // back, where the conversion to int would otherwise risk cutting it to 199.
    const double s = saturation * (1.0f / 255);
    const double v = value[max] * (1.0f / 255);
    const double f = static_cast<float>(hue * double{1.0f / 60} - hue / 60);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // One row for each 60 degrees. At hue 20 with the plain value table, (200, 100, 50) uses the
    // first row and comes back as itself.
    const double sectors[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    const double* rgb = sectors[hue / 60];
    return RGB(int(rgb[0] * 255), int(rgb[1] * 255), int(rgb[2] * 255));
}

TEST(HandleAdjust, BalanceEqualsThePlainArithmetic)
{
    // A range of 0.5 moves both input ends inwards by 63, half of 127 cut off, and -0.5 does the
    // same to the output. A range beyond 1 or not a number leaves the gamma alone at work.
    const std::pair<float, CQelLevelsCurve> ranges[] = {{0.5f, {2, 2, 2, 63, 192, 0, 255}},
                                                        {-0.5f, {2, 2, 2, 0, 255, 63, 192}},
                                                        {1.5f, {2, 2, 2}},
                                                        {NAN, {2, 2, 2}}};
    const CQelToneTable red(CQelLevelsCurve::WithGamma(1.4f)), blue(CQelLevelsCurve::WithGamma(0.7f));
    for (const auto& [range, curve] : ranges) {
        const CQelToneTable value(curve);
        Handle image = Noise(301, 200);
        Colors expected = PixelsOf(image);
        for (COLORREF& color : expected)
            color = ThroughHsv(red[GetRValue(color)], GetGValue(color), blue[GetBValue(color)], value);
        // Green has a gamma of 0, which must leave the channel as it is; the expected colours take
        // green unchanged.
        image.Balance({1.4f, 0, 0.7f, 2, range});
        EXPECT_TRUE(PixelsOf(image) == expected) << range;
    }
}

TEST(HandleAdjust, NeutralBalanceKeepsGreysAndPureColours)
{
    // These colours lose nothing on the way through hue and saturation: the saturation is exactly
    // 0 or 255, and the hue a multiple of 120 degrees.
    Colors colors;
    for (int level = 0; level < 256; ++level)
        colors.insert(colors.end(),
                      {RGB(level, level, level), RGB(level, 0, 0), RGB(0, level, 0), RGB(0, 0, level)});
    Handle image = Picture(4, colors);
    image.Balance({});
    EXPECT_EQ(PixelsOf(image), colors);
}

TEST(HandleAdjust, MonoToneTakesItsHueModuloATurn)
{
    // All three are a quarter turn, 90 degrees, halfway between yellow and green; hence white
    // becomes (127, 255, 0).
    for (const float hue : {0.25f, 1.25f, -0.75f}) {
        Handle image = Picture(2, {kBlack, kWhite});
        image.MonoTone({hue, 0, 1, 0.5f, 1, 0});
        EXPECT_EQ(PixelsOf(image), (Colors{RGB(127, 127, 127), RGB(127, 255, 0)})) << hue;
    }
    Handle image = Picture(1, Greys({64}));
    image.MonoTone({0, 0, 0, 0, 1, 2});
    EXPECT_EQ(PixelsOf(image), Greys({128}));
}

/// One byte at a time, from the upper left quarter of the Gaussian.
Colors PlainUnsharpMask(const Handle& image, int radius, const std::vector<int>& quarter, int total,
                        int amount)
{
    const Colors pixels = PixelsOf(image);
    const auto [width, height] = SizeOf(image);
    // The constant is a float widened to double and keeps the float's error, so 100 gives slightly
    // less than 1.
    const double k = amount * double{0.01f};
    Colors result(pixels.size());
    for (int at = 0; at < width * height * 3; ++at) {
        const int x = at / 3 % width, y = at / 3 / width, shift = at % 3 * 8;
        float sum = 0;
        // Rows are added in memory order, which is from the bottom.
        for (int dy = radius; dy >= -radius; --dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                // Distances are mirrored into the quarter, whose last entry is the centre. For
                // radius 1, the pixel itself reads entry 1 * 2 + 1 = 3 and its side neighbour
                // entry 2.
                const int share = quarter[(radius - std::abs(dy)) * (radius + 1) + radius - std::abs(dx)];
                // All weights add up to 1, so even areas keep their level. For radius 1 and amount
                // 100 the centre has -4/16 + 2 = 1.75, each side -0.125 and each corner -0.0625.
                float weight = -k * static_cast<float>(1.0 * share / total);
                if (dx == 0 && dy == 0)
                    weight = weight + k + 1;
                // Beyond the border the nearest pixel is repeated, which lets images smaller than
                // the kernel work.
                const int from = std::clamp(y + dy, 0, height - 1) * width + std::clamp(x + dx, 0, width - 1);
                sum += static_cast<int>(pixels[from] >> shift & 0xFF) * weight;
            }
        }
        // Clamping comes before the conversion, since an amount of 1 << 30 gives sums that no int
        // holds.
        result[at / 3] |= static_cast<int>(std::clamp(sum, 0.0f, 255.0f)) << shift;
    }
    return result;
}

TEST(HandleSharpen, EqualsThePlainArithmeticAtEverySize)
{
    const std::tuple<int, std::vector<int>, int> kernels[] = {
        {1, {1, 2, 2, 4}, 16},
        {2, {2, 7, 12, 7, 31, 52, 12, 52, 127}, 571},
        {3, {0, 0, 1, 2, 0, 3, 13, 22, 1, 13, 59, 97, 2, 22, 97, 159}, 1003}};
    for (const auto& [radius, quarter, total] : kernels) {
        for (const Handle& image :
             {Noise(1, 1), Noise(1, 5), Noise(9, 2), Noise(37, 11), Flat(12, 4, 0x4D80C3)}) {
            for (const int amount : {0, 37, 100, -100, 1 << 30}) {
                for (const auto& form : qel::kConvolveForms) {
                    // A form the processor lacks would stop the test with an illegal instruction.
                    if (!kit::CanRun(form.isa))
                        continue;
                    Handle sharpened = image;
                    qel::Sharpen(sharpened.GetBitmap(), 2 * radius + 1, amount, form.function);
                    ASSERT_EQ(PixelsOf(sharpened), PlainUnsharpMask(image, radius, quarter, total, amount))
                        << radius << ' ' << amount << ' ' << kit::NameOf(form.isa);
                }
            }
        }
    }

    Handle grey = Noise(6, 6, 8);
    const Colors before = PixelsOf(grey);
    // An even size such as 4 sharpens nothing, yet the grey image is still widened to 24 bits.
    grey.UnsharpMask(4, 100);
    EXPECT_EQ(grey.GetBitsPerPixel(), 24);
    EXPECT_EQ(PixelsOf(grey), before);
}

TEST(HandleMasks, ChromaKeyWeighsHueAndChroma)
{
    // The first three share the exact hue and lose chroma, from full to 50 of 255. The next two
    // are strong but 36 and 45 degrees off; 45 is the 0.125 of a turn given below, where nothing
    // is left. Grey has no hue to match.
    const Colors greens{RGB(0, 255, 0),
                        RGB(50, 200, 50),
                        RGB(100, 150, 100),
                        RGB(0, 200, 120),
                        RGB(0, 200, 150),
                        RGB(100, 100, 100),
                        kBlue};
    // Moving every channel on by one adds 120 degrees.
    Colors blues;
    for (const COLORREF color : greens)
        blues.push_back(RGB(GetBValue(color), GetRValue(color), GetGValue(color)));

    Handle mask;
    for (const auto& [hue, colors] : {std::pair{1 / 3.0f, greens}, {2 / 3.0f, blues}}) {
        Handle image = Picture(7, colors);
        mask.BuildChromaKeyMask(image, {hue, 0.125f, 0.0625f, 0.5f, 0.125f});
        EXPECT_TRUE(mask.GetBitmap().IsGrey());
        EXPECT_EQ(PixelsOf(mask), Greys({255, 255, 41, 92, 0, 0, 0}));
    }

    Handle image = Flat(1, 1, kGreen);
    for (const float hue : {0.0f, 0.5f, NAN, 1e30f})
        EXPECT_EQ(KitError([&] { mask.BuildChromaKeyMask(image, {hue}); }), -13);
    // The refused hues have left the former mask, 7 by 1, in place.
    EXPECT_EQ(SizeOf(mask), std::pair(7, 1));
    mask.BuildChromaKeyMask(image, {1 / 3.0f, 1e30f, 1e30f, -1e30f, NAN});
    EXPECT_EQ(PixelsOf(mask), Greys({255}));
}

TEST(HandleMasks, ColourAndBitmapMasksLeaveTheirImages)
{
    Handle image = Picture(1, {kGreen, RGB(0, 254, 0)});
    image.Resize(image, 1, 2, 32);
    Handle mask;
    mask.BuildColorMask(image, kGreen);
    EXPECT_EQ(PixelsOf(mask), Greys({255, 0}));
    // A key with its high byte set matches no pixel, not even a green one.
    mask.BuildColorMask(image, kGreen | 1 << 24);
    EXPECT_EQ(PixelsOf(mask), Greys({0, 0}));
    EXPECT_EQ(image.GetBitsPerPixel(), 32);

    Handle source = Picture(1, {kBlack, kBlack, kWhite, kWhite});
    // The source has 4 rows and the image 2, so the mask is scaled to the image: one black row and
    // one white.
    mask.BuildBitmapMask(image, source);
    EXPECT_TRUE(mask.GetBitmap().IsGrey());
    EXPECT_EQ(PixelsOf(mask), Greys({0, 255}));
}

TEST(HandleEdit, StopsOnceTheCancelWordIsSet)
{
    Handle image = Noise(4, 4);
    Handle mask;
    std::int32_t word = 0;
    // The kit is given the address, so a later write to the word takes effect by itself. The
    // address must be withdrawn before the word goes out of scope.
    qel::SetKitCancelWord(&word);
    EXPECT_EQ(KitError([&] { image.Rotate(0.25f, false, 0); }), 1);
    word = 1;
    EXPECT_EQ(KitError([&] { image.Rotate(0.25f, false, 0); }), -100);
    EXPECT_EQ(KitError([&] { mask.BuildColorMask(image, 0); }), -100);
    EXPECT_TRUE(mask.Failed());
    qel::SetKitCancelWord(nullptr);
    EXPECT_TRUE(qel::KitNotCancelled());
}

TEST(HandleEdit, RotatesCounterClockwiseAndGrowsOnRequest)
{
    for (const float turns : {0.25f, 1.25f, -0.75f}) {
        Handle image = Picture(2, {kRed, kBlue});
        image.Rotate(turns, false, 0);
        EXPECT_EQ(SizeOf(image), std::pair(1, 2));
        EXPECT_EQ(PixelsOf(image), (Colors{kBlue, kRed}));
    }
    Handle image = Flat(40, 20, kRed);
    image.Rotate(0.1f, false, kGreen);
    EXPECT_EQ(SizeOf(image), std::pair(40, 20));
    EXPECT_EQ(PixelsOf(image).front(), kGreen);
    image.Rotate(0.1f, true, kGreen);
    // A box of 40 by 20 turned by 36 degrees is 40 sin + 20 cos = 39.7 high.
    EXPECT_GT(image.GetSize().cy, 35);
}

TEST(HandleEdit, MarksThreeBands)
{
    constexpr COLORREF kGrey = RGB(64, 64, 64);
    Handle image = Flat(1, 300, kGrey);
    image.Mark(0xFF);
    Colors expected(300, kGrey);
    // The middle band is centred on row 150, from 143 to 157; the others lie a sixth of the
    // height, 50 rows, above and below.
    for (const int top : {93, 143, 193})
        std::fill_n(&expected[top], 15, RGB(128, 128, 128));
    EXPECT_EQ(PixelsOf(image), expected);

    image = Flat(1, 300, kGrey);
    image.Mark(0x100);
    const Colors tinted = PixelsOf(image);
    for (int band = 0; band < 3; ++band) {
        // Each third of the image is tinted in its own channel: red, then green, then blue.
        const auto isTinted = [band](COLORREF color) { return (color >> 8 * band & 0xFF) > 64; };
        EXPECT_EQ(std::ranges::count_if(std::span(tinted).subspan(band * 100, 100), isTinted), 37);
    }

    image = Flat(5, 19, kGrey);
    EXPECT_EQ(KitError([&] { image.Mark(0); }), -13);
}

TEST(HandleSize, ScalesToAMemoryBudget)
{
    // Rows count with their padding to 4 bytes: 467 pixels take 1404 bytes, and 373 such rows take
    // 523692 of the 524288. A height that would fall below 1 stays 1, and the width then fills the
    // budget.
    const std::pair<SIZE, std::pair<int, int>> cases[] = {
        {{1000, 800}, {467, 373}}, {{1600, 1200}, {482, 362}}, {{400000, 1}, {174762, 1}}};
    for (const auto& [size, expected] : cases) {
        Handle source, draft;
        source.Create(size.cx, size.cy, 24);
        draft.ResizeToMemorySize(source, 524288, 0);
        EXPECT_EQ(SizeOf(draft), expected);
        // A budget of zero empties the draft without raising anything.
        draft.ResampleToMemorySize(source, 0);
        EXPECT_FALSE(draft.IsValid());
    }
}

TEST(HandleSize, ResizeChangesTheDepthOnEitherSideAndSurvivesFailure)
{
    for (const int side : {2, 40}) {
        Handle image = Flat(10, 10, kBlue);
        image.Resize(image, side, side, 8);
        EXPECT_EQ(image.GetBitsPerPixel(), 8);
        EXPECT_EQ(KitError([&] { image.Resample(image, 0, 5); }), -13);
        EXPECT_EQ(PixelsOf(image), Colors(side * side, kBlue));
    }
}

TEST(HandleSize, RegionsLandOnTheExactPixelAtEveryDepth)
{
    // At 1 and 4 bits, column 3 starts inside a byte, so whole bytes cannot simply be copied.
    for (const int depth : {1, 4, 8, 24, 48}) {
        Handle source = Noise(21, 6, depth);
        Handle part, canvas;
        part.CropFrom(source, 3, 1, 11, 4);
        EXPECT_EQ(PixelsOf(part), Handle(source).GetPixels(3, 1, 11, 4).values) << depth;

        // Source (0, 0) lands on (5, 1); the 5 columns and the row before it are filled with
        // white.
        canvas.CopyRectFrom(source, -5, -1, 20, 4, kWhite);
        EXPECT_EQ(Handle(canvas).GetPixels(5, 1, 15, 3).values, Handle(source).GetPixels(0, 0, 15, 3).values);
        canvas.Paste(part, 7, 0, 11, 4);
        EXPECT_EQ(canvas.GetPixels(7, 0, 11, 4).values, PixelsOf(part));
        EXPECT_EQ(canvas.GetPixels(0, 0, 5, 4).values, Colors(20, kWhite));
        EXPECT_EQ(canvas.GetPixels(18, 1, 2, 3).values, source.GetPixels(13, 0, 2, 3).values);
    }
}

TEST(HandleSize, RefusesRegionsThatDoNotFit)
{
    Handle image = Noise(20, 20), small = Noise(10, 10), grey = Noise(10, 10, 8);
    EXPECT_EQ(KitError([&] { image.CropFrom(small, 1, 0, 10, 10); }), -13);
    // Adding 1 to INT_MAX would overflow, so the region has to be refused without trusting that
    // sum.
    EXPECT_EQ(KitError([&] { image.CropFrom(small, 1, 1, INT_MAX, INT_MAX); }), -13);
    EXPECT_EQ(KitError([&] { image.Paste(small, 11, 0, 10, 10); }), -13);
    EXPECT_EQ(KitError([&] { image.Paste(small, 0, 0, 10, 9); }), -11);
    EXPECT_EQ(KitError([&] { image.Paste(grey, 0, 0, 10, 10); }), -9);
    EXPECT_EQ(KitError([&] { image.CopyRectFrom(small, 0, 0, 0, 5, 0); }), -13);
    EXPECT_EQ(PixelsOf(image), PixelsOf(Noise(20, 20)));

    // Nothing of the source falls into this region, so the whole result is the fill colour.
    image.CopyRectFrom(small, INT_MIN, INT_MAX, 2, 1, kRed);
    EXPECT_EQ(PixelsOf(image), Colors(2, kRed));
}

TEST(HandleRows, ClipToTheImageAndKeepADeepOneWhole)
{
    Handle image = Noise(100, 50, 64);
    // Columns -10 to 19 and rows 40 to 59 are cut to 0 to 19 and 40 to 49. The block reports the
    // cut rectangle, and 20 * 10 values remain.
    const qel::CQelPixelBlock block = image.GetPixels(-10, 40, 30, 20);
    EXPECT_EQ(std::tuple(block.left, block.top, block.width, block.height), std::tuple(0, 40, 20, 10));
    EXPECT_EQ(block.values.size(), 200u);
    EXPECT_TRUE(image.GetPixels(100, 0, 5, 5).values.empty());
    EXPECT_EQ(image.GetBitsPerPixel(), 64);

    image = Picture(1, {RGB(0x33, 0x22, 0x11), kWhite});
    qel::Pixels16 pixels(2, {1, 2, 3, 4});
    // Row -1 is outside, so its entry keeps 1, 2, 3, 4. Row 0 fills the second entry, each byte in
    // the upper half, and leaves alpha alone.
    image.ReadPixels16(pixels, -1, 2);
    EXPECT_EQ(pixels[0].red, 1);
    EXPECT_EQ(std::tuple(pixels[1].red, pixels[1].green, pixels[1].blue, pixels[1].alpha),
              std::tuple(0x3300, 0x2200, 0x1100, 4));
    // Writing keeps the upper byte, so 0x44FF is stored as 0x44 and not rounded up to 0x45.
    pixels[1].red = 0x44FF;
    image.WritePixels16(pixels);
    EXPECT_EQ(PixelsOf(image), (Colors{kBlack, RGB(0x44, 0x22, 0x11)}));
}

} // namespace
} // namespace test
