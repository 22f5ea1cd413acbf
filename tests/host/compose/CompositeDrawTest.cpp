/*
 * Checks how a composite places and draws its items. The layout tests ask for a list, whose first
 * entry is the composite itself, and compare frames, clips and order; the drawing tests compare
 * what reaches a canvas. Both rest on the same rule: items are carried from the composite's own
 * size onto the frame it is given, turning with it.
 */
#include "Compose.h"

#include <limits>

namespace test {
namespace {

using CompositeLayout = HostTest;
using CompositeDrawing = HostTest;
using enum QelUnit;

Image CompositeOf(const CQelSize& size)
{
    const Image composite = Create<IQelImage>(CLSID_QelCompositeImage);
    Must(composite->PutSize(&size));
    return composite;
}

TEST_F(CompositeLayout, CarriesItemsOntoItsOwnFrame)
{
    constexpr CQelSize kPixels = {Pixels, 400, 300};
    constexpr CQelSize kInches = {Inches, 8, 10};
    // In the first case 400 by 300 pixels become 800 by 600, twice the size. The item's centre
    // lies (-100, -75) from the middle, so it lands at 500 - 200 and 500 - 150. In the second, the
    // quarter turn carries (-200, -150) to (-150, 200), which gives (350, 700). Rotations add up
    // and drop whole turns, so 0.75 + 0.5 becomes 0.25.
    const struct
    {
        CQelSize size;
        CQelFrame parent, item, expected;
    } cases[] = {
        {kPixels, {Device, 500, 500, 800, 600}, {Pixels, 100, 75, 200, 150}, {Device, 300, 350, 400, 300}},
        {kPixels,
         {Device, 500, 500, 800, 600, 0.25},
         {Pixels, 100, 75, 200, 150},
         {Device, 350, 700, 400, 300, 0.25}},
        {kPixels,
         {Device, 0, 0, 400, 300, 0.125},
         {Fraction, 0.75, 0.5, 0.5, 1, 0.125},
         {Device, 70.71068, -70.71068, 200, 300, 0.25}},
        {kPixels,
         {Device, 0, 0, 400, 300, 0.75},
         {Fraction, 0.5, 0.5, 1, 1, 0.5},
         {Device, 0, 0, 400, 300, 0.25}},
        // A size in pixels covers the parent; any other keeps its length and takes only the parent's centre.
        {kPixels, {Inches, 0, 0, 3, 3}, kWhole, {Inches, 0, 0, 4, 3}},
        {kInches,
         {Millimetres, 101.6, 127, 1, 1},
         {Millimetres, 25.4, 50.8, 50.8, 25.4},
         {Inches, 1, 2, 2, 1}},
        {kInches,
         {Inches, 4, 5, 8, 10},
         {Twips, 1440, 720, 2880, 1440, -0.25},
         {Inches, 1, 0.5, 2, 1, -0.25}},
        {{Device, 10, 10}, {Device, 5, 5, 1, 1}, {Inches, 1, 2, 3, 4}, {Device, 1, 2, 3, 4}},
    };
    for (const auto& [size, parent, item, expected] : cases) {
        const Image page = CompositeOf(size);
        Place(page, SolidImage(kRed), item, ClipTo(item));
        const auto items = LayOut(page, parent);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[1].frame, expected);
        EXPECT_EQ(items[1].clip.frame, expected);
    }
}

TEST_F(CompositeLayout, UnitsThatDoNotGoTogetherFailThatCompositeAlone)
{
    const std::pair<CQelSize, QelUnit> cases[] = {
        {{Pixels, 9, 9}, Inches}, {{Inches, 9, 9}, Pixels}, {{Pixels, 9, 9}, Device}};
    for (const auto& [size, unit] : cases) {
        const Image before = SolidImage(kRed), after = SolidImage(kBlue);
        const Image inner = CompositeOf(size);
        Place(inner, before, kWhole);
        // The unit that does not fit ends this composite after `before`. The layout still goes on
        // to `after`, but drawing stops with the error, so the centre stays red and is not covered
        // by blue.
        Place(inner, SolidImage(kGreen), {unit, 1, 1, 1, 1});
        const Image page = Composite(9, 9);
        Place(page, inner, kWhole);
        Place(page, after, kWhole);

        EXPECT_EQ(ImagesOf(LayOut(page, PixelFrame({0, 0, 9, 9}))),
                  (std::vector{page, inner, before, after}));
        const Canvas canvas(9, 9);
        EXPECT_EQ(Draw(page, canvas), E_UNEXPECTED);
        EXPECT_EQ(canvas.At(4, 4), kRed);
    }
}

TEST_F(CompositeLayout, FlagsChooseWhatIsLaidOut)
{
    const Image leaf = SolidImage(kRed), deep = SolidImage(kGreen), lookup = SolidImage(kBlue);
    const Image inner = Composite(10, 10);
    Place(inner, deep, kWhole);
    const Image page = Composite(10, 10);
    // An empty child, like a lookup without an image, leaves no entry. The repeated leaf shows
    // that QelLayoutSkipHeld drops an image that is already in the list.
    for (const Image& child : {leaf, Image(), inner, leaf})
        Place(page, child, kWhole);
    Must(As<IQelCompositeImage>(page)->AddLookup({}, nullptr, nullptr));
    Must(As<IQelCompositeImage>(page)->AddLookup({}, nullptr, lookup.Get()));

    const CQelFrame frame = PixelFrame({0, 0, 10, 10});
    const std::pair<DWORD, std::vector<Image>> cases[] = {
        {0, {page, leaf, inner, deep, leaf}},
        {QelLayoutSkipHeld, {page, leaf, inner, deep}},
        {QelLayoutOneLevel, {page, leaf, inner, leaf}},
        {QelLayoutNoDescent | QelLayoutLookups, {page, lookup}},
        {QelLayoutNoDescent | QelLayoutLookups | QelLayoutNoLookups, {page}},
    };
    for (const auto& [flags, images] : cases)
        EXPECT_EQ(ImagesOf(LayOut(page, frame, flags | QelLayoutFlat)), images) << flags;

    // Without QelLayoutFlat the list holds just the root, and the rest hangs below it, with the
    // lookup after the items.
    const auto tree = LayOut(page, frame, QelLayoutLookups);
    ASSERT_EQ(tree.size(), 1u);
    ComPtr<IQelImageCollection> children;
    ASSERT_OK(tree[0].item->GetChildren(&children));
    ASSERT_EQ(ImagesOf(ItemsOf(children)), (std::vector{leaf, inner, leaf, lookup}));
    EXPECT_EQ(ItemsOf(children)[3].frame, (CQelFrame{Pixels, 0, 0, 1, 1}));
}

TEST_F(CompositeLayout, CombinesItsClipWithTheItems)
{
    const CQelFrame square = PixelFrame({0, 0, 10, 10});
    const auto combined = [](const CQelClip& outer, const CQelClip& inner) {
        const Image page = Composite(100, 100);
        Place(page, SolidImage(kRed), kWhole, inner);
        return LayOut(page, PixelFrame({0, 0, 100, 100}), QelLayoutFlat, PixelMapping({}), outer).at(1).clip;
    };
    const auto listOf = [&](std::int16_t count) {
        CQelClip clip{.kind = QelClipKind::Intersection, .count = count};
        // Fills the whole array rather than `count` entries, because the counts tried below run
        // from -5 to 30000.
        std::ranges::fill(clip.frames, square);
        return clip;
    };

    EXPECT_EQ(combined(ClipTo(square), {}).frame, square);
    // A quarter turn makes 4 by 8 into 8 by 4 about (10, 5), so 6 to 14 across and 3 to 7 down,
    // and the square cuts it off at 10. A frame turned by 0.1 has no such upright overlap, so both
    // are kept as a list.
    EXPECT_EQ(combined(ClipTo(square), ClipTo({Pixels, 10, 5, 4, 8, 0.25})).frame, PixelFrame({6, 3, 10, 7}));
    EXPECT_EQ(combined(ClipTo(square), ClipTo(PixelFrame({10, 0, 20, 10}))).frame, PixelFrame({}));

    const CQelFrame turned = PixelFrame({0, 0, 10, 10}, 0.1);
    const CQelClip both = combined(ClipTo(square), ClipTo(turned));
    EXPECT_EQ(both.kind, QelClipKind::Intersection);
    EXPECT_EQ(std::vector(both.frames, both.frames + both.count), (std::vector{square, turned}));

    // Seven frames fit in one clip. Where the sum would be too large, the outer list is kept
    // alone; a negative count adds nothing.
    EXPECT_EQ(combined(listOf(4), listOf(3)).count, 7);
    EXPECT_EQ(combined(listOf(4), listOf(4)).count, 4);
    EXPECT_EQ(combined(listOf(1), listOf(30000)).count, 1);
    EXPECT_EQ(combined(listOf(-5), listOf(2)).count, 2);
}

TEST_F(CompositeDrawing, DrawsAPageInListOrderWithinTheClips)
{
    const Image page = CompositeOf({Inches, 2, 1});
    Place(page, SolidImage(kRed), {Inches, 0.6, 0.5, 1, 0.6});
    Place(page, SolidImage(kBlue), {Fraction, 0.5, 0.5, 0.5, 1},
          ClipTo({Millimetres, 25.4, 6.35, 254, 12.7}));

    const CQelDeviceMapping mapping = QelPageMapping(2, 1, 70);
    const Canvas canvas(140, 70);
    Canvas expected(140, 70);
    // At 70 pixels to the inch, red runs from 0.1 to 1.1 inches across, 7 to 77. Blue's clip is
    // centred 0.25 inches down and is 0.5 high, so just its upper half, down to 35, is left.
    expected.Fill({7, 14, 77, 56}, kRed);
    expected.Fill({35, 0, 105, 35}, kBlue);
    ASSERT_OK(page->Draw(canvas, &mapping, &mapping.parentFrame, &kNoClip, 0));
    EXPECT_TRUE(canvas.Pixels() == expected.Pixels());

    // Item 1 is the blue one. Once it is at the back, red is painted over it on the same canvas.
    ASSERT_OK(As<IQelCompositeImage>(page)->MoveItemToBack(_variant_t(1L)));
    expected.Fill({7, 14, 77, 56}, kRed);
    ASSERT_OK(page->Draw(canvas, &mapping, &mapping.parentFrame, &kNoClip, 0));
    EXPECT_TRUE(canvas.Pixels() == expected.Pixels());
}

TEST_F(CompositeDrawing, TurnsItsItemsAsAWhole)
{
    const Image page = Composite(80, 80);
    Place(page, ImageOf(Quadrants(4)), PixelFrame({40, 0, 80, 20}));
    const Canvas canvas(80, 80);
    ASSERT_OK(Draw(page, canvas, canvas.Rect(), PixelFrame(canvas.Rect(), 0.25)));
    // The page turns counterclockwise about its middle, so the item at the top right ends at the
    // top left, and its right side, green over black, becomes its upper edge.
    EXPECT_EQ(canvas.InkBounds(), (RECT{0, 0, 20, 40}));
    EXPECT_EQ(QuadrantsIn(canvas, {0, 0, 20, 40}), (std::vector{kGreen, kBlack, kRed, kBlue}));
}

TEST_F(CompositeDrawing, ACallbackMayEmptyTheCompositeOrEndTheDrawing)
{
    const Image page = Composite(20, 10);
    Place(page, SolidImage(kRed), PixelFrame({0, 0, 10, 10}));
    Place(page, SolidImage(kBlue), PixelFrame({10, 0, 20, 10}));

    int calls = 0;
    const Canvas stopped(20, 10);
    // The second call's E_ABORT becomes the result of the drawing, with red painted and blue not.
    EXPECT_EQ(Callback([&](HDC, IQelImage*) { return ++calls == 2 ? E_ABORT : S_OK; }).Draw(page, stopped),
              E_ABORT);
    EXPECT_EQ(stopped.InkBounds(), (RECT{0, 0, 10, 10}));

    const Canvas emptied(20, 10);
    // Emptying the list during the drawing does not shorten it: both items are still painted, so
    // the ink fills the canvas.
    EXPECT_OK(Callback([&](HDC, IQelImage*) {
                  return As<IQelCompositeImage>(page)->ClearItems();
              }).Draw(page, emptied));
    EXPECT_EQ(emptied.InkBounds(), emptied.Rect());
}

TEST_F(CompositeDrawing, SizesWithoutAreaOrMeaningDrawNothing)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // The same width is tried in three places: the size of a composite, the size of an empty
    // container, and an item's frame. Even with marks asked for, none of them leaves ink or makes
    // the drawing fail.
    for (const double width : {0.0, kInfinity, std::numeric_limits<double>::quiet_NaN()}) {
        const Image shapeless = CompositeOf({Pixels, width, 10});
        Place(shapeless, SolidImage(kRed), kWhole);
        const Image slot = ContainerOf(nullptr);
        const CQelSize size = {Pixels, width, 10};
        Must(slot->PutSize(&size));
        const Image page = Composite(10, 10);
        Place(page, shapeless, kWhole);
        Place(page, slot, kWhole);
        Place(page, SolidImage(kRed), {Pixels, 5, 5, width, 10, 0.1});

        const Canvas canvas(10, 10);
        EXPECT_OK(Draw(page, canvas, QelDrawMarks));
        EXPECT_EQ(canvas.InkBounds(), RECT{}) << width;
    }
}

} // namespace
} // namespace test
