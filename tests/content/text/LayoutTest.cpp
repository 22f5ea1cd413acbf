/*
 * Checks text layout from the choice of scale through line breaks and alignment to glyphs along a
 * path, and the writing of outlines as PDF and PostScript operators. Scale tests run on a measured
 * paragraph made by hand; those that need real widths use a monospaced face, whose single advance
 * lets the expected numbers be worked out. A straight walker of fixed length stands in for a curve
 * where only the placing of glyphs matters. One test feeds in infinities, NaN and empty boxes to
 * prove that fitting ends.
 */
#include "Documents.h"
#include "content/text/layout/TextFit.h"
#include "content/text/layout/TextFonts.h"
#include "content/text/layout/TextLayout.h"
#include "content/text/outline/PathWriter.h"
#include "content/text/path/PathLayout.h"
#include "support/Canvas.h"
#include "support/Registry.h"

#include <numeric>

using namespace qel;
using namespace test;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

/// One paragraph, 1 high, of four words that are 2 wide and are followed by a space of 1.
CQelTextMeasure FourWords()
{
    CQelTextMeasuredParagraph paragraph{.height = {0.75, 0.25}, .width = 12};
    // A word's width of 3 includes its trailing space. The last word ends at 13 instead of 12
    // because it also takes in the paragraph mark.
    for (TextIndex end : {3, 6, 9, 13})
        paragraph.words.push_back({.height = paragraph.height, .width = 3, .end = end, .trailingWidth = 1});
    return {.height = 1, .widestParagraph = 12, .paragraphs = {paragraph}};
}

/// Every glyph of this face is 1229 of 2048 design units wide.
constexpr double kAdvance = 1229 / 2048.0;

// The face must be installed; with a substitute the widths computed from kAdvance do not hold.
CQelTextDocument Monospaced(std::wstring_view text)
{
    CQelTextDocument document = DocumentOf(text);
    document.SetCharFormat({0, document.Length()}, {.mask = QelCharMask::Face, .face = L"Liberation Mono"});
    return document;
}

/// From the origin in one direction.
class StraightWalker final : public CQelTextPathWalker
{
public:
    explicit StraightWalker(PathPoint direction) : m_direction(direction) {}

    void StrokePath(HDC) const override {}
    POINT GetStartPoint() const override { return {}; }
    POINT GetEndPoint() const override { return {}; }
    double GetLength() const override { return 600; }
    double GetPosition() const override { return m_walked; }
    void SetPosition(double position) override { m_walked = position; }
    // The direction is not brought to length 1, so a diagonal covers more ground than the position
    // says. The angle tests need no more than the direction.
    PathPoint GetPoint() const override { return {m_direction.x * m_walked, m_direction.y * m_walked}; }
    bool Advance(double distance) override
    {
        // A negative distance leaves the position alone and returns false. One that is too long
        // stops at the end and still returns true.
        m_walked = std::min(m_walked + std::max(distance, 0.0), GetLength());
        return distance >= 0;
    }
    void Reset() override { m_walked = 0; }

private:
    PathPoint m_direction;
    float m_walked = 0;
};

} // namespace

