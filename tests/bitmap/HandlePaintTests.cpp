/*
 * Draws into small memory surfaces and images and compares the pixels with colours worked out in
 * the tests. The painting tests send a handle's image to a canvas with turns, scaling, masks and
 * clips; the others cover the surface itself, the blending of rows, masks built from regions, and
 * the exchange of images with Windows handles. Failures are told apart by number: KitError gives
 * the kit's code, or 1 when nothing is raised.
 */
#include "Handles.h"
#include "bitmap/handle/MemoryDC.h"
#include "bitmap/handle/PaintArea.h"
#include "bitmap/handle/SampleRegions.h"
#include "bitmap/handle/pixels/Blend.h"
#include "kit/BitmapDC.h"
#include "support/Registry.h"

#include <cmath>
#include <numeric>

namespace test {
namespace {

TEST(MemoryDC, IsABottomUpSurfaceThatCanBeMadeAgain)
{
    qel::CQelMemoryDC surface;
    for (const auto& [width, height] : {std::pair{0, 2}, {5, -2}, {40000, 40000}})
        EXPECT_THROW(surface.Create(nullptr, width, height, 96, 96), qel::CQelGdiException);
    EXPECT_EQ(surface.Get(), nullptr);

    surface.Create(nullptr, 5, 2, 96, 300);
    EXPECT_EQ(surface.Header().biXPelsPerMeter, 3780);
    EXPECT_EQ(surface.Header().biYPelsPerMeter, 11811);
    SetPixel(surface, 0, 0, RGB(1, 2, 3));
    // Five pixels of 3 bytes make 15, padded to a row of 16. Rows run from the bottom, so the top
    // one is the second and starts at byte 16, blue first.
    EXPECT_EQ(surface.Bits()[16], 3);
    qel::Pixels16 pixels;
    qel::DibToPixels16(surface, pixels);
    EXPECT_EQ(pixels.at(0).red, 0x100);

    // The section is noted while the context still holds it. GetObjectType gives 0 for a handle
    // that no longer exists, so this shows that the bitmap goes with the surface.
    const HGDIOBJ section = GetCurrentObject(surface, OBJ_BITMAP);
    surface.Release();
    surface.Release();
    EXPECT_EQ(GetObjectType(section), 0u);
}

TEST(Blend, VectorsEqualThePlainFormForEveryProduct)
{
    Bytes image(259 * 3), start(image.size());
    std::iota(image.begin(), image.end(), 0);
    std::iota(start.rbegin(), start.rend(), 0);
    for (int mask = 0; mask < 256; ++mask) {
        Bytes row = start;
        qel::BlendRow(row, image.data(), Bytes(row.size(), mask).data());
        // Each quotient is cut off by itself: with both bytes 1 and a mask of 128 the result is
        // 127 / 255 + 128 / 255 = 0, not 1.
        for (std::size_t i = 0; i < row.size(); ++i)
            ASSERT_EQ(row[i], (255 - mask) * image[i] / 255 + mask * start[i] / 255) << mask << ' ' << i;
    }
}

TEST(HandlePaint, TurnsAPartOfTheImageAboutTheDestinationsCentre)
{
    EXPECT_EQ(qel::TurnedDestination({0, 0, 200, 100}, 0.25f), (RECT{50, -50, 150, 150}));
    // The centre (1.5, 2) would put a 4 by 3 rectangle at (-0.5, 0.5); both halves end at 0.
    EXPECT_EQ(qel::TurnedDestination({0, 0, 3, 4}, 0.75f), (RECT{0, 0, 4, 3}));

    Handle image = Picture(4, {0, 0, 0, 0, 0, kRed, kGreen, kBlue, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::tuple<float, POINT, POINT> cases[] = {
        {0, {0, 1}, {2, 1}}, {0.25f, {1, 2}, {1, 0}}, {0.5f, {2, 1}, {0, 1}}, {0.75f, {1, 0}, {1, 2}}};
    for (const auto& [rotation, red, blue] : cases) {
        const Canvas canvas(3, 3);
        image.Paint(canvas, {0, 1, 3, 2}, {1, 1, 4, 2}, rotation, false);
        Colors expected(9, kWhite);
        // Green is the middle of the destination and stays there in every turn. A quarter turn
        // takes red from the left to the bottom, (1, 2), which is entry 2 * 3 + 1 = 7, so turns
        // run counterclockwise.
        expected[4] = kGreen;
        expected[red.y * 3 + red.x] = kRed;
        expected[blue.y * 3 + blue.x] = kBlue;
        EXPECT_EQ(canvas.Pixels(), expected) << rotation;
    }
    EXPECT_EQ(KitError([] { Handle().Paint(Canvas(1, 1), {0, 0, 1, 1}, {0, 0, 1, 1}, 0, false); }), -2);
}

TEST(HandlePaint, InterpolatesOnlyForPrintingWhenTheRegistrySaysSo)
{
    const ImageFlag flag("ResampleNonAccurate", 0);
    Handle image = Picture(2, {kBlack, kWhite});
    for (const bool print : {false, true}) {
        const Canvas canvas(16, 1);
        image.Paint(canvas, canvas.Rect(), {0, 0, 2, 1}, 0, print);
        // Each source pixel covers 8 of the 16, so pixel 7 is still black unless some of the white
        // is mixed in.
        EXPECT_EQ(canvas.At(7, 0) != kBlack, print);
    }
}

TEST(HandlePaint, ScalesBicubicallyWhenTheRegistrySaysSo)
{
    const ImageFlag flag("BicubicUpsize", 1);
    constexpr COLORREF kDark = RGB(64, 64, 64), kLight = RGB(192, 192, 192);
    Handle image = Picture(4, {kDark, kDark, kLight, kLight});
    const Canvas canvas(8, 1);
    image.Paint(canvas, canvas.Rect(), {0, 0, 4, 1}, 0, false);
    image.Resample(image, 8, 1);
    // Only the bicubic filter overshoots beside an edge.
    EXPECT_EQ(PixelsOf(image)[2], RGB(55, 55, 55));
    // Pixel 2 lies three quarters of the way from source pixel 0 to 1. The first light pixel is
    // 1.25 away and weighs -9/128 there, which gives 64 - 9/128 * (192 - 64) = 55.
    EXPECT_EQ(canvas.At(2, 0), RGB(55, 55, 55));
}

TEST(HandlePaint, BlendsThroughTheMaskInsideTheClipAlone)
{
    constexpr COLORREF kBeneath = RGB(200, 10, 90);
    // Large enough for several bands. A grey mask is read directly and any other is painted first.
    Handle image = Noise(610, 500);
    const Colors colors = PixelsOf(image);
    for (const int maskDepth : {8, 24}) {
        Handle mask = Noise(610, 500, maskDepth, 7);
        const Colors cover = PixelsOf(mask);
        const Canvas canvas(600, 500, kBeneath);
        IntersectClipRect(canvas, 3, 0, 598, 500);
        image.PaintMasked(canvas, {-4, 6, 601, 496}, {5, 10, 610, 500}, 0, mask, false);

        Colors expected(600 * 500, kBeneath);
        for (int y = 6; y < 496; ++y) {
            for (int x = 3; x < 598; ++x) {
                // Both rectangles are 605 by 490, so nothing is scaled: canvas (x, y) shows source
                // (x + 4 + 5, y - 6 + 10). Columns outside 3 to 597 are clipped and must keep the
                // colour beneath.
                const int from = (y + 4) * 610 + x + 9;
                const auto blend = [&](int shift) {
                    return qel::Blend(kBeneath >> shift & 0xFF, colors[from] >> shift, cover[from] >> shift);
                };
                expected[y * 600 + x] = RGB(blend(0), blend(8), blend(16));
            }
        }
        SelectClipRgn(canvas, nullptr);
        EXPECT_TRUE(canvas.Pixels() == expected) << maskDepth;
    }
}

TEST(HandlePaint, AMaskThatKeepsAllEqualsPlainPainting)
{
    Handle image = Noise(8, 4), mask;
    mask.Create(8, 4, 8);
    for (const float rotation : {0.0f, 0.25f}) {
        const Canvas plain(30, 30), masked(30, 30);
        image.Paint(plain, {4, 9, 26, 21}, {0, 0, 8, 4}, rotation, false);
        image.PaintMasked(masked, {4, 9, 26, 21}, {0, 0, 8, 4}, rotation, mask, false);
        // This destination starts below the 30 rows of the canvas, so it must change nothing,
        // although its width does not fit an int.
        image.PaintMasked(masked, {INT_MIN, 40, INT_MAX, INT_MAX}, {0, 0, 8, 4}, 0, mask, false);
        EXPECT_EQ(masked.Pixels(), plain.Pixels());
    }
}

TEST(RegionMask, FindsTheSizeBeforeARotation)
{
    // The result is the size whose bounding box, once turned, is 200 by 100. At 0.05 of a turn, 18
    // degrees, the width is (200 cos - 100 sin) / (cos² - sin²) = 196.9 and the height 41.2, both
    // cut off.
    const std::tuple<double, int, int> cases[] = {{0.05, 196, 41}, {1.05, 196, 41},  {0.2, 41, 196},
                                                  {0.3, 41, 196},  {0.25, 100, 200}, {0.5, 200, 100}};
    for (const auto& [rotation, width, height] : cases) {
        const SIZE size = qel::UnrotatedSize({200, 100}, rotation);
        EXPECT_EQ((std::pair<int, int>(size.cx, size.cy)), std::pair(width, height)) << rotation;
    }
}

TEST(RegionMask, TurnsWithTheImageAndAlwaysHasItsSize)
{
    qel::CQelSampleRegions regions{{{qel::RegionKind::Rectangle, 0, 0.5, 0, 1}},
                                   {{qel::RegionKind::Ellipse, 0.25, 0.75, 0.25, 0.75}}};
    Handle mask;
    const auto at = [&mask](int x, int y) { return mask.GetPixels(x, y, 1, 1).values.at(0); };
    mask.CreateRegionMask(regions, {200, 100});
    EXPECT_EQ((Colors{at(99, 0), at(100, 0), at(90, 50), at(51, 26)}),
              (Colors{kWhite, 0x808080, kBlack, kWhite}));

    // Three quarters back equals one quarter forward: the white left half turns to the bottom,
    // from row 50 on.
    regions.rotation = -0.75;
    mask.CreateRegionMask(regions, {200, 100});
    EXPECT_EQ((Colors{at(0, 49), at(0, 50)}), (Colors{0x808080, kWhite}));

    regions.remove.push_back({qel::RegionKind::Ellipse, -1e300, 1e300, -1e300, 1e300});
    // At 0.1 the formula for the size before the turn gives a negative height, and at 0.125 it
    // divides by zero. The mask must come out at the asked size even then.
    for (const double rotation : {0.05, 0.1, 0.125, 0.124999, double{NAN}, 1e300}) {
        regions.rotation = rotation;
        mask.CreateRegionMask(regions, {200, 100});
        EXPECT_EQ(SizeOf(mask), std::pair(200, 100)) << rotation;
    }
}

TEST(HandleWindows, KeepsWhatIsDrawnIntoItsContext)
{
    Handle image;
    EXPECT_EQ(image.CreateDC().Get(), nullptr);
    image = Flat(1, 2, kWhite);
    SetPixel(image.CreateDC().Get(), 0, 0, kRed);
    EXPECT_EQ(PixelsOf(image), (Colors{kRed, kWhite}));
}

TEST(HandleWindows, ExchangesPackedDibs)
{
    Handle image = Noise(5, 3), copy;
    const Colors colors = PixelsOf(image);
    copy = image.GetDIB().Get();
    EXPECT_EQ(PixelsOf(copy), colors);

    // Release takes the block out of its holder, because SetWindowsBitmap below consumes it.
    const HGLOBAL dib = image.ChangeToDIB().Release();
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.ChangeToDIB().Get(), nullptr);
    EXPECT_EQ(image.GetResult(), kit::Result::Failure);

    image.SetWindowsBitmap(dib);
    EXPECT_EQ(PixelsOf(image), colors);
    EXPECT_EQ(KitError([&] { image.SetWindowsBitmap(dib); }), -13) << "the block was consumed";
}

TEST(HandleWindows, ConsumesOnlyTrueColourSectionsAndReadsThemUpright)
{
    for (const auto& [height, depth] : {std::pair<int, WORD>{2, 24}, {-2, 24}, {-2, 32}}) {
        const BITMAPINFO info{{sizeof(BITMAPINFOHEADER), 1, height, 1, depth}};
        void* bits = nullptr;
        const HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // One pixel pads to a row of 4 bytes. The top row is first in memory when the height is
        // negative and second otherwise, so the blue byte belongs to the upper pixel each time.
        static_cast<BYTE*>(bits)[height < 0 ? 0 : 4] = 255;

        Handle image;
        image.SetWindowsBitmap(section);
        EXPECT_EQ(PixelsOf(image), (Colors{kBlue, kBlack})) << height;
        EXPECT_EQ(image.GetBitmap().GetResolution(), (kit::Resolution{0, 0}));
        // Deleting succeeds only while the section still exists: one of 24 bits was taken over,
        // one of 32 bits stays with the caller.
        EXPECT_EQ(DeleteObject(section) != FALSE, depth != 24);
        EXPECT_EQ(KitError([&] { image.SetDDB(nullptr, section, nullptr); }), -2);
    }
}

} // namespace
} // namespace test
