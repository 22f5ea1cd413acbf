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
    filter->PutHue(210);
    EXPECT_EQ(Filtered(filter, Grey(128)), RGB(84, 100, 118));
    filter->PutHue(-10);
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
    const auto rgb = [](float red, float green, float blue) {
        return RGB(int(red * 255), int(green * 255), int(blue * 255));
    };
    if (delta == 0)
        return rgb(v, v, v);

    const float degrees = r == most   ? float((g - b) * 60) / delta
                          : g == most ? (float(b - r) / delta + 2) * 60
                                      : (float(r - g) / delta + 4) * 60;
    const int hue = (int(degrees) + 360) % 360;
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
    const std::pair<COLORREF, COLORREF> cases[] = {
        {Grey(51), kBlack},     {Grey(52), Grey(2)}, {Grey(128), Grey(128)},
        {Grey(203), Grey(253)}, {kBlue, kBlue},      {RGB(200, 100, 100), RGB(248, 108, 108)}};
    for (const auto& [color, expected] : cases)
        EXPECT_EQ(Filtered(filter, color), expected) << std::hex << color;

    // With both tables neutral, what is left is the conversion, which vector code does.
    filter->PutSaturationGamma(-0.8f), filter->PutContrast(-0.4f);
    const Canvas canvas(301, 40);
    for (int i = 0; i < 301 * 40; ++i)
        SetPixelV(canvas, i % 301, i / 301, i * 2654435761u >> 8);
    std::vector<COLORREF> expected = canvas.Pixels();
    std::ranges::transform(expected, expected.begin(), ThroughHsv);
    ASSERT_OK(Draw(As<IQelImage>(filter), canvas));
    EXPECT_TRUE(canvas.Pixels() == expected);
}

TEST_F(Filters, RecolourTheBoundsOfTheFrameWithinTheClip)
{
    const Image filter = Create<IQelImage>(CLSID_QelBlackAndWhiteFilter);
    // Tall enough for several strips.
    const Canvas canvas(400, 800, kRed);
    const CQelDeviceMapping mapping = PixelMapping(canvas.Rect());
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
    EXPECT_EQ(canvas.InkBounds(kRed), RECT{});
}

TEST_F(Filters, AnnounceChangesAndDrawings)
{
    const Image image = Create<IQelImage>(CLSID_QelE6XPFilter);
    Listener listener(image);
    const auto filter = As<IQelE6XPFilter>(image);
    filter->PutGamma(0), filter->PutGamma(NAN);
    EXPECT_FALSE(IsDirty(image));
    filter->PutGamma(1);
    EXPECT_TRUE(IsDirty(image));
    EXPECT_EQ(listener.Take(), "Changed ");

    EXPECT_NE(Filtered(image, Grey(30)), Grey(30));
    EXPECT_EQ(listener.Take(), "BeginRender EndRender ");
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
        Bytes second = SavedRecord(clone);
        EXPECT_EQ(second[1], version);
        EXPECT_EQ(Tail(second), changed);

        for (const Bytes& record : {first, second}) {
            ASSERT_OK(LoadRecord(image, record));
            EXPECT_EQ(SavedRecord(image), record);
        }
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
