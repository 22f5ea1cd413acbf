/*
 * Small pictures are built at a chosen colour depth, put through bitmap and image operations,
 * mostly in place, and read back as plain colours, so one expected list serves several depths. Two
 * things outlive a single bitmap and link the steps: the memory kept from freed bitmaps, and the
 * status callback, which stays set until it is replaced. The order of frees and of callback
 * changes is therefore part of what the tests check.
 */
#include "Pictures.h"
#include "kit/Status.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <vector>

namespace test {
namespace {

using kit::Bitmap;
using kit::Result;

TEST(KitBitmap, RefusesImpossibleSizesAndKeepsWhatItHad)
{
    Bitmap bitmap = Picture(2, 24, {kRed, kBlue});
    EXPECT_EQ(bitmap.Create(0, 5, 24), Result::BadParameter);
    EXPECT_EQ(bitmap.Create(5, -1, 24), Result::BadParameter);
    EXPECT_EQ(bitmap.Create(5, 5, 12), Result::BadParameter);
    // At 3 bytes a pixel this is 10.8 billion bytes, and the next row alone needs about 17
    // billion, so sizes must be worked out in more than 32 bits before memory is asked for.
    EXPECT_EQ(bitmap.Create(60000, 60000, 24), Result::NoMemory);
    EXPECT_EQ(bitmap.Create(INT_MAX, 1, 64), Result::NoMemory);
    EXPECT_EQ(kit::Resize(bitmap, bitmap, 0, 1, kit::SizeMode::Bicubic), Result::BadParameter);
    EXPECT_EQ(kit::ConvertDepth(bitmap, bitmap, 7), Result::BadParameter);
    EXPECT_EQ(ColorsOf(bitmap), (Colors{kRed, kBlue}));
}

TEST(KitBitmap, ReusedMemoryIsBlankAndNotKeptForNothing)
{
    // Asks the system about the address without reading through it, so it works after the bitmap
    // has let the block go.
    const auto isFree = [](const void* pixels) {
        MEMORY_BASIC_INFORMATION region{};
        return VirtualQuery(pixels, &region, sizeof region) && region.State == MEM_FREE;
    };
    // The second bitmap stays alive while the first is freed, and during that time the freed block
    // must remain mapped.
    Bitmap kept, bitmap;
    ASSERT_DONE(kept.Create(1024, 600, 8));
    ASSERT_DONE(bitmap.Create(1024, 600, 8));
    ASSERT_DONE(kit::Fill(bitmap, kWhite));
    const BYTE* pixels = bitmap.Pixels().data();
    bitmap.Free();
    EXPECT_FALSE(isFree(pixels));

    // Both shapes take 614400 bytes, since rows of 600 and of 1024 bytes need no padding, so the
    // same block can serve. It held a white picture and must come back zeroed.
    ASSERT_DONE(bitmap.Create(600, 1024, 8));
    EXPECT_EQ(bitmap.Pixels().data(), pixels);
    EXPECT_EQ(std::ranges::max(bitmap.Pixels()), 0);
    bitmap.Free();
    kept.Free();
    EXPECT_TRUE(isFree(pixels));

    // The old address has been given back, so a new one is taken before spare memory is released
    // on request.
    ASSERT_DONE(bitmap.Create(1024, 600, 8));
    pixels = bitmap.Pixels().data();
    bitmap.Free();
    kit::GiveBackSpareMemory();
    EXPECT_TRUE(isFree(pixels));
}

TEST(KitBitmap, HasAPaletteUpTo8BitsAndEachCopyItsOwn)
{
    for (const auto& [bits, entries] :
         {std::pair{1, 2u}, {4, 16u}, {8, 256u}, {16, 0u}, {24, 0u}, {32, 0u}, {48, 0u}, {64, 0u}}) {
        Bitmap bitmap;
        ASSERT_DONE(bitmap.Create(3, 2, bits));
        EXPECT_EQ(bitmap.Palette().size(), entries) << bits;
    }
    const auto valuesOf = [](kit::Colors colors) {
        std::vector<DWORD> values;
        // RGBQUAD has no equality operator, so entries are compared as numbers with blue in the
        // lowest byte: {1, 2, 3} with a zero fourth byte becomes 0x030201.
        std::ranges::transform(colors, std::back_inserter(values),
                               [](RGBQUAD color) { return std::bit_cast<DWORD>(color); });
        return values;
    };
    // Missing entries are black, and the fourth byte of each is 0.
    const RGBQUAD colors[] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    Bitmap original;
    ASSERT_DONE(original.Create(3, 2, 4, kit::RowOrder::BottomUp, colors));
    std::vector<DWORD> expected(16);
    expected[0] = 0x030201;
    expected[1] = 0x070605;
    EXPECT_EQ(valuesOf(original.Palette()), expected);

    Bitmap copy;
    // Changing the palette of either bitmap after sharing must not reach the other. The original
    // is also given its own palette as input, which must leave it as it was.
    ASSERT_DONE(copy.ShareFrom(original));
    const RGBQUAD grey[] = {{9, 9, 9, 0}};
    copy.SetPalette(grey);
    original.SetPalette(original.Palette());
    EXPECT_EQ(valuesOf(original.Palette()), expected);
    // One entry was supplied, so the other 15 must turn black; the old second entry may not
    // survive.
    std::vector<DWORD> changed(16);
    changed[0] = 0x090909;
    EXPECT_EQ(valuesOf(copy.Palette()), changed);
}

TEST(KitOperations, NeedABitmapAndLeaveItWholeWhenCancelled)
{
    const std::function<Result(Bitmap&)> operations[] = {
        [](Bitmap& b) { return kit::ConvertDepth(b, b, 8); },
        [](Bitmap& b) { return kit::Resize(b, b, 9, 9, kit::SizeMode::Resample); },
        [](Bitmap& b) { return kit::Rotate(b, b, {.angle = 1700}); },
        [](Bitmap& b) { return kit::Fill(b, kRed); },
        [](Bitmap& b) { return kit::ChangeSaturation(b, 500); },
        [](Bitmap& b) { return kit::SetAlpha(b, Noise(20, 200, 8)); },
        kit::GreyScale,
        kit::Invert,
        kit::FlipVertical,
        kit::FlipHorizontal,
    };
    // Cancels at the first report that reaches the limit: 0 stops at any report, 50 lets part of
    // the work happen first.
    const auto cancelFrom = [](int percent, void* limit) {
        return percent >= *static_cast<int*>(limit) ? Result::Cancelled : Result::Success;
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(&operation - operations);
        Bitmap empty;
        EXPECT_EQ(operation(empty), Result::NoBitmap);
        for (int limit : {0, 50}) {
            Bitmap bitmap = Noise(20, 200, 24);
            kit::SetStatus({cancelFrom, &limit});
            const Result result = operation(bitmap);
            // The callback holds the address of the loop's limit, so it is removed before that
            // variable ends and before the checks below do further work.
            kit::SetStatus({});
            // With a limit of 50 an operation may finish without reporting that far, so success is
            // accepted there. With 0 it must be cancelled.
            EXPECT_TRUE(result == Result::Cancelled || limit > 0);
            // Noise has to give the same picture for the same arguments, as a second one stands in
            // for the untouched original.
            EXPECT_TRUE(result != Result::Cancelled || ColorsOf(bitmap) == ColorsOf(Noise(20, 200, 24)));
        }
    }
}

TEST(KitDepth, KeepsColoursThatFitBetweenAllDepths)
{
    // Black and white alone fit even 1 bit, and a width of 5 leaves the last byte of a 1-bit row
    // partly used.
    const Colors colors{kWhite, kBlack, kBlack, kWhite, kWhite, kWhite, kBlack, kWhite, kBlack, kBlack};
    for (int from : kAllDepths) {
        for (int to : kAllDepths) {
            Bitmap bitmap = Picture(5, from, colors);
            bitmap.SetResolution({300, 150});
            ASSERT_DONE(kit::ConvertDepth(bitmap, bitmap, to));
            // The grey depth is a request for a grey palette, and the bitmap then reports 8 bits.
            EXPECT_EQ(bitmap.BitsPerPixel(), to == kit::kGreyDepth ? 8 : to);
            EXPECT_EQ(bitmap.GetResolution(), (kit::Resolution{300, 150}));
            EXPECT_EQ(ColorsOf(bitmap), colors) << from << " to " << to;
        }
    }
    // Exactly as many distinct colours as the palette has entries, 2, 16 or 256, so none may be
    // approximated or lost.
    for (int bits : {1, 4, 8}) {
        const Bitmap source = Picture(1 << bits, 1, 24, [](int x, int) { return RGB(x, 100, 7); });
        Bitmap indexed;
        ASSERT_DONE(kit::ConvertDepth(source, indexed, bits));
        EXPECT_EQ(ColorsOf(indexed), ColorsOf(source)) << bits;
    }
}

TEST(KitDepth, MakesAPaletteThatSuitsThePicture)
{
    // The standard colour cube would be up to 25 levels off.
    const Bitmap sunset = Picture(64, 64, 24, [](int x, int y) { return RGB(128 + 2 * x, 2 * y, 40); });
    Bitmap reduced;
    ASSERT_DONE(kit::ConvertDepth(sunset, reduced, 8));
    // The picture has 4096 colours. Splitting red and green evenly into 16 steps each leaves a
    // channel at most 3 off, and 4 steps each at most 15, so the limits allow some slack.
    EXPECT_LE(Distance(ColorsOf(reduced), ColorsOf(sunset)), 6);
    ASSERT_DONE(kit::ConvertDepth(sunset, reduced, 4));
    EXPECT_LE(Distance(ColorsOf(reduced), ColorsOf(sunset)), 20);

    const Bitmap greys = Picture(3, 24, {Grey(127), Grey(128), Grey(3)});
    ASSERT_DONE(kit::ConvertDepth(greys, reduced, 8));
    EXPECT_TRUE(reduced.IsGrey());
    ASSERT_DONE(kit::ConvertDepth(greys, reduced, 1));
    // The split lies between 127 and 128.
    EXPECT_EQ(ColorsOf(reduced), (Colors{kBlack, kWhite, kBlack}));
}

TEST(KitDepth, GreyIsTheSameFromVectorAndPlainCode)
{
    Bitmap primaries = Picture(3, 24, {kRed, kGreen, kBlue});
    ASSERT_DONE(kit::GreyScale(primaries));
    // Weights of 0.299, 0.587 and 0.114 times 255, rounded to the nearest level.
    EXPECT_EQ(ColorsOf(primaries), (Colors{Grey(76), Grey(150), Grey(29)}));

    Bitmap packed = Noise(83, 3, 24), wide;
    // The wide copy is made while the colours are still there. A row of 83 pixels is 249 bytes,
    // which leaves a remainder after any 16-byte steps.
    ASSERT_DONE(kit::ConvertDepth(packed, wide, 48));
    ASSERT_DONE(kit::GreyScale(packed));
    ASSERT_DONE(kit::GreyScale(wide));
    EXPECT_EQ(ColorsOf(packed), ColorsOf(wide));
}

TEST(KitAdjust, GivesTheSameColoursAtEveryDepth)
{
    constexpr COLORREF kColor = RGB(204, 102, 51); // In the standard palette; its grey level is 127.
    const struct
    {
        Result (*adjust)(Bitmap&, int);
        // In thousandths. Brightness 400 adds 102, so 204 stops at 255 and 102 becomes 204.
        // Contrast -500 halves the distance from 128, so 204 becomes 166. Saturation 1000 doubles
        // the distance from the grey level 127, so 102 becomes 77.
        int change;
        COLORREF expected;
    } cases[] = {
        {[](Bitmap& b, int) { return kit::Invert(b); }, 0, RGB(51, 153, 204)},
        {kit::ChangeBrightness, 0, kColor},
        {kit::ChangeBrightness, 400, RGB(255, 204, 153)},
        {kit::ChangeBrightness, -1000, kBlack},
        {kit::ChangeBrightness, INT_MAX, kWhite},
        {kit::ChangeContrast, 0, kColor},
        {kit::ChangeContrast, -500, RGB(166, 115, 89)},
        {kit::ChangeContrast, -1000, Grey(128)},
        {kit::ChangeContrast, 1000, kRed},
        {kit::ChangeSaturation, 0, kColor},
        {kit::ChangeSaturation, -1000, Grey(127)},
        {kit::ChangeSaturation, 1000, RGB(255, 77, 0)},
    };
    for (const auto& test : cases) {
        for (int bits : {8, 16, 24, 32, 48, 64}) {
            Bitmap bitmap = Picture(2, bits, {kColor, kColor});
            ASSERT_DONE(test.adjust(bitmap, test.change));
            EXPECT_EQ(bitmap.BitsPerPixel(), bits);
            // A 16-bit channel can have steps of 8 levels, hence the tolerance. At 8 bits the
            // result must be exact even for 166, 115, 89, so the palette has to hold the new
            // colour.
            EXPECT_LE(Distance(ColorsOf(bitmap), Colors(2, test.expected)), bits == 16 ? 8 : 0)
                << "case " << &test - cases << " at " << bits;
        }
    }

    Bitmap grey = Picture(2, kit::kGreyDepth, {Grey(10), Grey(200)});
    ASSERT_DONE(kit::Invert(grey));
    EXPECT_TRUE(grey.IsGrey());
    EXPECT_EQ(ColorsOf(grey), (Colors{Grey(245), Grey(55)}));
}

TEST(KitAlpha, IsSetReadAndKeptThroughAdjustments)
{
    // The mask's row order is set explicitly, so SetAlpha must pair rows by their place in the
    // picture, not in memory.
    const Bitmap mask = Noise(5, 3, kit::kGreyDepth, kit::RowOrder::TopDown);
    for (int bits : kAllDepths) {
        SCOPED_TRACE(bits);
        Bitmap bitmap = Noise(5, 3, bits), alpha;
        ASSERT_DONE(kit::Fill(bitmap, kWhite));
        ASSERT_DONE(kit::GetAlpha(bitmap, alpha));
        // Before any alpha is set, each depth must read as fully opaque.
        EXPECT_EQ(ColorsOf(alpha), Colors(15, kWhite));

        EXPECT_EQ(kit::SetAlpha(bitmap, Noise(5, 4, 8)), Result::SizeMismatch);
        ASSERT_DONE(kit::SetAlpha(bitmap, mask));
        ASSERT_DONE(kit::Invert(bitmap));
        ASSERT_DONE(kit::GetAlpha(bitmap, alpha));
        // Setting alpha widens the bitmap to a depth with room for it: 48 becomes 64, and 24 or
        // less becomes 32.
        EXPECT_EQ(bitmap.BitsPerPixel(), bits > 32 ? 64 : 32);
        EXPECT_EQ(ColorsOf(bitmap), Colors(15, kBlack));
        // Inverting turned white to black but must leave the alpha values alone.
        EXPECT_EQ(ColorsOf(alpha), ColorsOf(mask));
    }
}

} // namespace
} // namespace test