TEST(TextFit, FollowsTheSixRules)
{
    const struct
    {
        bool wraps;
        CQelTextLayoutRequest request;
        double scale;
        std::vector<TextIndex> lineStarts;
    } cases[] = {
        {false, {0, 0}, 5},      {false, {16, 0.5}, 4},     {false, {16, 1}, 5},
        {false, {3, 1}, 3},      {false, {16, 1.5}, 16},    {false, {16, 0.9999}, 16 * 0.9999 * 0.9999},
        {true, {0, 0}, 12, {6}}, {true, {32, 0.5}, 8, {6}}, {true, {32, 1}, 12, {6}},
        {true, {7, 0}, 7, {9}},  {true, {32, 0}, 12, {6}},
    };
    // Unwrapped text is 12 wide with its last space, so a box of 60 by 30 allows 60 / 12 = 5. A
    // factor of 0.5 takes 16 through 8 to 4, a factor of 1 gives the exact 5, and 1.5 leaves 16.
    // Wrapped, two words count 5 without the trailing space, so 12 fills the width and two lines
    // need 24 of 30. At 7, three words take 56, so the break comes at 9.
    for (const auto& [wraps, request, scale, lineStarts] : cases) {
        SCOPED_TRACE(testing::Message() << wraps << " " << request.scale << " " << request.fitFactor);
        const TextFit fit = FitText(FourWords(), request, {60, 30}, wraps);
        EXPECT_NEAR(fit.scale, scale, 1e-12);
        EXPECT_EQ(fit.lineStarts, lineStarts);
    }
}

TEST(TextLayout, EndsForEveryInput)
{
    const Canvas canvas(1, 1);
    for (const double size : {1.0, 0.0, -1.0, 1e308, kInfinity, kNotANumber}) {
        for (const wchar_t* text : {L"", L"a b "}) {
            CQelTextDocument document = DocumentOf(text);
            document.SetCharFormat({0, 9}, {.mask = QelCharMask::Size, .size = size});
            // Shrinking 1e300 by a factor of 1 - 1e-15 step by step would practically never end,
            // so the number of steps must be bounded.
            for (const CQelTextLayoutRequest request : {CQelTextLayoutRequest{0, 0},
                                                        {1e300, 1 - 1e-15},
                                                        {-5, 0.5},
                                                        {kInfinity, 0.5},
                                                        {kNotANumber, 0.5},
                                                        {50, kNotANumber}}) {
                for (const SIZE box : {SIZE{0, 0}, {-9, -9}, {20, 10}}) {
                    for (const QelTextWrap wrap : {QelTextWrap::None, QelTextWrap::Both}) {
                        const TextLayout layout = LayOutText(canvas, document, {.wrap = wrap}, request, box);
                        ASSERT_TRUE(std::isfinite(layout.scale) && layout.scale >= 0);
                        // Each position has an advance, the closing mark included, so even an
                        // empty text has one.
                        ASSERT_EQ(layout.advances.size(), document.Length());
                    }
                }
            }
        }
    }
}

TEST(TextMeasure, WordsEndWhereTheModesAllow)
{
    const std::pair<QelTextWrap, std::vector<TextIndex>> cases[] = {
        {QelTextWrap::None, {12}},
        {QelTextWrap::ByBreakMode, {6, 7, 12}},
        {QelTextWrap::AtBreakChars, {4, 9, 12}},
        {QelTextWrap::Both, {4, 6, 7, 12}},
    };
    CQelTextDocument document = Monospaced(L"a-  bcde fg");
    // Covers "c" and "d", which allow a break behind each, at 6 and 7. The next range covers "e",
    // the space and "f", which forbids the break at 9 that the space would offer.
    document.SetCharFormat({5, 2}, {.mask = QelCharMask::BreakMode, .breakMode = QelBreakMode::Anywhere});
    document.SetCharFormat({7, 3}, {.mask = QelCharMask::BreakMode, .breakMode = QelBreakMode::Never});
    // The break at 9 appears with AtBreakChars, which ignores the break modes, and is gone with
    // Both.
    for (const auto& [wrap, expected] : cases) {
        const CQelTextMeasure measure = MeasureText(Canvas(1, 1), document, wrap);
        std::vector<TextIndex> ends;
        for (const CQelTextMeasuredWord& word : measure.paragraphs[0].words)
            ends.push_back(word.end);
        EXPECT_EQ(ends, expected) << int(wrap);
        // Eleven characters have a width; the closing mark adds none.
        EXPECT_NEAR(measure.widestParagraph, 11 * kAdvance, 1e-9);
    }
}

