/*
 * Checks how a page is drawn as a whole: split into bands, mirrored, printed through a recording,
 * clipped by the host and interrupted by callbacks. `BusyPage` builds one page of overlapping
 * masked, rotated and shadowed pictures, and its tests compare complete pixel lists from two ways
 * of drawing it. The other tests use small images whose bands or pixels can be worked out by hand.
 */
#include "support/HostEffect.h"
#include "support/Registry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace test {
namespace {

using ImageDrawing = HostTest;

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kPaper = RGB(250, 240, 200);

Image Masked(Image image, COLORREF mask)
{
    // The mask goes onto the image passed in, which is then returned so that calls can be nested.
    // A black mask shows the image in full, and lighter tones let more of the background through.
    Must(As<IQelImageMask>(image)->PutMask(SolidBitmap(mask).Get()));
    return image;
}

ComPtr<IQelBitmap> Gradient()
{
    Canvas picture(37, 29);
    for (int y = 0; y < 29; ++y) {
        // Red and green together differ for each pixel, so a shifted row or column shows in a
        // comparison. The blue product goes up to 1008 and wraps, because RGB keeps only the low
        // byte.
        for (int x = 0; x < 37; ++x)
            picture.Fill({x, y, x + 1, y + 1}, RGB(x * 7, y * 9, x * y));
    }
    return BitmapOf(picture);
}

/// A page of 120 by 100 pixels with all that reads its background or crosses the edge of a band.
class BusyPage : public HostTest
{
protected:
    BusyPage()
    {
        const Image shadowed = ImageOf(Gradient());
        shadow.CastShadow(20);
        shadow.AddTo(shadowed);
        const CQelClip clip = {QelClipKind::OneFrame, PixelFrame({60, 50, 110, 90}, 0.05)};
        Place(page, shadowed, PixelFrame({5, 3, 45, 22}));
        Place(page, ImageOf(Gradient()), PixelFrame({60, 10, 110, 50}, 0.1));
        Place(page, Masked(ImageOf(Gradient()), kGrey), PixelFrame({10, 30, 70, 95}, 0.25));
        Place(page, Masked(ContainerOf(ImageOf(Gradient())), kGrey), PixelFrame({55, 45, 115, 97}), clip);
    }

    std::vector<COLORREF> Drawn(DWORD flags, COLORREF background = kPaper) const
    {
        const Canvas canvas(120, 100, background);
        EXPECT_OK(Draw(page, canvas, flags));
        return canvas.Pixels();
    }

    std::vector<COLORREF> Printed() const
    {
        const Canvas canvas(120, 100, kPaper);
        Recording printer;
        EXPECT_OK(Draw(page, printer, canvas.Rect(), PixelFrame(canvas.Rect())));
        printer.PlayOnto(canvas);
        return canvas.Pixels();
    }

