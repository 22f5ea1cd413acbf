/*
 * Checks how bitmaps are painted into device contexts: a test paints, reads the pixels back and
 * compares them with colours worked out by hand, with a resized bitmap, or with the same picture
 * painted another way. The display mode is not an argument of Paint but a setting of the kit, so
 * the fixture chooses it before each painting test and puts Plain back afterwards. Mappings and
 * transforms are set on the device context before Paint is called. The last test draws with plain
 * GDI through a BitmapDC instead.
 */
#include "Pictures.h"
#include "kit/BitmapDC.h"
#include "kit/Paint.h"

namespace test {
namespace {

using kit::Bitmap;
using kit::DisplayMode;

constexpr COLORREF kPaper = RGB(1, 2, 3);
// Takes (x, y) to (-y, x), so a picture drawn from the origin ends up left of it and needs a
// shifted origin to be seen.
constexpr XFORM kQuarterTurn{0, 1, -1, 0, 0, 0};
// A rotation without scaling, as 0.8 and 0.6 squared add up to 1, followed by a shift. The inverse
// is therefore the transposed matrix after the shift is taken off.
constexpr XFORM kSlant{0.8f, 0.6f, -0.6f, 0.8f, 150, -20};

RECT Whole(const Bitmap& bitmap)
{
    return {0, 0, bitmap.Width(), bitmap.Height()};
}

void Transform(HDC dc, const XFORM& transform)
{
    // SetWorldTransform fails unless the device context is already in advanced mode.
    SetGraphicsMode(dc, GM_ADVANCED);
    SetWorldTransform(dc, &transform);
}

/// Playing a whole metafile would scale it by way of millimetres, so its pictures are put out one by one.
int CALLBACK PlayBlit(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM dc)
{
    // Records of other kinds, transforms among them, are passed over; returning TRUE keeps the
    // enumeration going. The recorded destinations thus have to be in pixels of the page already.
    if (record->iType != EMR_STRETCHDIBITS)
        return TRUE;
    const auto& blit = *reinterpret_cast<const EMRSTRETCHDIBITS*>(record);
    // Both offsets in the record count from its own first byte.
    const auto* bytes = reinterpret_cast<const BYTE*>(record);
    StretchDIBits(HDC(dc), blit.xDest, blit.yDest, blit.cxDest, blit.cyDest, blit.xSrc, blit.ySrc, blit.cxSrc,
                  blit.cySrc, bytes + blit.offBitsSrc,
                  reinterpret_cast<const BITMAPINFO*>(bytes + blit.offBmiSrc), blit.iUsageSrc, blit.dwRop);
    return TRUE;
}

class KitPaint : public testing::Test
{
protected:
    KitPaint() { kit::SetDisplayMode(DisplayMode::Resample); }
    // Tests may leave another mode behind, as ScalesAsResizeDoes does, so it is reset here for
    // those outside this fixture.
    ~KitPaint() override { kit::SetDisplayMode(DisplayMode::Plain); }
};

TEST_F(KitPaint, ScalesAsResizeDoes)
{
    const std::pair<DisplayMode, kit::SizeMode> modes[] = {{DisplayMode::Plain, kit::SizeMode::Plain},
                                                           {DisplayMode::Resample, kit::SizeMode::Resample},
                                                           {DisplayMode::Bicubic, kit::SizeMode::Bicubic}};
    for (int bits : {1, 8, kit::kGreyDepth, 16, 24, 32}) {
        const Bitmap bitmap =
            Noise(37, 23, bits, bits == 24 ? kit::RowOrder::TopDown : kit::RowOrder::BottomUp);
        for (const auto& [displayMode, sizeMode] : modes) {
            // The first size paints without scaling; the second shrinks across and enlarges down
            // in one go.
            for (const auto [width, height] : {SIZE{37, 23}, SIZE{10, 50}}) {
                Bitmap expected;
                // The expected picture goes to 24 bits before it is resized, so that colours are
                // blended and not palette indices.
                ASSERT_DONE(kit::ConvertDepth(bitmap, expected, 24));
                ASSERT_DONE(kit::Resize(expected, expected, width, height, sizeMode));
                const Canvas canvas(width, height);
                kit::SetDisplayMode(displayMode);
                ASSERT_DONE(kit::Paint(canvas, bitmap, Whole(bitmap), canvas.Rect()));
                EXPECT_TRUE(canvas.Pixels() == ColorsOf(expected)) << bits << " bits to width " << width;
            }
        }
    }
}

TEST_F(KitPaint, TakesPartsMirrorsAndCombines)
{
    constexpr COLORREF R = kRed, G = kGreen, B = kBlue, K = kBlack, _ = kWhite;
    const Bitmap bitmap = Picture(2, 64, {R, G, B, K});
    // A rectangle whose sides are swapped mirrors: the destination {2, 0, 0, 2} puts green left of
    // red. A source that reaches outside the bitmap keeps its scale and leaves the missing part
    // unpainted: in {-1, 1, 2, 3} column 0 of the bitmap lands in column 1 of the canvas. Sources
    // wholly outside and empty destinations count as success and paint nothing.
    const struct
    {
        RECT source, destination;
        Colors expected;
    } cases[] = {
        {{0, 1, 2, 2}, {1, 0, 3, 1}, {_, B, K, _, _, _}},
        {{0, 0, 2, 2}, {2, 0, 0, 2}, {G, R, _, K, B, _}},
        {{0, 2, 2, 0}, {0, 0, 2, 2}, {B, K, _, R, G, _}},
        {{-1, 1, 2, 3}, {0, 0, 3, 2}, {_, B, K, _, _, _}},
        {{0, 0, 2, 2}, {-1, -1, 1, 1}, {K, _, _, _, _, _}},
        {{1, 0, 2, 1}, {-900000, -900000, 900000, 1}, {G, G, G, _, _, _}},
        {{5, 5, 9, 9}, {0, 0, 3, 2}, Colors(6, _)},
        {{0, 0, 2, 2}, {1, 0, 1, 2}, Colors(6, _)},
    };
    for (const auto& test : cases) {
        const Canvas canvas(3, 2);
        ASSERT_DONE(kit::Paint(canvas, bitmap, test.source, test.destination));
        EXPECT_EQ(canvas.Pixels(), test.expected) << "case " << &test - cases;
    }

    const Canvas canvas(2, 2, kRed);
    // Inverting combines with the red already there: red on red gives black, green gives red and
    // green together, and black leaves the red alone.
    ASSERT_DONE(kit::Paint(canvas, bitmap, Whole(bitmap), canvas.Rect(), SRCINVERT));
    EXPECT_EQ(canvas.Pixels(), (Colors{K, R | G, R | B, R}));
    EXPECT_EQ(kit::Paint(canvas, Bitmap(), canvas.Rect(), canvas.Rect()), kit::Result::NoBitmap);
    EXPECT_EQ(kit::Paint(nullptr, bitmap, canvas.Rect(), canvas.Rect()), kit::Result::BadParameter);
}

TEST_F(KitPaint, FollowsTheMappingAndPutsItBack)
{
    const Bitmap bitmap = Picture(2, 24, {kRed, kGreen, kBlue, kBlack});
    const Canvas canvas(3, 2);
    // The extents below have an effect only in a mapping mode that lets them be set, so the mode
    // comes first.
    SetMapMode(canvas, MM_ANISOTROPIC);
    SetWindowExtEx(canvas, 10, 10, nullptr);
    SetViewportExtEx(canvas, 1, 1, nullptr);
    SetViewportOrgEx(canvas, 3, 0, nullptr);
    Transform(canvas, kQuarterTurn);
    // Ten units make a pixel, so the square covers 2 by 2 pixels. The turn takes it to x from -20
    // to 0, which the origin at 3 moves to columns 1 and 2. Red, at the top left of the bitmap,
    // arrives at the top right.
    ASSERT_DONE(kit::Paint(canvas, bitmap, Whole(bitmap), {0, 0, 20, 20}));
    EXPECT_EQ(canvas.Pixels(), (Colors{kWhite, kBlue, kRed, kWhite, kBlack, kGreen}));

    // The turn gives (-20, 10), the extents (-2, 1) and the origin (1, 1), so this holds only if
    // Paint left all three in place.
    POINT point{10, 20};
    LPtoDP(canvas, &point, 1);
    EXPECT_EQ(std::pair(point.x, point.y), std::pair(1L, 1L));
}

TEST_F(KitPaint, CoversExactlyASlantedRectangleOnce)
{
    // Inverting shows a pixel that two tiles paint as well as one that none does.
    const Bitmap white = Picture(1, 24, {kWhite});
    const Canvas canvas(400, 400, kBlack);
    // All four corners fall outside the canvas, for example (0, 0) at (150, -20) and (350, 300) at
    // (250, 430), so clipping is tried on each side too.
    Transform(canvas, kSlant);
    ASSERT_DONE(kit::Paint(canvas, white, Whole(white), {0, 0, 350, 300}, SRCINVERT));
    const Colors pixels = canvas.Pixels();
    int wrong = 0;
    for (int i = 0; i < std::ssize(pixels); ++i) {
        // A pixel belongs to the rectangle when its centre does, hence the halves. Column 200 of
        // row 100 gives dx 50.5 and dy 120.5, which turn back into x 112.7 and y 66.1: inside, so
        // white.
        const double dx = i % 400 + 0.5 - kSlant.eDx, dy = i / 400 + 0.5 - kSlant.eDy;
        const double x = 0.8 * dx + 0.6 * dy, y = 0.8 * dy - 0.6 * dx;
        wrong += pixels[i] != (x > 0 && x < 350 && y > 0 && y < 300 ? kWhite : kBlack);
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(KitPaint, BandsAndMetafilesGetTheSamePixelsAsOnePiece)
{
    // Large enough for two strips.
    constexpr RECT kPage{0, 0, 600, 450};
    const Bitmap bitmap = Noise(97, 500, 24);
    for (const XFORM& transform : {XFORM{1, 0, 0, 1, 0, 0}, kSlant}) {
        const auto paint = [&](HDC dc) {
            Transform(dc, transform);
            EXPECT_DONE(kit::Paint(dc, bitmap, Whole(bitmap), kPage));
        };
        const Canvas whole(kPage.right, kPage.bottom, kPaper);
        paint(whole);

        Colors joined;
        for (int top = 0; top < kPage.bottom; top += 150) {
            const Canvas band(kPage.right, 150, kPaper);
            // Moves row top of the page to row 0 of the band; three bands of 150 rows make up the
            // 450.
            SetViewportOrgEx(band, 0, -top, nullptr);
            paint(band);
            const Colors pixels = band.Pixels();
            joined.insert(joined.end(), pixels.begin(), pixels.end());
        }
        EXPECT_TRUE(joined == whole.Pixels());

        const HDC recorder = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
        paint(recorder);
        const qel::EnhancedMetafile metafile(CloseEnhMetaFile(recorder));
        const Canvas played(kPage.right, kPage.bottom, kPaper);
        // Without a device context to play into, the rectangle may be null; the canvas reaches the
        // callback as its last argument.
        EnumEnhMetaFile(nullptr, metafile, PlayBlit, HDC(played), nullptr);
        EXPECT_TRUE(played.Pixels() == whole.Pixels());
    }
}

TEST_F(KitPaint, GreyLevelsArriveUnchangedInAGreyBitmap)
{
    for (int bits : {kit::kGreyDepth, 24}) {
        // Levels run from 0 to 16 * 15 + 15 = 255, so each occurs exactly once. The target starts
        // as noise to show up pixels that were missed.
        const Bitmap ramp = Picture(16, 16, bits, [](int x, int y) { return Grey(16 * y + x); });
        Bitmap target = Noise(16, 16, kit::kGreyDepth);
        kit::BitmapDC dc;
        ASSERT_DONE(dc.Open(target));
        ASSERT_DONE(kit::Paint(dc, ramp, Whole(ramp), Whole(ramp)));
        dc.Close();
        EXPECT_EQ(ColorsOf(target), ColorsOf(ramp)) << bits;
    }
}

TEST(KitBitmapDC, DrawsIntoThePixelsAndOutlivesThem)
{
    for (int bits : {1, 4, 8, kit::kGreyDepth, 16, 24, 32}) {
        for (auto order : {kit::RowOrder::TopDown, kit::RowOrder::BottomUp}) {
            Bitmap bitmap = Noise(9, 2, bits, order);
            Colors expected = ColorsOf(bitmap);
            expected[1] = kBlack;
            kit::BitmapDC dc, second;
            ASSERT_DONE(dc.Open(bitmap));
            // A bitmap that is open in one device context cannot be opened in a second until the
            // first is closed.
            EXPECT_EQ(second.Open(bitmap), kit::Result::Failure);
            PatBlt(dc, 1, 0, 1, 1, BLACKNESS);
            dc.Close();
            EXPECT_EQ(ColorsOf(bitmap), expected) << bits;

            ASSERT_DONE(dc.Open(bitmap));
            bitmap.Free();
            // The open device context keeps its pixels alive after the bitmap has let go of them,
            // so drawing still succeeds.
            EXPECT_TRUE(PatBlt(dc, 0, 0, 9, 2, WHITENESS));
        }
    }
    Bitmap deep = Noise(1, 1, 48);
    EXPECT_EQ(kit::BitmapDC().Open(deep), kit::Result::BadParameter);
}

} // namespace
} // namespace test