TEST(TextLayout, AlignsLinesAndCutsTrailingSpaces)
{
    CQelTextDocument document = Monospaced(L"mmmmmmmmmm\rab\rab   ");
    document.SetParagraphFormat({0, 1}, Aligned(QelTextAlignment::Left));
    document.SetParagraphFormat({14, 1}, Aligned(QelTextAlignment::Right));
    const TextLayout layout = LayOutText(Canvas(1, 1), document, {}, {24, 0}, {200, 100});

    // An advance is 14.4, and a line has 20 above and 7 below its baseline.
    ASSERT_EQ(layout.lines.size(), 3u);
    // Three lines of 27 make 81, and centring them in 100 leaves 9 above. The second line is 28.8
    // wide and centred, so it starts at 85.6, rounded to 86.
    EXPECT_EQ(layout.lines[0].Rect(), (RECT{0, 9, 144, 36}));
    EXPECT_EQ(layout.lines[1].Rect(), (RECT{86, 36, 115, 63}));
    // Right alignment ignores the three spaces: 200 - 28.8 gives 171, while counting them would
    // start the line at 128.
    EXPECT_EQ(layout.lines[2].x, 171);
    EXPECT_EQ(layout.bounds, (RECT{0, 9, 200, 90}));
    // Ten advances rounded one by one to 14 would make 140, so the rounding must be spread over
    // the line to reach 144.
    EXPECT_NEAR(std::accumulate(&layout.advances[0], &layout.advances[10], 0), 144, 1);
    EXPECT_NEAR(std::accumulate(layout.advances.begin() + 14, layout.advances.end(), 0), 29, 1);
}

TEST(TextFonts, QualityComesFromTheRegistry)
{
    const ImageFlag flag("AntialiasedTextQuality", 1);
    const LOGFONTA font = BuildDrawingFonts(DocumentOf(L"a"), 0.4)[0];
    EXPECT_EQ(font.lfQuality, ANTIALIASED_QUALITY);
    // A height of 0 would make GDI choose a default size, so even a tiny font gets at least one
    // pixel.
    EXPECT_EQ(font.lfHeight, -1);
}

TEST(PathWriter, WritesBothLanguages)
{
    // The types are those of GDI: 6 moves, 2 draws a line, 4 a Bézier point, and an added 1 closes
    // the figure.
    const GdiPath path{{{0, 50}, {1 << 25 | 1, 0}, {2, 2}, {4, 4}, {6, 6}}, {6, 2, 4, 4, 5}};
    // With these arguments x is halved and y becomes (6 + 50 - y) / 2, which turns the axis
    // upwards: 50 gives 3 and 0 gives 28.
    CQelPathWriter pdf(kPdfOperators, {0, 6}, 50, 2);
    EXPECT_TRUE(pdf.Write(path, RGB(255, 0, 51)));
    EXPECT_EQ(pdf.GetOutput(), "0 J\r\n0 j\r\n0.000000 3.000000 m\r\n16777216.000000 28.000000 l\r\n"
                               "1.000000 27.000000 2.000000 26.000000 3.000000 25.000000 c\r\nh\r\n"
                               "1.000000 0.000000 0.200000 rg\r\nf\r\n");

    CQelPathWriter postScript(kPostScriptOperators, {4, 0}, 0, 1);
    // Refused because a line comes before any move; the next path is refused because a curve needs
    // three points and has two. The move written before that second failure stays in the output.
    EXPECT_FALSE(postScript.Write({{{}, {}}, {2, 2}}, 0));
    EXPECT_FALSE(postScript.Write({{{}, {}, {}}, {6, 4, 4}}, 0));
    EXPECT_TRUE(postScript.Write({{{}, {1, 1}}, {6, 3}}, 0));
    EXPECT_EQ(postScript.GetOutput(), "0 setlinecap\n0 setlinejoin\nnewpath\n4.000000 0.000000 moveto\n"
                                      "newpath\n4.000000 0.000000 moveto\n5.000000 -1.000000 lineto\n"
                                      "closepath\n0.000000 0.000000 0.000000 setrgbcolor\nfill\n");
}

