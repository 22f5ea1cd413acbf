/*
 * Draws text images on small canvases and checks where the ink lands, what the layout queries
 * answer and which PDF operators come out. The expected rectangles follow from the cell size: at a
 * size of 50 a character is 30 pixels wide. A TextHost, built in the test or its fixture, holds
 * the mapping, frame and clip, and passes them along with every drawing, so a test changes them
 * first and then draws. Rounded or turned edges are compared through Near, the others exactly.
 */
#include "TextHost.h"

#include <algorithm>
#include <cstring>
#include <sstream>

using namespace test;

namespace {

using TextDrawing = HostTest;

// Compares the largest difference among the four edges, so one edge that is off by more than the
// tolerance fails the whole rectangle. A difference equal to the tolerance passes.
testing::AssertionResult Near(const RECT& a, const RECT& b, LONG tolerance)
{
    if (std::max({std::abs(a.left - b.left), std::abs(a.top - b.top), std::abs(a.right - b.right),
                  std::abs(a.bottom - b.bottom)}) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << testing::PrintToString(a) << " is not " << testing::PrintToString(b);
}

/// A quarter turn counter-clockwise about the centre of the canvas.
RECT Turned(const RECT& rect)
{
    // A point (x, y) moves to (y, kSide - x), so the old right edge becomes the top. {54, 179,
    // 346, 212} becomes {179, 54, 212, 346}.
    return {rect.top, TextHost::kSide - rect.right, rect.bottom, TextHost::kSide - rect.left};
}

/// "aaaa bbbb " and "cc" on two lines and "dd" on a third, from the top-left corner of the box. A character
/// is 30 pixels wide and a line 57 high.
class ThreeLines : public HostTest
{
protected:
    ThreeLines()
    {
        const QELPARAFORMAT left{.mask = QelParaMask::Alignment};
        host.SetPixelSize(50);
        // The frame is given by its centre and size, so it runs from 50 to 360. Its 310 pixels
        // hold the ten cells of "aaaa bbbb " but not the twelve that "cc" would need, which forces
        // the wrap.
        host.frame = {QelUnit::Pixels, 205, 200, 310, 200};
        Must(text->SetWrapMode(QelTextWrap::AtBreakChars));
        Must(text->SetVerticalAlignment(QelVerticalAlignment::Top));
        // A length past the end is enough to reach both paragraphs of the fifteen characters.
        Must(text->SetParagraphFormat(0, 99, &left));
    }

    /// Calls a layout query.
    template <class... Parameters, class... Arguments>
    void Ask(HRESULT (STDMETHODCALLTYPE IQelTextImage::*query)(Parameters...), Arguments... arguments)
    {
        // The parameters and the arguments are deduced as separate packs, so that an int such as
        // 999 can be passed where the query takes a long.
        Must((text.Get()->*query)(canvas, &host.mapping, &host.frame, nullptr, arguments...));
    }

    TextHost host{CLSID_QelTextImage, L"aaaa bbbb cc\rdd"};
    const ComPtr<IQelTextImage> text = As<IQelTextImage>(host.image);
    Canvas canvas{TextHost::kSide, TextHost::kSide};
};

/// The box around the points of PDF operators, in the pixels of a canvas as high as `pageHeight` points.
RECT OutlineBounds(const std::string& operators, double pageHeight, double pixelsPerPoint)
{
    // The box starts inside out, so the first point sets all four edges.
    RECT bounds{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    std::istringstream lines(operators);
    for (std::string line; std::getline(lines, line);) {
        // A colour line also begins with numbers. It is read as an empty line, or its components
        // would count as points.
        std::istringstream numbers(line.ends_with("rg\r") ? "" : line);
        // Reading ends at the first word that is not a number, which is the operator after the
        // coordinates.
        for (double x, y; numbers >> x >> y;) {
            const auto column = static_cast<LONG>(x * pixelsPerPoint + 0.5);
            // PDF counts y upwards from the bottom of the page. With a height of 288 and 100 / 72
            // pixels to the point, y = 216 gives row 100.
            const auto row = static_cast<LONG>((pageHeight - y) * pixelsPerPoint + 0.5);
            bounds = {std::min(bounds.left, column), std::min(bounds.top, row),
                      std::max(bounds.right, column), std::max(bounds.bottom, row)};
        }
    }
    return bounds;
}

std::string PdfPath(const TextHost& host, const RECT& box, short pixelsPerInch)
{
    BSTR path = nullptr;
    Must(As<IQelImagePdfPath>(host.image)->GetPdfPath(&box, pixelsPerInch, 0, &path));
    // Takes over the string without copying it and frees it on return, after the result has been
    // built from it.
    const _bstr_t owner(path, false);
    return {path, path + owner.length()};
}

} // namespace

TEST_F(TextDrawing, GlyphsTooLargeForABitmapKeepTheirPlaceAndColour)
{
    const TextHost host(CLSID_QelTextImage, L"\u2588\u2588\u2588");
    const QELCHARFORMAT red{.mask = QelCharMask::Color, .color = kRed};
    // Only the middle block is red. At this size a cell is about 18000 pixels wide, so the whole
    // canvas lies within one cell and a shift by one character would show another colour.
    Must(host.content->SetCharFormat(1, 1, &red));
    host.SetPixelSize(30000);
    const Canvas canvas(TextHost::kSide, TextHost::kSide);
    ASSERT_OK(host.Draw(canvas));
    EXPECT_EQ(canvas.At(TextHost::kSide / 2, TextHost::kSide / 2), kRed);
}

TEST_F(ThreeLines, QueriesDescribeTheLines)
{
    long count = 0, line = 0, height = 0;
    RECT rect;
    Ask(&IQelTextImage::GetLineCount, &count);
    EXPECT_EQ(count, 3);
    Ask(&IQelTextImage::GetTextBounds, &rect);
    // Ten cells of 30 pixels, the space at the end of the first line included, and three lines of
    // 57.
    EXPECT_EQ(rect, (RECT{50, 100, 350, 271}));
    // An index past the end answers for the last line. Lines are counted from 1.
    Ask(&IQelTextImage::GetCharLine, 999, &line, &height);
    EXPECT_EQ(std::pair(line, height), std::pair(3L, 57L));
    Ask(&IQelTextImage::GetCharLineRect, 10, &line, &rect);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(rect, (RECT{50, 157, 110, 214}));
    for (const long outside : {0, 4, -1}) {
        Ask(&IQelTextImage::GetLineRect, outside, &rect);
        EXPECT_EQ(rect, RECT{});
    }
    // The caret behind the last "d" has no width and stands at 50 + 2 * 30 = 110.
    Ask(&IQelTextImage::GetCaretRect, 999, &rect);
    EXPECT_TRUE(Near(rect, {110, 214, 110, 271}, 1));

    // Without wrapping only the carriage return still breaks a line.
    Must(text->SetWrapMode(QelTextWrap::None));
    Ask(&IQelTextImage::GetLineCount, &count);
    EXPECT_EQ(count, 2);
}

TEST_F(ThreeLines, LayoutIsKeptUntilSomethingChanges)
{
    // Nothing can be measured without a device context, so these bounds can only come from the drawing.
    RECT bounds;
    ASSERT_OK(host.Draw(canvas));
    // Moving the selection must not discard the layout, or the query without a device context
    // would have nothing to answer from.
    Must(text->SetSelectionEnd(3));
    ASSERT_OK(text->GetTextBounds(nullptr, &host.mapping, &host.frame, nullptr, &bounds));
    EXPECT_EQ(bounds, (RECT{50, 100, 350, 271}));

    // Removes the carriage return and "dd". Two lines remain, so the bottom is 100 + 2 * 57 = 214.
    Must(text->DeleteText(12, 3));
    Ask(&IQelTextImage::GetTextBounds, &bounds);
    EXPECT_EQ(bounds.bottom, 214);
}

TEST_F(ThreeLines, HitTestFindsTheNearestCharacter)
{
    const struct
    {
        POINT point;
        long index;
        RECT cell;
    } cases[] = {
        {{79, 156}, 0, {50, 100, 80, 157}},     {{80, 100}, 1, {80, 100, 110, 157}},
        {{-99, 157}, 10, {50, 157, 80, 214}},   {{999, -99}, 9, {320, 100, 350, 157}},
        {{200, 200}, 12, {110, 157, 110, 214}}, {{85, 999}, 14, {80, 214, 110, 271}},
    };
    for (const auto& [point, expected, cell] : cases) {
        long index = -1;
        RECT rect;
        Ask(&IQelTextImage::HitTest, &point, &index, &rect);
        EXPECT_EQ(index, expected);
        EXPECT_TRUE(Near(rect, cell, 1));
    }
}

TEST_F(ThreeLines, RunsAreDrawnInTheirCellsAndColours)
{
    const QELCHARFORMAT white{.mask = QelCharMask::Color, .color = kWhite};
    const QELCHARFORMAT red{.mask = QelCharMask::Color, .color = kRed};
    // White text leaves no ink on the white canvas, so the bounds measure just the two red
    // characters. Their cells 6 and 7 reach from 230 to 290.
    Must(text->SetCharFormat(0, 99, &white));
    Must(text->SetCharFormat(6, 2, &red));
    ASSERT_OK(host.Draw(canvas));
    EXPECT_TRUE(Near(canvas.InkBounds(), {234, 105, 286, 141}, 2));
    EXPECT_GT(std::ranges::count(canvas.Pixels(), kRed), 300);
}

TEST_F(ThreeLines, SelectionIsInvertedFramedOrHidden)
{
    const QELCHARFORMAT white{.mask = QelCharMask::Color, .color = kWhite};
    Must(text->SetCharFormat(0, 99, &white));
    // The start lies behind the end on purpose. Either order selects characters 2 to 4, from 50 +
    // 2 * 30 = 110 to 50 + 5 * 30 = 200.
    Must(text->SetSelectionStart(5));
    Must(text->SetSelectionEnd(2));
    const RECT selected{110, 100, 200, 157};
    ASSERT_OK(host.Draw(canvas));
    EXPECT_EQ(canvas.InkBounds(), selected);
    EXPECT_EQ(canvas.At(150, 120), kBlack);

    Must(text->SetSelectionMode(QelSelectionMode::Framed));
    // The canvas still holds the inverted cells, which would count as ink of the frame.
    canvas.Fill(canvas.Rect(), kWhite);
    ASSERT_OK(host.Draw(canvas));
    EXPECT_EQ(canvas.InkBounds(), selected);
    EXPECT_EQ(canvas.At(150, 120), kWhite);

    Must(text->SetSelectionMode(QelSelectionMode::Inverted));
    // An eighth of a turn about the frame's centre (205, 200) takes the selection's centre from
    // (155, 128.5) to about (119, 185). The 90 by 57 box then reaches (90 + 57) / 2 * 0.707 = 52
    // pixels to each side.
    host.frame.rotation = 0.125;
    EXPECT_TRUE(Near(host.Ink(), {67, 133, 171, 237}, 2));

    Must(text->SetSelectionMode(QelSelectionMode::Hidden));
    EXPECT_EQ(host.Ink(), Canvas(1, 1).InkBounds());
}

TEST_F(TextDrawing, MappingGivesTheScale)
{
    // The page measures 192 by 288 pixels. A fraction of 0.25 gives 72 for lines, from the 288,
    // and 48 for the arc, from the 192. 12.7 millimetres are half an inch, or 48 pixels, for both.
    const struct
    {
        QELTEXTMAPPING mapping;
        double lines;
        double arc;
    } cases[] = {{{QelUnit::Device, 0, 12}, 12, 12},
                 {{QelUnit::Fraction, 0, 0.25}, 72, 48},
                 {{QelUnit::Millimetres, 0, 12.7}, 48, 48}};
    for (const auto& [mapping, lines, arc] : cases) {
        for (const CLSID& classId : kTextClasses) {
            TextHost host(classId, L"a");
            host.mapping = QelPageMapping(2, 3, 96);
            host.frame = host.mapping.parentFrame;
            // Called to turn automatic sizing off. The mapping that it sets is replaced in the
            // next step.
            host.SetPixelSize(1);
            Must(host.layout->SetMapping(&mapping));
            EXPECT_NEAR(host.Scale(), classId == CLSID_QelTextImage ? lines : arc, 1e-9);
        }
    }
}

TEST_F(TextDrawing, AMappingInUnitsThatThePageCannotMeasureIsRefused)
{
    const Canvas canvas(192, 288);
    for (const CLSID& classId : kTextClasses) {
        TextHost host(classId, L"a");
        host.mapping = QelPageMapping(2, 3, 96);
        host.frame = host.mapping.parentFrame;
        host.SetPixelSize(1);
        const QELTEXTMAPPING pixels{QelUnit::Pixels, 0, 12};
        Must(host.layout->SetMapping(&pixels));
        EXPECT_EQ(host.Draw(canvas), E_UNEXPECTED);
        // Unlike the bad arguments in the editing tests, this refusal comes with a description.
        const ErrorInfo error = TakeErrorInfo();
        EXPECT_TRUE(error.description.starts_with(L"The text mapping's units")) << error.description;
        double scale = 0;
        EXPECT_EQ(host.layout->GetLayoutScale(canvas, &host.mapping, &host.frame, nullptr, &scale),
                  E_UNEXPECTED);
    }
    // Both classes have drawn on this one canvas, so neither may have left ink before it failed.
    EXPECT_EQ(canvas.InkBounds(), RECT{});
}

TEST_F(TextDrawing, TextFillsItsFrameOrShrinksIntoIt)
{
    const TextHost host(CLSID_QelTextImage, L"HHHHHHHHHH");
    EXPECT_NEAR(host.Scale(), 50, 0.1);
    EXPECT_TRUE(Near(host.Ink(), {54, 179, 346, 212}, 2));

    host.SetPixelSize(160);
    // Each step halves the size until the text fits: ten characters take 960 pixels at 160, 480 at
    // 80 and 240 at 40, which is within the 300 of the box.
    Must(host.layout->SetShrinkStep(0.5));
    EXPECT_EQ(host.Scale(), 40);
    EXPECT_GT(host.Ink().left, TextHost::kBox.left);
    EXPECT_LT(host.Ink(QelDrawMarks).left, TextHost::kBox.left);
}

TEST_F(TextDrawing, BothClassesFollowRotationAndClip)
{
    for (const CLSID& classId : kTextClasses) {
        TextHost host(classId, L"Turned");
        host.SetPixelSize(40);
        const RECT upright = host.Ink();
        RECT expected = upright;
        for (const double rotation : {0.25, 0.5, -0.25}) {
            host.frame.rotation = rotation;
            // Rotation counts in whole turns and -0.25 equals 0.75, so each value lies a quarter
            // turn beyond the one before and the expected box can be turned along.
            expected = Turned(expected);
            EXPECT_TRUE(Near(host.Ink(), expected, 2)) << rotation;
        }

        host.frame.rotation = 0;
        // This frame covers x from 0 to 200, so it cuts the text on the right and leaves its left
        // edge alone.
        host.clip = {QelClipKind::OneFrame, {QelUnit::Pixels, 100, 200, 200, 400}};
        EXPECT_EQ(host.Ink().left, upright.left);
        EXPECT_LE(host.Ink().right, 200);
    }
}

TEST_F(TextDrawing, ArcHangsInItsFrameWhateverTheHostsArcDirection)
{
    const TextHost host(CLSID_QelTextPathImage, L"HHHHHHHHHHHHHHHHHHHHHHHHHHHHHH");
    const Canvas canvas(TextHost::kSide, TextHost::kSide);
    // GDI draws arcs counter-clockwise unless told otherwise. The host's setting must not flip the
    // curve on which the text stands.
    SetArcDirection(canvas, AD_CLOCKWISE);
    ASSERT_OK(host.Draw(canvas));
    EXPECT_TRUE(Near(canvas.InkBounds(), TextHost::kBox, 3));
    EXPECT_LT(host.Scale(), 50);

    // A step of zero turns shrinking off, so the scale returns to the full size although the text
    // is too long for the arc.
    Must(host.layout->SetShrinkStep(0));
    EXPECT_EQ(host.Scale(), 50);
    EXPECT_EQ(host.Ink(QelDrawMarks), canvas.InkBounds());

    // The setter takes this shape, but nothing is drawn for it.
    Must(As<IQelTextPathImage>(host.image)->SetMode(QelPathShape(2)));
    EXPECT_EQ(host.Ink(), Canvas(1, 1).InkBounds());
}

TEST_F(TextDrawing, PdfOutlineLiesOverTheDrawnText)
{
    // A page of four inches, drawn at 100 pixels to the inch.
    TextHost host(CLSID_QelTextImage, L"HET");
    host.mapping = QelPageMapping(4, 4, 100);
    host.frame = {QelUnit::Inches, 2, 2, 3, 2};
    const QELTEXTMAPPING inch{QelUnit::Inches, 0, 1};
    Must(host.layout->SetMapping(&inch));
    for (const VARIANT_BOOL autoSize : {VARIANT_TRUE, VARIANT_FALSE}) {
        Must(host.layout->SetAutoSize(autoSize));
        for (const short resolution : {100, 1200}) {
            // The frame in the units of the resolution: half an inch to three and a half across,
            // one to three down. At 100 this is {50, 100, 350, 300}, at 1200 {600, 1200, 4200,
            // 3600}.
            const RECT box{resolution / 2, resolution, resolution * 7 / 2, resolution * 3};
            EXPECT_TRUE(Near(OutlineBounds(PdfPath(host, box, resolution), 288, 100 / 72.0), host.Ink(), 2))
                << autoSize << " " << resolution;
        }
    }

    BSTR path = nullptr;
    EXPECT_EQ(As<IQelImagePdfPath>(host.image)->GetPdfPath(&TextHost::kBox, 0, 0, &path), E_UNEXPECTED);
    EXPECT_FALSE(TakeErrorInfo().present);
}

TEST_F(TextDrawing, PdfOutlineHasOnePathForEachStretchOfColour)
{
    const TextHost host(CLSID_QelTextImage, L"ab\rcd");
    const QELCHARFORMAT bold{.mask = QelCharMask::Bold, .effects = QelCharEffect::Bold};
    const QELCHARFORMAT red{.mask = QelCharMask::Color, .color = kRed};
    Must(host.content->SetCharFormat(1, 1, &bold));
    // Index 4 is the "d", as the carriage return counts as a character. The bold "b" and the new
    // paragraph must not start a path of their own, so two colour lines are expected.
    Must(host.content->SetCharFormat(4, 1, &red));

    std::string fills;
    std::istringstream lines(PdfPath(host, TextHost::kBox, 72));
    for (std::string line; std::getline(lines, line);)
        fills += line.ends_with("rg\r") ? line : "";
    EXPECT_EQ(fills, "0.000000 0.000000 0.000000 rg\r1.000000 0.000000 0.000000 rg\r");
}

TEST_F(TextDrawing, GlyphsOnAnArcTooLargeForABitmapAreFilled)
{
    const TextHost host(CLSID_QelTextPathImage, L"\u2588");
    const QELCHARFORMAT red{.mask = QelCharMask::Color, .color = kRed};
    Must(host.content->SetCharFormat(0, 1, &red));
    Must(host.layout->SetShrinkStep(0));
    // The block is longer than the arc, so it stands on the chord across the top of the box, from its middle.
    for (const double size : {5000.0, 30000.0}) {
        host.SetPixelSize(size);
        const Canvas canvas(TextHost::kSide, TextHost::kSide);
        ASSERT_OK(host.Draw(canvas));
        // Both points lie above the box, whose top is at 100, one on each side of its middle at x
        // = 200. Only the right one is covered.
        EXPECT_EQ(canvas.At(300, 50), kRed) << size;
        EXPECT_EQ(canvas.At(100, 50), kWhite) << size;
    }
}

static int CALLBACK NoteFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    // Zero ends the enumeration, since one match is enough.
    return 0;
}

// A font whose cell is several ems tall realises no height at a cell of a pixel or two, and the system
// divides by that height when it widens the glyphs to the advances that a path gives them.
TEST_F(TextDrawing, TinyGlyphsOnAPathInAFontOfTallCellsAreDrawn)
{
    const char* const kTallCells = "DejaVu Math TeX Gyre";
    LOGFONTA wanted = {.lfCharSet = DEFAULT_CHARSET};
    std::strcpy(wanted.lfFaceName, kTallCells);
    bool installed = false;
    EnumFontFamiliesExA(Canvas(1, 1), &wanted, NoteFound, reinterpret_cast<LPARAM>(&installed), 0);
    // Windows would silently substitute another font, and the test would then say nothing about
    // tall cells.
    if (!installed)
        GTEST_SKIP() << kTallCells << " is not installed";

    const TextHost host(CLSID_QelTextPathImage, L"a\u201a.");
    const QELCHARFORMAT face{.mask = QelCharMask::Face, .face = L"DejaVu Math TeX Gyre"};
    Must(host.content->SetCharFormat(0, 3, &face));
    for (const double size : {1.0, 2.0, 3.0}) {
        host.SetPixelSize(size);
        const Canvas canvas(TextHost::kSide, TextHost::kSide);
        ASSERT_OK(host.Draw(canvas)) << size;
        const RECT ink = canvas.InkBounds();
        RECT both;
        // The union equals the box only if the ink adds nothing outside it.
        UnionRect(&both, &ink, &TextHost::kBox);
        EXPECT_TRUE(EqualRect(&both, &TextHost::kBox)) << size << ": " << testing::PrintToString(ink);
    }
}
