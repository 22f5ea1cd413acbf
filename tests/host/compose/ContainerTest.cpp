/*
 * Lays out and draws image containers and compares frames, pixels and notices. The layout tests
 * check how the fit mode and the child's own mode together decide the child's frame, and when the
 * container takes its size from the child. The drawing tests use small canvases in plain colours,
 * so that child, placeholder, mask, marks and label can be told apart by colour alone. A listener
 * that answers no stops both layout and drawing without an error.
 */
#include "Compose.h"

namespace test {
namespace {

using Container = HostTest;

// The marks consist of distinct greys, so a test can find the outline, the hatching or the label's
// box by searching for one colour.
constexpr COLORREF kLine = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kHatch = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF kLabelFill = RGB(0xF0, 0xF0, 0xF0);

void SetFitMode(const Image& container, QelFitMode mode)
{
    // Position and size take their initial values, so this replaces the whole layout and not just
    // its mode.
    const CQelContainerLayout layout{mode};
    Must(As<IQelImageContainer>(container)->PutLayout(&layout));
}

void SetPlaceholder(const Image& container, const Image& placeholder)
{
    Must(As<IQelImagePlaceholder>(container)->PutPlaceholder(placeholder.Get()));
}

/// The smallest rectangle that holds every pixel of a colour.
RECT BoundsOf(const Canvas& canvas, COLORREF color)
{
    RECT bounds = {};
    const auto pixels = canvas.Pixels();
    const int width = canvas.Rect().right;
    for (int i = 0; i < std::ssize(pixels); ++i) {
        // Right and bottom are exclusive: in a canvas 200 wide, pixel 205 gives {5, 1, 6, 2}.
        // UnionRect ignores an empty rectangle, so the first match sets the bounds, and a colour
        // that is absent leaves them empty.
        const RECT pixel = {i % width, i / width, i % width + 1, i / width + 1};
        if (pixels[i] == color)
            UnionRect(&bounds, &bounds, &pixel);
    }
    return bounds;
}

TEST_F(Container, FitsAChildThatLeavesItTheChoice)
{
    // The child is 20 by 10 and the frame 400 by 400. Mode 1 scales by 20, the smaller ratio, to
    // 400 by 200; mode 2 scales by 40 to 800 by 400. The unknown modes 7 and -1 act like 2. In the
    // last row the child has a mode of its own, which prevails over the container's.
    const struct
    {
        int fitMode;
        long childMode;
        double width, height;
    } cases[] = {{1, 0, 400, 200}, {2, 0, 800, 400},  {0, 0, 400, 400}, {3, 0, 400, 400},
                 {7, 0, 800, 400}, {-1, 0, 800, 400}, {2, 1, 400, 400}};
    for (const auto& [fitMode, childMode, width, height] : cases) {
        const Image child = ImageOf(SolidBitmap(kRed, 20, 10)), placeholder = SolidImage(kBlue);
        Must(child->PutLayoutMode(childMode));
        const Image container = ContainerOf(child);
        SetFitMode(container, QelFitMode{fitMode});
        SetPlaceholder(container, placeholder);

        const CQelFrame frame = {QelUnit::Pixels, 7, 9, 400, 400, 0.1};
        const auto items =
            LayOut(container, frame, QelLayoutFlat | QelLayoutNoDescent | QelLayoutPlaceholders);
        ASSERT_EQ(ImagesOf(items), (std::vector{container, child, placeholder}));
        EXPECT_EQ(items[0].frame, frame);
        EXPECT_EQ(items[1].frame, (CQelFrame{QelUnit::Pixels, 7, 9, width, height, 0.1})) << fitMode;
        EXPECT_EQ(items[2].frame, items[1].frame);
        // Without the flags the placeholder does not add a third entry.
        EXPECT_EQ(LayOut(container, frame).size(), 2u);
    }
}

TEST_F(Container, InModeZeroIsSizedAsItsChild)
{
    const Image child = ImageOf(SolidBitmap(kRed, 20, 10));
    Must(child->PutLayoutMode(QelModeFit));
    const Image container = ContainerOf(child);
    Must(container->PutLayoutMode(QelModeFill));
    const CQelFrame frame = PixelFrame({0, 0, 100, 100});
    // Fitting 20 by 10 into 100 by 100 gives 100 by 50, centred from 25 to 75. The container
    // itself takes this frame, although its own mode was set to fill.
    EXPECT_EQ(LayOut(container, frame).at(0).frame, PixelFrame({0, 25, 100, 75}));

    long mode = 0;
    Must(As<IQelImageContainer>(container)->PutChild(nullptr));
    ASSERT_OK(container->GetLayoutMode(&mode));
    // With no child to ask, the answer is cover and not the fill that was put.
    EXPECT_EQ(mode, QelModeCover);
    EXPECT_EQ(LayOut(container, frame).at(0).frame, frame);

    CQelSize size;
    // The child that holds itself is refused far down, and the containers above it take that as no answer.
    Must(As<IQelImageContainer>(container)->PutChild(container.Get()));
    ASSERT_OK(container->GetLayoutMode(&mode));
    EXPECT_EQ(mode, QelModeCover);
    ASSERT_OK(container->GetSize(&size));
    EXPECT_EQ(size.unit, QelUnit::Fraction);
    // A container that holds itself would keep itself alive, so the cycle is broken before the
    // test ends.
    Must(As<IQelImageContainer>(container)->PutChild(nullptr));
}

TEST_F(Container, AnnouncesEditsAndOnRequestItsLayout)
{
    const Image child = SolidImage(kRed);
    const Image container = ContainerOf(child);
    Listener listener(container);
    // Putting the same child again is silent, and so is a change made to the child itself.
    ASSERT_OK(As<IQelImageContainer>(container)->PutChild(child.Get()));
    Must(child->PutLayoutMode(QelModeFit));
    EXPECT_EQ(listener.Take(), "");
    SetFitMode(container, QelFitMode::Cover);
    ASSERT_OK(As<IQelImageContainer>(container)->PutUserValue(0));
    EXPECT_EQ(listener.Take(), "Changed Changed ");

    const CQelFrame frame = PixelFrame({0, 0, 10, 10});
    EXPECT_EQ(LayOut(container, frame, QelLayoutAnnounce).size(), 1u);
    // A layout that throws still closes with EndRender.
    EXPECT_ANY_THROW(LayOut(container, kWhole, QelLayoutAnnounce));
    EXPECT_EQ(listener.Take(), "BeginRender EndRender BeginRender EndRender ");

    const Canvas canvas(10, 10);
    listener.answer = VARIANT_FALSE;
    EXPECT_EQ(LayOut(container, frame, QelLayoutAnnounce).size(), 0u);
    EXPECT_OK(Draw(container, canvas));
    // This frame lies wholly below the canvas, so the listener is not even asked: three calls, but
    // two notices.
    EXPECT_OK(Draw(container, canvas, canvas.Rect(), PixelFrame({0, 10, 10, 20})));
    EXPECT_EQ(listener.Take(), "BeginRender BeginRender ");
    EXPECT_EQ(canvas.InkBounds(), RECT{});
}

TEST_F(Container, DrawsChildAndPlaceholderThroughItsMask)
{
    const Image child = SolidImage(kRed), placeholder = ImageOf(SolidBitmap(kBlue, 20, 10));
    Must(placeholder->PutLayoutMode(QelModeFit));
    const Image container = ContainerOf(child);
    EXPECT_EQ(RenderFlagsOf(container), 6u);
    SetPlaceholder(container, placeholder);
    EXPECT_EQ(RenderFlagsOf(container), 7u);
    Canvas leftHalf(40, 40);
    leftHalf.Fill({0, 0, 20, 40}, kBlack);
    SetMask(container, BitmapOf(leftHalf));

    const Canvas canvas(40, 40, kGreen);
    Canvas expected(40, 40, kGreen);
    expected.Fill({0, 0, 20, 40}, kRed);
    // The placeholder is 20 by 10 and fitted, so it covers rows 10 to 30 of the canvas, above the
    // child. The mask cuts both off at column 20.
    expected.Fill({0, 10, 20, 30}, kBlue);
    std::vector<Image> announced;
    ASSERT_OK(Callback([&](HDC, IQelImage* image) {
                  return announced.emplace_back(image), S_OK;
              }).Draw(container, canvas));
    EXPECT_TRUE(canvas.Pixels() == expected.Pixels());
    // The callback is told of the child but not of the placeholder.
    EXPECT_EQ(announced, std::vector{child});

    ASSERT_OK(Draw(container, canvas, QelDrawMarks));
    // The outline reaches the right edge of the canvas, so the mask does not cut the marks.
    EXPECT_EQ(BoundsOf(canvas, kLine), canvas.Rect());

    // A mask without pixels is none.
    SetMask(container, Create<IQelBitmap>(CLSID_QelBitmap));
    ASSERT_OK(Draw(container, canvas));
    EXPECT_EQ(canvas.At(39, 0), kRed);
}

TEST_F(Container, AnEmptyOneIsMarkedAndLabeledOnRequest)
{
    const CQelFrame frame = PixelFrame({20, 20, 180, 80});
    for (const bool byTag : {true, false}) {
        const Image slot =
            Create<IQelImage>(byTag ? CLSID_QelImageContainer : CLSID_QelImageContainerLabeled);
        // A plain container takes its label from a tag and a labeled one from its field. A label
        // that is not a string counts as none.
        const auto boxOf = [&](const _variant_t& label, DWORD flags) {
            Must(byTag ? slot->SetTag(_bstr_t(L"^label"), label)
                       : As<IQelImageContainerLabeled>(slot)->PutLabel(label.vt == VT_BSTR ? label.bstrVal
                                                                                           : nullptr));
            const Canvas canvas(200, 100);
            Must(Draw(slot, canvas, canvas.Rect(), frame, flags));
            // The outline is drawn one pixel beyond the frame's right and bottom edges, hence 181
            // and 81.
            EXPECT_EQ(canvas.InkBounds(), flags ? (RECT{20, 20, 181, 81}) : RECT{});
            EXPECT_EQ(BoundsOf(canvas, kHatch).right > 170, flags != 0);
            return BoundsOf(canvas, kLabelFill);
        };
        EXPECT_EQ(boxOf(L"Logo", 0), RECT{});
        EXPECT_EQ(boxOf(L"Logo", QelDrawMarksWithoutLabel), RECT{});
        // The flag that leaves out the label wins when both are given.
        EXPECT_EQ(boxOf(L"Logo", QelDrawMarks | QelDrawMarksWithoutLabel), RECT{});
        EXPECT_EQ(boxOf(7L, QelDrawMarks), RECT{});

        const RECT box = boxOf(L"Logo", QelDrawMarks);
        EXPECT_NEAR(box.left + box.right, 200, 1);
        EXPECT_NEAR(box.top + box.bottom, 100, 1);
        EXPECT_LT(box.right - box.left, 80);

        const int margin = LOWORD(GetDialogBaseUnits()) / 2, outline = 2;
        const RECT widest = boxOf(L"A label far too long to fit into its frame", QelDrawMarks);
        // A label that is too long is held to the width of the frame, 160, less margin and
        // outline. If the base unit is 8, that is 160 - 4 - 2 = 154.
        EXPECT_EQ(widest.right - widest.left, 160 - margin - outline);
    }
}

TEST_F(Container, MarksFollowTheTurnAndStayInsideTheClip)
{
    const Canvas canvas(100, 100);
    const CQelDeviceMapping mapping = PixelMapping(canvas.Rect());
    // An eighth of a turn stands the square of 70 on its corner. Half its diagonal is about 49.5,
    // so from the centre at 50 the tip reaches row 0. In row 16 the diamond spans only about
    // columns 34 to 66, whereas an unturned square would begin at column 15, which is why the
    // columns below 30 must stay white.
    const CQelFrame diamond = PixelFrame({15, 15, 85, 85}, 0.125);
    const CQelClip clip = ClipTo(PixelFrame({0, 0, 100, 50}));
    ASSERT_OK(ContainerOf(nullptr)->Draw(canvas, &mapping, &diamond, &clip, QelDrawMarks));
    EXPECT_EQ(canvas.InkBounds().bottom, 50);
    EXPECT_EQ(canvas.At(50, 0), kLine);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(canvas.At(x, 16), kWhite);
}

} // namespace
} // namespace test
