/*
 * Draws bitmap images on canvases and checks where the ink falls and which colours it has, through
 * layout, turning, blending, printing and bands, then looks at cloning and the dirty flag. An
 * image is made from a known bitmap, set up through its interfaces, drawn and read back.
 * HeldBitmap reaches the bitmap the image really uses, so edits through it change the image.
 * Listener records the notices, which show whether drawing began at all.
 */
#include "Compose.h"
#include "support/Registry.h"

#include <cmath>
#include <numbers>

namespace test {
namespace {

using BitmapImage = HostTest;

constexpr COLORREF kGrey = RGB(90, 90, 90);
const std::vector kUpright = {kRed, kGreen, kBlue, kBlack};

ComPtr<IQelBitmap> HeldBitmap(const Image& image)
{
    ComPtr<IQelBitmap> bitmap;
    Must(As<IQelBitmapImage>(image)->GetBitmap(&bitmap));
    return bitmap;
}

void LockAspect(const Image& image, long width, long height)
{
    const auto display = As<IQelBitmapDisplay>(image);
    Must(display->PutAspectLock(VARIANT_TRUE));
    Must(display->PutAspectWidth(width));
    Must(display->PutAspectHeight(height));
}

/// The colour at a point that is given in the frame's own directions, from its centre.
COLORREF ColorIn(const Canvas& canvas, const CQelFrame& frame, double x, double y)
{
    // Rotation counts whole turns, counterclockwise on a canvas whose y runs down: at 0.25 the
    // point (75, 25) is read 25 right of the centre and 75 above it.
    const double angle = 2 * std::numbers::pi * frame.rotation;
    return canvas.At(frame.x + x * std::cos(angle) + y * std::sin(angle),
                     frame.y - x * std::sin(angle) + y * std::cos(angle));
}

TEST_F(BitmapImage, HasTheSizeOfItsBitmapAndAnEmptyOneDrawsNothing)
{
    const Image image = Create<IQelImage>(CLSID_QelBitmapImage);
    Listener listener(image);
    const Canvas canvas(10, 10);
    CQelSize size;
    ASSERT_OK(Draw(image, canvas));
    ASSERT_OK(image->GetSize(&size));
    EXPECT_EQ(size.unit, QelUnit::Fraction);
    EXPECT_EQ(canvas.InkBounds(), RECT{});
    EXPECT_EQ(listener.Take(), "BeginRender EndRender ");

    ASSERT_OK(HeldBitmap(image)->Create(64, 48, 24, nullptr));
    ASSERT_OK(image->GetSize(&size));
    EXPECT_EQ(std::tuple(size.unit, size.width, size.height), std::tuple(QelUnit::Pixels, 64, 48));

    // The frame begins at the canvas's right edge, so nothing of it can show and no notice is
    // sent. The single BeginRender below belongs to the next draw, which the listener refuses
    // without making it fail.
    ASSERT_OK(Draw(image, canvas, canvas.Rect(), PixelFrame({10, 0, 20, 10})));
    listener.answer = VARIANT_FALSE;
    ASSERT_OK(Draw(image, canvas));
    EXPECT_EQ(listener.Take(), "BeginRender ");
    EXPECT_EQ(canvas.InkBounds(), RECT{});
}

TEST_F(BitmapImage, FitsPansAndZoomsWithinTheFittedFrame)
{
    // The bitmap is 20 by 10 and the frame 100 square. Fit makes it 100 by 50, so the ink runs
    // from 125 to 175 down; Cover makes it 200 by 100. Pan counts in fitted widths, whatever the
    // zoom: with pan 0.25 and zoom 0.5 the centre moves from 150 to 175, and the 50 pixel picture
    // covers 150 to 200. What passes the edge of the fitted frame is cut off.
    const struct
    {
        long mode;
        double rotation, panX, zoom;
        SIZE aspect;
        RECT ink;
    } cases[] = {
        {QelModeFit, 0, 0, 1, {}, {100, 125, 200, 175}},
        {QelModeCover, 0, 0, 1, {}, {50, 100, 250, 200}},
        {QelModeFill, 0, 0, 1, {}, {100, 100, 200, 200}},
        {QelModeFit, 0.25, 0, 1, {}, {125, 100, 175, 200}},
        {QelModeFill, 0, 0.5, 1, {}, {150, 100, 200, 200}},
        {QelModeFill, 0.25, 0.5, 1, {}, {100, 100, 200, 150}},
        {QelModeFill, 0, 0.25, 0.5, {}, {150, 125, 200, 175}},
        {QelModeFill, 0, 0, 1000, {}, {100, 100, 200, 200}},
        {QelModeFill, 0, 0, 1, {3, 2}, {50, 100, 250, 200}},
        {QelModeFit, 0, 0, 1, {4, 2}, {50, 100, 250, 200}},
        {QelModeFill, 0, 0, 1, {3, 0}, {}},
        {QelModeFill, 0, 0, 0, {}, {}},
        {QelModeFill, 0, NAN, 1, {}, {}},
        {QelModeFill, 0, 0, INFINITY, {}, {}},
    };
    for (const auto& each : cases) {
        const Image image = ImageOf(SolidBitmap(kRed, 20, 10));
        Must(image->PutLayoutMode(each.mode));
        Must(As<IQelBitmapDisplay>(image)->PutPanX(each.panX));
        Must(As<IQelBitmapDisplay>(image)->PutZoom(each.zoom));
        // A locked aspect overrides the layout mode: with 3:2 or 4:2 the bitmap covers the frame
        // at 200 by 100, in Fill and Fit alike. A height of 0 still locks, and draws nothing.
        if (each.aspect.cx)
            LockAspect(image, each.aspect.cx, each.aspect.cy);
        const Canvas canvas(300, 300);
        EXPECT_OK(Draw(image, canvas, canvas.Rect(), PixelFrame({100, 100, 200, 200}, each.rotation)));
        EXPECT_EQ(canvas.InkBounds(), each.ink) << &each - cases;
    }
}

TEST_F(BitmapImage, TurnsByAnyAngleWithoutCornersOrShear)
{
    const auto keyed = Quadrants(40);
    Must(keyed->SetColorMask(kBlack));
    for (const double rotation : {0.25, 0.5, 0.75, -0.25, 0.014, 0.1, 0.6}) {
        for (const auto& [bitmap, last] : {std::pair(Quadrants(40), kBlack), {keyed, kGrey}}) {
            SCOPED_TRACE(testing::Message() << rotation << (last == kGrey ? " keyed" : ""));
            const CQelFrame frame = PixelFrame({20, 70, 180, 130}, rotation);
            const Canvas canvas(200, 200, kGrey);
            ASSERT_OK(Draw(ImageOf(bitmap), canvas, canvas.Rect(), frame));

            // The frame is 160 by 60, so its half sizes are 80 and 30. The samples lie 5 pixels
            // inside the corners, 5 to either side of the middle seam, and 4 outside the corners,
            // where the canvas must still be grey. The keyed bitmap lets that grey through in
            // place of black.
            const auto corners = [&](double x, double y) {
                return std::vector{ColorIn(canvas, frame, -x, -y), ColorIn(canvas, frame, x, -y),
                                   ColorIn(canvas, frame, -x, y), ColorIn(canvas, frame, x, y)};
            };
            EXPECT_EQ(corners(75, 25), (std::vector{kRed, kGreen, kBlue, last}));
            EXPECT_EQ(corners(5, 25), (std::vector{kRed, kGreen, kBlue, last}));
            EXPECT_EQ(corners(84, 34), std::vector(4, kGrey));
        }
    }
}

TEST_F(BitmapImage, BlendsThroughItsMaskWithinTheWindow)
{
    Canvas levels(3, 1, kBlack);
    levels.Fill({1, 0, 2, 1}, RGB(128, 128, 0));
    levels.Fill({2, 0, 3, 1}, kWhite);
    const Image image = SolidImage(RGB(200, 100, 50));
    SetMask(image, BitmapOf(levels));
    const Canvas row(3, 1, kGrey);
    ASSERT_OK(Draw(image, row));
    // Black in the mask shows the image, white the canvas. In the middle pixel, 128 gives the
    // canvas 90 * 128 / 255 = 45 and the image 200 * 127 / 255 = 99 and 100 * 127 / 255 = 49, each
    // rounded down before the sum. Blue, at 0, is the image's own 50.
    EXPECT_EQ(row.Pixels(), (std::vector<COLORREF>{RGB(200, 100, 50), RGB(45 + 99, 45 + 49, 50), kGrey}));

    const Image wide = ImageOf(SolidBitmap(kRed, 20, 10));
    SetMask(wide, SolidBitmap(kBlack));
    LockAspect(wide, 3, 2);
    const Canvas canvas(300, 100);
    ASSERT_OK(Draw(wide, canvas, canvas.Rect(), PixelFrame({100, 0, 200, 100})));
    // The 3:2 window around the 100 pixel frame is 150 wide. The bitmap covers 200, but with a
    // mask it is cut to the window.
    EXPECT_EQ(canvas.InkBounds(), (RECT{75, 0, 225, 100}));

    // Panned out of the window, it leaves nothing to blend.
    Must(As<IQelBitmapDisplay>(wide)->PutPanY(3));
    const Canvas untouched(300, 100);
    EXPECT_OK(Draw(wide, untouched));
    EXPECT_EQ(untouched.InkBounds(), RECT{});
}

TEST_F(BitmapImage, TheAuxiliaryBitmapLiesBehindAndIsNotZoomed)
{
    for (const bool masked : {false, true}) {
        const Image image = SolidImage(kGrey);
        Must(As<IQelImageAuxBitmap>(image)->PutAuxBitmap(Quadrants(20).Get()));
        // A quarter of the 40 by 20 frame is 10 by 5 about (30, 30), so the grey covers the centre
        // but none of the points QuadrantsIn reads, at x 20 and 40 and y 25 and 35. A black mask
        // hides nothing, so both passes expect the same picture.
        Must(As<IQelBitmapDisplay>(image)->PutZoom(0.25));
        SetMask(image, masked ? SolidBitmap(kBlack) : nullptr);
        const Canvas canvas(60, 60);
        ASSERT_OK(Draw(image, canvas, canvas.Rect(), PixelFrame({10, 20, 50, 40})));
        EXPECT_EQ(canvas.InkBounds(), (RECT{10, 20, 50, 40}));
        EXPECT_EQ(QuadrantsIn(canvas, {10, 20, 50, 40}), kUpright);
        EXPECT_EQ(canvas.At(30, 30), kGrey);
    }
}

TEST_F(BitmapImage, PrintsTheFinalImageAndDrawsTheDraft)
{
    Canvas stripes(64, 64);
    for (int x = 0; x < 64; x += 2)
        stripes.Fill({x, 0, x + 1, 64}, kBlack);
    const auto bitmap = BitmapOf(stripes);
    // The draft gets 16 * 16 * 3 = 768 bytes, where the picture has 64 * 64 * 3 = 12288, so
    // stripes one pixel wide cannot survive in it and the screen must differ.
    Must(bitmap->SetDraftParameters(16 * 16 * 3, 24));

    const Canvas screen(64, 64), printer(64, 64);
    ASSERT_OK(Draw(ImageOf(bitmap), screen));
    ASSERT_OK(Draw(ImageOf(bitmap), printer, QelDrawPrint));
    EXPECT_TRUE(printer.Pixels() == stripes.Pixels());
    EXPECT_FALSE(screen.Pixels() == stripes.Pixels());
}

TEST_F(BitmapImage, WhateverBlendsOrTurnsAlsoPrints)
{
    const auto keyed = Quadrants(20);
    Must(keyed->SetColorMask(kBlack));
    const Image masked = ImageOf(Quadrants(20)), backed = SolidImage(kRed);
    SetMask(masked, SolidBitmap(kGrey));
    Must(As<IQelImageAuxBitmap>(backed)->PutAuxBitmap(keyed.Get()));

    // Only the mask of the bitmap shown counts as reading what lies beneath; the others print all the same.
    for (const auto& [image, flags] :
         {std::pair(ImageOf(Quadrants(20)), 6u), {ImageOf(keyed), 7}, {masked, 6}, {backed, 6}}) {
        // The keyed bitmap adds 1 to the 6 that the others report, and loses it again below when
        // its mask is switched off.
        EXPECT_EQ(RenderFlagsOf(image), flags);
        const CQelFrame frame = PixelFrame({10, 10, 50, 50}, 0.05);
        const Canvas drawn(60, 60), printed(60, 60);
        Recording printer;
        ASSERT_OK(Draw(image, drawn, drawn.Rect(), frame, QelDrawPrint));
        ASSERT_OK(Draw(image, printer, drawn.Rect(), frame, QelDrawPrint));
        printer.PlayOnto(printed);
        EXPECT_NE(drawn.InkBounds(), RECT{});
        EXPECT_TRUE(printed.Pixels() == drawn.Pixels()) << flags;
    }
    Must(keyed->SetMaskEnabled(VARIANT_FALSE));
    EXPECT_EQ(RenderFlagsOf(ImageOf(keyed)), 6u);
}

TEST_F(BitmapImage, APageHasTheSamePixelsInEightBandsAsInOne)
{
    Canvas noise(97, 61);
    for (int i = 0; i < 97 * 61; ++i)
        noise.Fill({i % 97, i / 97, i % 97 + 1, i / 97 + 1}, i * 2654435761u >> 8);
    const auto keyed = BitmapOf(noise);
    Must(keyed->SetBitmapMask(Quadrants(9).Get()));
    const Image masked = ImageOf(BitmapOf(noise)), framed = ContainerOf(ImageOf(BitmapOf(noise)));
    SetMask(masked, Quadrants(9));
    SetMask(framed, Quadrants(9));
    const Image slot = ContainerOf(nullptr);
    Must(slot->SetTag(_bstr_t(L"^label"), _variant_t(L"Logo")));

    const Image page = Composite(6, 4);
    double x = 0.5;
    for (const Image& image : {ImageOf(BitmapOf(noise)), ImageOf(keyed), masked, framed, slot}) {
        for (const auto& [y, rotation] : {std::pair(0.6, 0.0), {1.9, 0.014}, {3.2, 0.25}})
            Place(page, image, {QelUnit::Pixels, x, y, 1.03, 1.11, rotation});
        x += 1.2;
    }

    const Canvas whole(301, 201, kGrey), banded(301, 201, kGrey);
    Listener bands(slot);
    const ImageFlag flag("RenderBands", 8);
    ASSERT_OK(Draw(page, whole, QelDrawPrint | QelDrawMarks | QelDrawOneBand));
    const std::size_t inOneBand = bands.Take().size();
    ASSERT_OK(Draw(page, banded, QelDrawPrint | QelDrawMarks));
    // More notices reach the slot when the page is drawn in bands. This shows that the second page
    // really was split; otherwise equal pixels would say nothing.
    EXPECT_GT(bands.Take().size(), inOneBand);
    EXPECT_TRUE(banded.Pixels() == whole.Pixels());
}

TEST_F(BitmapImage, TellsWhereItWouldDraw)
{
    const Image image = ImageOf(SolidBitmap(kRed, 64, 32));
    const auto rects = As<IQelImageBlitRects>(image);
    const RECT frame = {0, 0, 100, 100};
    RECT whole, visible, window;
    long width = -1, height = -1;
    const auto ask = [&] {
        // Width and height go in as well as out: -1 is filled in with the bitmap's own size, while
        // a size that is given is used as the source's.
        return rects->GetBlitRects(&frame, 0, &width, &height, &whole, &visible, &window, 0);
    };

    LockAspect(image, 3, 2);
    ASSERT_OK(ask());
    EXPECT_EQ(std::pair(width, height), std::pair(64L, 32L));
    // At 200 by 100 the bitmap covers the frame, and what lies within the frame is visible. The
    // window is the 3:2 area around it, 150 by 100.
    EXPECT_EQ(whole, (RECT{-50, 0, 150, 100}));
    EXPECT_EQ(visible, frame);
    EXPECT_EQ(window, (RECT{-25, 0, 125, 100}));

    Must(As<IQelBitmapDisplay>(image)->PutPanX(1));
    width = 32;
    ASSERT_OK(ask());
    // Taken as 32 by 32, the source covers the window as a 150 pixel square, and a pan of 1 moves
    // it by the window's width, from centre 50 to 200. It then starts at 125, past the frame's
    // right edge at 100.
    EXPECT_EQ(whole, (RECT{125, -25, 275, 125}));
    EXPECT_EQ(visible, RECT{});

    height = 0;
    EXPECT_EQ(ask(), S_FALSE);
}

TEST_F(BitmapImage, ACloneKeepsItsPixelsAndColourSpaceWhenTheSourceIsEdited)
{
    const Image image = SolidImage(kRed);
    const auto colorSpace = Create<IUnknown>(CLSID_QelColorSpace);
    Must(As<IQelColorSpaceHolder>(image)->PutColorSpace(colorSpace.Get()));
    const Image clone = CloneOf(image);
    // Invert works on the source's own bitmap, so the clone stays red only if it does not share
    // those pixels. The colour space, in contrast, is the same object in both.
    Must(HeldBitmap(image)->Invert());

    const Canvas canvas(4, 4);
    ComPtr<IUnknown> cloned;
    ASSERT_OK(Draw(clone, canvas));
    ASSERT_OK(As<IQelColorSpaceHolder>(clone)->GetColorSpace(&cloned));
    EXPECT_EQ(canvas.At(2, 2), kRed);
    EXPECT_EQ(cloned, colorSpace);
}

TEST_F(BitmapImage, EveryEditOfWhatItSavesMakesItDirty)
{
    SAFEARRAYBOUND bounds[] = {{256, 0}, {3, 0}};
    _variant_t allBlack;
    allBlack.vt = VT_ARRAY | VT_UI1;
    allBlack.parray = SafeArrayCreate(VT_UI1, 2, bounds);
    const Image image = SolidImage(kRed);
    const auto colorSpace = Create<IUnknown>(CLSID_QelColorSpace);
    const std::pair<std::function<HRESULT()>, const char*> edits[] = {
        {[&] { return As<IQelBitmapImage>(image)->PutBitmap(HeldBitmap(image).Get()); }, ""},
        {[&] { return As<IQelBitmapLUT>(image)->ApplyLUT(&allBlack); }, ""},
        {[&] { return As<IQelColorSpaceHolder>(image)->PutColorSpace(colorSpace.Get()); }, "Changed "},
    };
    for (const auto& [edit, heard] : edits) {
        // Saving with TRUE resets the flag, so each edit must set it anew, even the one that puts
        // the same bitmap back. The listener is made after the save and hears the edit alone.
        Must(As<IQelPersistArchive>(image)->Save(MemoryStream().Get(), TRUE, nullptr));
        ASSERT_FALSE(IsDirty(image));
        Listener listener(image);
        EXPECT_OK(edit());
        EXPECT_TRUE(IsDirty(image));
        EXPECT_EQ(listener.heard, heard);
    }
    const Canvas canvas(4, 4);
    ASSERT_OK(Draw(image, canvas));
    EXPECT_EQ(canvas.At(2, 2), kBlack);
}

} // namespace
} // namespace test