    // Declared before `page` so that it is destroyed after it: the page holds an image whose
    // effect list refers to this object.
    HostEffect shadow;
    const Image page = Composite(120, 100);
};

TEST_F(BusyPage, BandsGiveTheSamePixels)
{
    // Eight bands over 100 rows are 12.5 rows each, so the cuts fall at uneven heights and run
    // through the masked, rotated and shadowed pictures.
    const ImageFlag bands("RenderBands", 8);
    EXPECT_EQ(Drawn(0), Drawn(QelDrawOneBand));
    EXPECT_EQ(Drawn(QelDrawMirrored), Drawn(QelDrawMirrored | QelDrawOneBand));
    EXPECT_EQ(Printed(), Drawn(QelDrawOneBand, kWhite));
}

TEST_F(BusyPage, ATargetThatCannotBeReadBackGetsThePageOnWhite)
{
    // The recording is played onto coloured paper and still equals a drawing on white, so the band
    // covers the paper completely.
    EXPECT_EQ(Printed(), Drawn(0, kWhite));
}

TEST_F(BusyPage, MirroringTurnsThePageOverAndLeavesTheBackground)
{
    std::vector<COLORREF> expected = Drawn(0);
    // Turning each row of 120 pixels around gives the mirrored page only because the background
    // has a single colour. The small canvas below tests a background that differs from place to
    // place.
    for (auto row = expected.begin(); row != expected.end(); row += 120)
        std::reverse(row, row + 120);
    EXPECT_EQ(Drawn(QelDrawMirrored), expected);

    Canvas canvas(9, 3);
    canvas.Fill({2, 0, 3, 3}, kBlue);
    // The target covers columns 2 to 7 and the frame its first two. Mirrored within the target,
    // the red lands on columns 5 and 6, while the blue column 2 stays in place.
    ASSERT_OK(Draw(SolidImage(kRed), canvas, {2, 1, 7, 2}, PixelFrame({2, 1, 4, 2}), QelDrawMirrored));
    const std::vector<COLORREF> pixels = canvas.Pixels();
    EXPECT_EQ(std::vector(pixels.begin() + 9, pixels.begin() + 18),
              (std::vector{kWhite, kWhite, kBlue, kWhite, kWhite, kRed, kRed, kWhite, kWhite}));
}

TEST_F(BusyPage, DrawingStaysInsideTheHostsClipAndRestoresItsContext)
{
    const ImageFlag bands("RenderBands", 3);
    const RECT hole = {20, 15, 90, 70};
    for (const DWORD flags : {DWORD{0}, DWORD{QelDrawOneBand}, DWORD{QelDrawOneBand | QelDrawMirrored}}) {
        for (const HRESULT outcome : {S_OK, E_ABORT}) {
            const Canvas canvas(120, 100, kPaper);
            IntersectClipRect(canvas, hole.left, hole.top, hole.right, hole.bottom);
            SelectObject(canvas, GetStockObject(GRAY_BRUSH));
            int calls = 0;
            // The callback leaves a foreign brush and graphics mode behind, and on its third call
            // it returns the outcome under test. E_ABORT can only come back if a drawing makes at
            // least three calls, in one band as well.
            Callback meddler([&](HDC dc, IQelImage*) {
                SelectObject(dc, GetStockObject(BLACK_BRUSH));
                SetGraphicsMode(dc, GM_ADVANCED);
                return ++calls == 3 ? outcome : S_OK;
            });
            EXPECT_EQ(meddler.Draw(page, canvas, flags), outcome);

            RECT clip = {}, outside = {};
            const RECT ink = canvas.InkBounds(kPaper);
            EXPECT_FALSE(IsRectEmpty(&ink));
            // The union equals the hole only if the ink lies completely inside it. The check
            // before it rules out a drawing that left no ink at all.
            UnionRect(&outside, &ink, &hole);
            EXPECT_EQ(outside, hole);
            EXPECT_EQ(GetClipBox(canvas, &clip), SIMPLEREGION);
            EXPECT_EQ(clip, hole);
            EXPECT_EQ(GetCurrentObject(canvas, OBJ_BRUSH), GetStockObject(GRAY_BRUSH));
            EXPECT_EQ(GetGraphicsMode(canvas), GM_COMPATIBLE);
            // SaveDC returns the depth of the saved states, so 1 means that the drawing left none
            // of its own behind, even after an abort.
            EXPECT_EQ(SaveDC(canvas), 1);
        }
    }
}

/// The part of the device that each band covers, as the callback finds it.
std::vector<RECT> BandsOf(const Image& image, const RECT& target, DWORD flags = 0)
{
    const Canvas canvas(10, 100);
    std::vector<RECT> bands;
    // Each call appends an empty rectangle and lets GetClipBox fill it; the comma operator then
    // discards that result and returns S_OK.
    Callback callback([&](HDC dc, IQelImage*) { return GetClipBox(dc, &bands.emplace_back()), S_OK; });
    const CQelDeviceMapping mapping = PixelMapping(target);
    const CQelFrame frame = PixelFrame(canvas.Rect());
    const CQelClip clip;
    EXPECT_OK(image->DrawWithCallback(canvas, &mapping, &frame, &clip, flags, &callback));
    return bands;
}

TEST_F(ImageDrawing, AFixedCountOfBandsCutsAtRoundedRows)
{
    const Image image = SolidImage(kRed);
    const ImageFlag bands("RenderBands", 3);
    const RECT all = {0, 0, 10, 100};
    // The cuts at 33.3 and 66.7 are rounded to 33 and 67.
    EXPECT_EQ(BandsOf(image, all), (std::vector<RECT>{{0, 0, 10, 33}, {0, 33, 10, 67}, {0, 67, 10, 100}}));
    EXPECT_EQ(BandsOf(image, all, QelDrawOneBand), std::vector{all});
    // Two rows cannot fill three bands: the cuts at 5.67 and 6.33 both round to 6, and the empty
    // band between them is left out.
    EXPECT_EQ(BandsOf(image, {0, 5, 10, 7}), (std::vector<RECT>{{0, 5, 10, 6}, {0, 6, 10, 7}}));
    // The height of this target does not fit into a LONG, and the canvas must still be covered,
    // here in one pass.
    EXPECT_EQ(BandsOf(image, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, QelDrawMirrored), std::vector{all});
}

TEST_F(ImageDrawing, AShareOfMemoryBoundsEachBand)
{
    const Image image = SolidImage(kRed);
    const ImageFlag share("RenderMemory", 1);
    MEMORYSTATUS memory = {sizeof(memory)};
    GlobalMemoryStatus(&memory);
    // One percent of the physical memory, divided by 12000 bytes for a row of 4000 pixels at three
    // bytes each. With 2 GB this is 1789 rows, and two and a half times as many need a third band.
    const LONG rowsPerBand = memory.dwTotalPhys / 100 / (4000 * 3);
    EXPECT_EQ(BandsOf(image, {0, 0, 4000, rowsPerBand}).size(), 1u);
    EXPECT_EQ(BandsOf(image, {0, 0, 4000, rowsPerBand * 5 / 2}).size(), 3u);
}

TEST_F(ImageDrawing, OnlyWhatReadsItsBackgroundIsPrintedThroughAWhiteBand)
{
    const Image plain = ContainerOf(SolidImage(kRed)), masked = ContainerOf(Masked(SolidImage(kRed), kBlack));
    const struct
    {
        const Image& image;
        DWORD flags;
        COLORREF corner;
    } cases[] = {{plain, 0, kPaper},
                 {masked, 0, kWhite},
                 {plain, QelDrawWithBackground | QelDrawWithoutBackground, kWhite}};
    // Pixel (2, 2) lies in the target but outside the frame, so it turns white only when a band
    // was printed. Pixel (1, 1) lies outside the target and keeps the paper in each case.
    for (const auto& [image, flags, corner] : cases) {
        const Canvas canvas(20, 20, kPaper);
        Recording printer;
        EXPECT_OK(Draw(image, printer, {2, 2, 20, 20}, PixelFrame({5, 5, 15, 15}), flags));
        printer.PlayOnto(canvas);
        EXPECT_EQ(canvas.At(10, 10), kRed);
        EXPECT_EQ(canvas.At(2, 2), corner);
        EXPECT_EQ(canvas.At(1, 1), kPaper);
    }
}

TEST_F(ImageDrawing, AMaskMixesEachChannelRoundingDown)
{
    const Canvas canvas(4, 4, RGB(200, 100, 0));
    ASSERT_OK(Draw(Masked(SolidImage(RGB(10, 101, 255)), kGrey), canvas));
    // A mask of 128 leaves 128/255 of the background and adds 127/255 of the image, each product
    // rounded down on its own. For red that is 100.4 and 4.98, giving 104, where rounding the sum
    // would give 105.
    EXPECT_EQ(canvas.At(1, 1), RGB(100 + 4, 50 + 50, 0 + 127));
}

TEST_F(ImageDrawing, ACallbackMayEmptyThePageThatIsBeingDrawn)
{
    const Image page = Composite(8, 8);
    Place(page, SolidImage(kRed), PixelFrame({0, 0, 4, 8}));
    Place(page, SolidImage(kBlue), PixelFrame({4, 0, 8, 8}));
    const Canvas canvas(8, 8);
    // The page is emptied while its drawing is under way, so the drawing needs its own hold on the
    // item that it still has to paint.
    Callback callback([&](HDC, IQelImage*) { return As<IQelCompositeImage>(page)->ClearItems(); });
    EXPECT_OK(callback.Draw(page, canvas));
    EXPECT_EQ(canvas.At(1, 1), kRed);
}

TEST_F(ImageDrawing, EmptyAndNonFiniteFramesDrawNothing)
{
    HostEffect shadow;
    shadow.CastShadow(1);
    const Image image = Masked(SolidImage(kRed), kBlack);
    shadow.AddTo(image);
    const Canvas canvas(8, 8);
    const auto fields = {&CQelFrame::x, &CQelFrame::y, &CQelFrame::width, &CQelFrame::height,
                         &CQelFrame::rotation};
    // Five fields with three values each, one bad field at a time, so that no check can hide
    // behind another.
    for (double CQelFrame::*field : fields) {
        for (const double value : {double{NAN}, double{INFINITY}, -double{INFINITY}}) {
            CQelFrame frame = PixelFrame(canvas.Rect());
            frame.*field = value;
            EXPECT_OK(Draw(image, canvas, canvas.Rect(), frame, QelDrawMirrored));
        }
    }
    EXPECT_OK(Draw(image, canvas, canvas.Rect(), PixelFrame({4, 0, 4, 8})));
    EXPECT_OK(Draw(image, canvas, {}, PixelFrame({20, 20, 28, 28}), QelDrawMirrored));
    // This size is finite but far beyond device coordinates, and it is reported as a failure,
    // unlike the empty and non-finite frames above.
    EXPECT_TRUE(FAILED(Draw(image, canvas, canvas.Rect(), {QelUnit::Pixels, 0, 0, 1e300, 1e300})));
    EXPECT_EQ(canvas.Pixels(), Canvas(8, 8).Pixels());
}

} // namespace
} // namespace test