TEST(ArcWalker, WalksTheLowerHalfOfTheEllipse)
{
    // The rectangle bounds the lower half alone, with the ellipse's centre in the middle of its
    // top edge. Both half axes are 50, so the length is 50 times pi, about 157.
    CQelArcPathWalker walker({10, 20, 110, 70});
    const auto isAt = [&](float x, float y) {
        return std::hypot(walker.GetPoint().x - x, walker.GetPoint().y - y) < 0.5;
    };
    EXPECT_NEAR(walker.GetLength(), 157, 0.6);
    EXPECT_FALSE(walker.Advance(-1));
    EXPECT_TRUE(isAt(10, 20));
    walker.Advance(walker.GetLength() / 2);
    EXPECT_TRUE(isAt(60, 70));
    const double middle = walker.GetPosition();
    // An endless step stops at the end of the path, and a further step from there also counts as
    // success.
    EXPECT_TRUE(walker.Advance(kInfinity) && walker.Advance(1));
    EXPECT_TRUE(isAt(110, 20));
    walker.Reset();
    EXPECT_TRUE(isAt(10, 20));
    walker.SetPosition(middle);
    EXPECT_TRUE(isAt(60, 70));

    const Canvas canvas(120, 80);
    // The stroke must still run through the lower half when the device context is set to draw arcs
    // clockwise.
    SetArcDirection(canvas, AD_CLOCKWISE);
    walker.StrokePath(canvas);
    EXPECT_EQ(canvas.InkBounds().bottom, 70);
}

TEST(PathLayout, FitsAlignsAndTurnsGlyphs)
{
    const Canvas canvas(1, 1);
    const CQelTextDocument document = Monospaced(L"abc ");
    // Three glyphs and two gaps of half a glyph; `exact` makes them as long as the path.
    const double exact = 600 / (4 * kAdvance);
    const auto layOut = [&](CQelTextLayoutRequest request, PathPoint direction = {1, 0}) {
        // Each layout gets a new walker, so no position is left over from the one before.
        StraightWalker walker(direction);
        return LayOutOnPath(canvas, document, 0.5, request, walker);
    };
    EXPECT_NEAR(layOut({3 * exact, 1}).scale, exact, 1e-9);
    // Halving takes 3 through 1.5 to 0.75, the first value below 1 that fits.
    EXPECT_NEAR(layOut({3 * exact, 0.5}).scale, 0.75 * exact, 1e-9);
    // A factor above 1 does not shrink the text, and glyphs beyond the path's end are placed on
    // the end.
    EXPECT_EQ(layOut({3 * exact, 1.5}).glyphs.back().start.x, 600);

    // At half the exact scale the text takes 300 of 600 and is centred from 150. A glyph of 75 and
    // a gap of 37.5 put the third one at 150 + 2 * 112.5 = 375.
    const PathLayout centred = layOut({exact / 2, 1});
    ASSERT_EQ(centred.glyphs.size(), 3u);
    EXPECT_EQ(centred.glyphs[0].start.x, 150);
    EXPECT_EQ(centred.glyphs[2].start.x, 375);
    EXPECT_EQ(centred.fonts[0].lfHeight, 125);
    EXPECT_EQ(centred.fonts[0].lfWidth, 75);

    // Angles are tenths of a degree, counter-clockwise, while y grows downwards: {1, 1} falls by
    // 45 degrees and gives 3150.
    const std::pair<PathPoint, int> angles[] = {
        {{1, 1}, 3150}, {{0, 1}, 2700}, {{0, -1}, 900}, {{-1, 1}, 450}};
    for (const auto& [direction, angle] : angles)
        EXPECT_EQ(layOut({10, 0}, direction).glyphs[0].angle, angle);
}
