/*
 * Draws filters, which are images that recolour what is already on the canvas, and compares the
 * result with fixed values or with a reference computed pixel by pixel. For the reference tests
 * the canvas is read before the draw, because the filter changes it in place. Other tests cover
 * the area a filter touches, targets that cannot be read, the notifications sent while setting and
 * drawing, and the saved record with its version byte.
 */
#include "support/LeafRecord.h"

#include <algorithm>
#include <cmath>

namespace test {
namespace {

using Filters = HostTest;

template <class Interface>
COLORREF Filtered(const ComPtr<Interface>& filter, COLORREF color)
{
    const Canvas canvas(2, 2, color);
    Must(Draw(As<IQelImage>(filter), canvas));
    return canvas.At(1, 1);
}

constexpr COLORREF Grey(int level)
{
    return RGB(level, level, level);
}

TEST_F(Filters, BlackAndWhite)
{
    // The cases share one filter and their order matters: a gamma of 0 and a contrast of 1.5 are
    // refused, so the value of the case before stays in force. White gives 254 because the three
    // channel shares are rounded down one by one: 76 + 150 + 28. Contrast 1 leaves only black or
    // white around the middle, and gamma 2 takes a square root: 129 becomes 181.
    const struct
    {
        float gamma, contrast;
        COLORREF color;
        int grey;
    } cases[] = {
        {1, 0, kWhite, 254},  {0, 0, kRed, 76},       {1, 1.5f, kGreen, 150}, {1, 0, kBlue, 28},
        {1, 1, Grey(128), 0}, {1, 1, Grey(130), 255}, {1, -1, kWhite, 128},   {2, 0, Grey(129), 181},
    };
    const auto filter = Create<IQelBlackAndWhiteFilter>(CLSID_QelBlackAndWhiteFilter);
    for (const auto& [gamma, contrast, color, grey] : cases) {
        filter->PutGamma(gamma), filter->PutContrast(contrast);
        EXPECT_EQ(Filtered(filter, color), Grey(grey)) << gamma << ' ' << contrast;
    }
}

TEST_F(Filters, Sepia)
{
    const auto filter = Create<IQelSepiaFilter>(CLSID_QelSepiaFilter);
    EXPECT_EQ(Filtered(filter, Grey(128)), RGB(118, 100, 84));
    // The default hue is 30, and 210 lies opposite on the colour wheel, which swaps the red and
    // blue levels.
    filter->PutHue(210);
    EXPECT_EQ(Filtered(filter, Grey(128)), RGB(84, 100, 118));
    filter->PutHue(-10);
    // Red is back at its peak of 118, so -10 was accepted; had it been refused, hue 210 would
    // still give 84.
    EXPECT_EQ(GetRValue(Filtered(filter, Grey(128))), 118);
    filter->PutHue(400);
    EXPECT_EQ(Filtered(filter, Grey(128)), kBlack);
}

/// Into hue, saturation and value and back, one pixel at a time.
COLORREF ThroughHsv(COLORREF color)
{
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const int most = std::max({r, g, b});
    const int delta = most - std::min({r, g, b});
    const float v = most * (1.0f / 255);
    // The conversion to int cuts off the fraction instead of rounding, and the expected pixels
    // depend on that.
    const auto rgb = [](float red, float green, float blue) {
        return RGB(int(red * 255), int(green * 255), int(blue * 255));
    };
    // Grey has no hue, and returning here also keeps `delta` and `most` from being zero in the
    // divisions below.
    if (delta == 0)
        return rgb(v, v, v);

    const double degrees = r == most   ? double((g - b) * 60) / delta
                           : g == most ? (double(b - r) / delta + 2) * 60
                                       : (double(r - g) / delta + 4) * 60;
    // In the red sector the angle can be negative, and adding 360 brings it into 0 to 359.
    // RGB(200, 100, 150) gives -30 and so 330, which is sector 5 with `f` at 0.5.
    const int hue = (int(degrees) + 360) % 360;
    // The integer division comes first, so the saturation is one of 256 steps: a delta of 100
    // under a maximum of 200 gives 127, not 127.5.
    const float s = delta * 255 / most * (1.0f / 255);
    const float f = hue * (1.0f / 60) - hue / 60;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const COLORREF sectors[] = {rgb(v, t, p), rgb(q, v, p), rgb(p, v, t),
                                rgb(p, q, v), rgb(t, p, v), rgb(v, p, q)};
    return sectors[hue / 60];
}

TEST_F(Filters, E6XP)
{
    const auto filter = Create<IQelE6XPFilter>(CLSID_QelE6XPFilter);
    // The output table maps 51 to 0 and 204 to 255, so 52 becomes 1 * 255 / 153, rounded to 2. In
    // the last pair the saturation step 127 becomes 107, which lowers 100 to 116 in the
    // conversion; the table then turns 200 into 248 and 116 into 108.
    const std::pair<COLORREF, COLORREF> cases[] = {
        {Grey(51), kBlack},     {Grey(52), Grey(2)}, {Grey(128), Grey(128)},
        {Grey(203), Grey(253)}, {kBlue, kBlue},      {RGB(200, 100, 100), RGB(248, 108, 108)}};
    for (const auto& [color, expected] : cases)
        EXPECT_EQ(Filtered(filter, color), expected) << std::hex << color;

    // With both tables neutral, what is left is the conversion, which vector code does.
    filter->PutSaturationGamma(-0.8f), filter->PutContrast(-0.4f);
    const Canvas canvas(301, 40);
    // The unsigned product wraps at 32 bits, and the shift leaves 24 of them, so each value is a
    // valid COLORREF and neighbouring pixels differ widely. The odd width of 301 gives rows that
    // do not divide evenly into groups of pixels.
    for (int i = 0; i < 301 * 40; ++i)
        SetPixelV(canvas, i % 301, i / 301, i * 2654435761u >> 8);
    std::vector<COLORREF> expected = canvas.Pixels();
    std::ranges::transform(expected, expected.begin(), ThroughHsv);
    ASSERT_OK(Draw(As<IQelImage>(filter), canvas));
    EXPECT_TRUE(canvas.Pixels() == expected);
}

/// The film look at its default settings, written out step by step from its description: a saturation table
/// of gamma 0.8, an output table that stretches 51 to 204 over the whole range, and between them a turn
/// through hue, saturation and value, whose hue is divided in double precision and the rest in single.
COLORREF FilmLook(COLORREF color)
{
    const auto table = [](double gamma, int low, int high) {
        std::array<int, 256> levels;
        for (int i = 0; i < 256; ++i) {
            const double x = std::clamp((i - low) / double(high - low), 0.0, 1.0);
            // Adding 0.5 rounds to the nearest level here, unlike the conversions to int in the
            // lambda `look`, which cut off.
            levels[i] = std::clamp(int(std::pow(x, 1 / gamma) * 255 + 0.5), 0, 255);
        }
        return levels;
    };
    static const std::array<int, 256> saturation = table(0.8f, 0, 255), output = table(1, 51, 204);

    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    const int most = std::max({r, g, b});
    const int delta = most - std::min({r, g, b});
    int hue = 0;
    if (delta > 0) {
        const double h = r == most   ? (g - b) * 60.0 / delta
                         : g == most ? ((b - r) / double(delta) + 2) * 60
                                     : ((r - g) / double(delta) + 4) * 60;
        hue = (int(h) + 360) % 360;
    }
    // A `delta` above zero implies a `most` above zero, so the division is reached only when it is
    // defined.
    const float s = saturation[delta == 0 ? 0 : delta * 255 / most] * (1.0f / 255);
    const float v = most * (1.0f / 255);
    const auto look = [](float red, float green, float blue) {
        return RGB(output[int(red * 255) & 255], output[int(green * 255) & 255],
                   output[int(blue * 255) & 255]);
    };
    // This catches more than greys: a saturation step of 1 comes out of the table as 0, so
    // RGB(255, 254, 254) is drawn as grey from its maximum.
    if (s == 0)
        return look(v, v, v);
    const int sector = hue / 60;
    const float f = hue * (1.0f / 60) - sector;
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const COLORREF sectors[] = {look(v, t, p), look(q, v, p), look(p, v, t),
                                look(p, q, v), look(t, p, v), look(v, p, q)};
    return sectors[sector];
}

TEST_F(Filters, E6XPFollowsItsDescriptionOverAColourCube)
{
    // 64 levels of red and of green and 16 of blue, each from 0 to 255.
    constexpr int kSide = 256;
    const auto level = [](int step, int steps) { return step * 255 / (steps - 1); };
    const Canvas canvas(kSide, kSide);
    // Red changes fastest, then green, then blue, and 64 * 64 * 16 fills the 65536 pixels exactly
    // once. Pixel 194 has red step 2 and green step 3, hence the RGB(8, 12, 0) checked below.
    for (int i = 0; i < kSide * kSide; ++i)
        SetPixelV(canvas, i % kSide, i / kSide,
                  RGB(level(i % 64, 64), level(i / 64 % 64, 64), level(i / 4096, 16)));
    std::vector<COLORREF> expected = canvas.Pixels();
    std::ranges::transform(expected, expected.begin(), FilmLook);
    // Among them the pixel whose hue is exactly 80 degrees, which single precision makes 79.
    ASSERT_EQ(canvas.At(194, 0), RGB(8, 12, 0));

    ASSERT_OK(Draw(Create<IQelImage>(CLSID_QelE6XPFilter), canvas));
    const std::vector<COLORREF> drawn = canvas.Pixels();
    // Equal lists have their mismatch at the end, at 65536. Otherwise the failure shows the index
    // of the first wrong pixel, whose column is the index modulo 256 and whose row is the index
    // divided by 256.
    EXPECT_EQ(std::ranges::mismatch(drawn, expected).in1 - drawn.begin(), kSide * kSide);
}

TEST_F(Filters, RecolourTheBoundsOfTheFrameWithinTheClip)
{
    const Image filter = Create<IQelImage>(CLSID_QelBlackAndWhiteFilter);
    // Tall enough for several strips.
    const Canvas canvas(400, 800, kRed);
    const CQelDeviceMapping mapping = PixelMapping(canvas.Rect());
    // The frame is 800 by 200 around (200, 400). A quarter turn makes it 200 by 800, so it covers
    // columns 100 to 300 and rows 0 to 800; the clip then cuts it at column 250 and row 10.
    const CQelFrame frame = PixelFrame({-200, 300, 600, 500}, 0.25);
    const CQelClip clip{QelClipKind::OneFrame, PixelFrame({0, 10, 250, 900})};
    ASSERT_OK(filter->Draw(canvas, &mapping, &frame, &clip, 0));
    EXPECT_EQ(canvas.InkBounds(kRed), (RECT{100, 10, 250, 800}));
    EXPECT_EQ(std::ranges::count(canvas.Pixels(), Grey(76)), 150 * 790);

    EXPECT_EQ(Draw(filter, canvas, canvas.Rect(), CQelFrame()), E_UNEXPECTED);
}

TEST_F(Filters, ATargetThatCannotBeReadStaysAsItWas)
{
    const Canvas canvas(8, 8, kRed);
    Recording printer;
    EXPECT_OK(Draw(Create<IQelImage>(CLSID_QelSepiaFilter), printer, canvas.Rect(), PixelFrame(canvas.Rect()),
                   QelDrawWithoutBackground));
    printer.PlayOnto(canvas);
    // The draw reports success, but its recording must leave the red canvas untouched when played.
    EXPECT_EQ(canvas.InkBounds(kRed), RECT{});
}

TEST_F(Filters, AnnounceChangesAndDrawings)
{
    const Image image = Create<IQelImage>(CLSID_QelE6XPFilter);
    Listener listener(image);
    const auto filter = As<IQelE6XPFilter>(image);
    // Refused values must neither mark the image as changed nor notify the listener; the single
    // "Changed" below belongs to the gamma of 1.
    filter->PutGamma(0), filter->PutGamma(NAN);
    EXPECT_FALSE(IsDirty(image));
    filter->PutGamma(1);
    EXPECT_TRUE(IsDirty(image));
    EXPECT_EQ(listener.Take(), "Changed ");

    EXPECT_NE(Filtered(image, Grey(30)), Grey(30));
    EXPECT_EQ(listener.Take(), "BeginRender EndRender ");
    // A listener that answers false to BeginRender cancels the drawing: the grey stays, and no
    // EndRender follows.
    listener.answer = VARIANT_FALSE;
    EXPECT_EQ(Filtered(image, Grey(30)), Grey(30));
    EXPECT_EQ(listener.Take(), "BeginRender ");
}

TEST_F(Filters, Records)
{
    const Record toning = Record().Put(short(30), 0.43f, 0.08f, 0.0f, 1.0f, 0.9f);
    const auto check = [](REFCLSID classId, const Bytes& atFirst, int version, const Bytes& changed,
                          auto change) {
        const Image image = Create<IQelImage>(classId);
        const Bytes first = SavedRecord(image);
        EXPECT_EQ(first[1], 1);
        EXPECT_EQ(Tail(first), atFirst);
        change(image);
        Image clone;
        ASSERT_OK(image->Clone(&clone));
        // Saving the clone instead of the image shows that cloning carries the changed setting
        // along. Byte 1 of a record is its version, which rises to 2 only where the first layout
        // has no room for the setting.
        Bytes second = SavedRecord(clone);
        EXPECT_EQ(second[1], version);
        EXPECT_EQ(Tail(second), changed);

        // The image still holds the changed settings when the first record is loaded, so saving
        // that record back unchanged requires the load to reset what the older version does not
        // contain.
        for (const Bytes& record : {first, second}) {
            ASSERT_OK(LoadRecord(image, record));
            EXPECT_EQ(SavedRecord(image), record);
        }
        // One version above the newest written one has to be refused.
        ++second[1];
        EXPECT_EQ(LoadRecord(image, second), E_UNEXPECTED);
    };
    check(CLSID_QelBlackAndWhiteFilter, {}, 2, Record().Put(1.0f, 0.25f),
          [](const Image& image) { As<IQelBlackAndWhiteFilter>(image)->PutContrast(0.25f); });
    check(CLSID_QelSepiaFilter, toning, 2, Record().Put(toning, 1.2f, 0.0f),
          [](const Image& image) { As<IQelSepiaFilter>(image)->PutGamma(1.2f); });
    check(CLSID_QelE6XPFilter, Bytes(12), 1, Record().Put(0.5f, 0.25f, 0.0f), [](const Image& image) {
        As<IQelE6XPFilter>(image)->PutSaturationGamma(0.5f);
        As<IQelE6XPFilter>(image)->PutContrast(0.25f);
    });
}

} // namespace
} // namespace test
