// These drive qelPrimatte.dll through its two exports.

#include "bitmap/keying/PrimatteEngine.h"
#include "framework/Companion.h"
#include "support/Canvas.h"
#include "support/Portrait.h"

#include <gtest/gtest.h>
#include <qel/Keying.h>

#include <algorithm>
#include <functional>

namespace qel {
namespace {

using namespace test;

constexpr COLORREF kSkin = RGB(222, 168, 138);
constexpr COLORREF kNewBackground = RGB(200, 120, 180);

CQelPixel16 Wide(COLORREF color)
{
    return ToColor16(GetRValue(color), GetGValue(color), GetBValue(color));
}

Pixels16 Wide(const std::vector<COLORREF>& colors)
{
    Pixels16 pixels;
    for (const COLORREF color : colors)
        pixels.push_back(Wide(color));
    return pixels;
}

/// A picture of `width` by `height` whose columns each have one colour.
template <class ColorOfColumn>
std::vector<COLORREF> Columns(int width, int height, ColorOfColumn colorOf)
{
    std::vector<COLORREF> colors;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            colors.push_back(colorOf(x));
    }
    return colors;
}

COLORREF Dimmed(COLORREF color, int alpha)
{
    return RGB(GetRValue(color) * alpha / 255, GetGValue(color) * alpha / 255,
               GetBValue(color) * alpha / 255);
}

struct Keyed
{
    Bytes alpha;
    std::vector<COLORREF> composite;
};

class Engine : public testing::Test
{
protected:
    ~Engine() override { FindExport<decltype(&PrimatteDestroy)>(library, "PrimatteDestroy")(&engine); }

    Keyed Key(std::span<const CQelPixel16> image, int width) const
    {
        const Pixels16 background(image.size(), Wide(kNewBackground));
        Pixels16 matte(image.size());
        Pixels16 composite(image.size());
        engine.Process(width, image.size() / width, image.data(), matte.data(), background.data(), nullptr,
                       composite.data(), matte.data());
        Keyed keyed;
        for (std::size_t i = 0; i < image.size(); ++i) {
            keyed.alpha.push_back(matte[i].alpha >> 8);
            keyed.composite.push_back(
                RGB(composite[i].red >> 8, composite[i].green >> 8, composite[i].blue >> 8));
        }
        return keyed;
    }

    int AlphaOf(COLORREF color) const { return Key(Wide(std::vector{color}), 1).alpha[0]; }
    COLORREF CompositeOf(COLORREF color) const { return Key(Wide(std::vector{color}), 1).composite[0]; }

    bool Sample(const Portrait& portrait, QelScreenKind kind = QelScreenAny) const
    {
        return engine.SampleBitmap(Wide(portrait.photograph).data(), portrait.width, portrait.height, kind,
                                   0);
    }

    std::string Text() const
    {
        char text[1024] = "";
        engine.GetSettings(text, sizeof(text));
        return text;
    }

    const Library library = LoadCompanion(L"qelPrimatte.dll");
    IQelPrimatteEngine& engine = *FindExport<decltype(&PrimatteCreate)>(library, "PrimatteCreate")(40, 0);
};

TEST_F(Engine, KeysASampledPortraitCloselyAndWithoutSpill)
{
    for (const COLORREF screen : {kGreenScreen, kBlueScreen}) {
        const Portrait portrait(600, 400, screen);
        EXPECT_FALSE(Sample(portrait, screen == kGreenScreen ? QelScreenBlue : QelScreenGreen));
        ASSERT_TRUE(Sample(portrait));
        EXPECT_LE(Distance(engine.GetValue20(), screen), 16);

        const Keyed keyed = Key(Wide(portrait.photograph), portrait.width);
        const Portrait::Error error = portrait.ErrorOf(keyed.alpha);
        EXPECT_LT(error.overall, 0.02);
        EXPECT_LT(error.soft, 0.10);

        // Blending the photograph through even the true opacity leaves the screen in every soft pixel.
        int missed = 0;
        int missedByBlending = 0;
        for (std::size_t i = 0; i < keyed.alpha.size(); ++i) {
            const int alpha = portrait.alpha[i];
            const COLORREF behind = Dimmed(kNewBackground, 255 - alpha);
            const COLORREF ideal = portrait.subject[i] + behind;
            if (alpha > 0 && alpha < 255) {
                missed += Distance(keyed.composite[i], ideal);
                missedByBlending += Distance(Dimmed(portrait.photograph[i], alpha) + behind, ideal);
            }
        }
        EXPECT_LT(missed, missedByBlending / 2);
    }
}

TEST_F(Engine, KeysOrdinaryScreensWithoutSettings)
{
    for (const COLORREF screen : {kGreen, kBlue, kGreenScreen, kBlueScreen, RGB(0, 177, 64), RGB(0, 71, 187),
                                  RGB(70, 160, 90), RGB(25, 110, 40), RGB(40, 70, 165)}) {
        EXPECT_EQ(AlphaOf(screen), 0) << std::hex << screen;
        EXPECT_EQ(CompositeOf(screen), kNewBackground);
    }
    for (const COLORREF subject : {kBlack, kWhite, kRed, kSkin, RGB(230, 200, 40), RGB(60, 90, 130)}) {
        EXPECT_EQ(AlphaOf(subject), 255) << std::hex << subject;
        EXPECT_EQ(CompositeOf(subject), subject);
    }
}

// With its margin on every side a band is keyed away from its sides, where the engine probes whole runs of
// pixels at once, and the whole near them, where it probes each pixel alone: the two must agree.
TEST_F(Engine, BandsWithTheirMarginKeyAsTheWhole)
{
    Portrait portrait(240, 160, kGreenScreen);
    ASSERT_TRUE(Sample(portrait));
    // A brightly lit pale shade within a grey frame, which is kept as a subject
    // (`ThinShadesAreSubjectsWhereNoBackdropIsSeen`), across the bands' edges.
    for (int y = 90; y < 150; ++y) {
        for (int x = 150; x < 235; ++x) {
            const bool inside = y >= 100 && y < 140 && x >= 160 && x < 225;
            portrait.photograph[y * portrait.width + x] = inside ? RGB(65, 168, 85) : RGB(128, 128, 128);
        }
    }
    const Pixels16 image = Wide(portrait.photograph);
    const int width = portrait.width;
    for (const int mode : {QelKeyByNeighbourhood, QelKeyByColor}) {
        ASSERT_TRUE(engine.SetValue16(mode));
        std::int16_t margin = 0;
        if (engine.GetValue19() == QelKeyByNeighbourhood)
            engine.Get23(&margin, nullptr);
        const Keyed whole = Key(image, width);
        if (margin != 0) {
            EXPECT_EQ(whole.alpha[120 * width + 192], 255);
        }

        constexpr int kRows = 32;
        const int bandWidth = width + 2 * margin;
        for (int top = 0; top < portrait.height; top += kRows) {
            Pixels16 band;
            for (int y = top - margin; y < top + kRows + margin; ++y) {
                for (int x = -margin; x < width + margin; ++x)
                    band.push_back(
                        image[std::clamp(y, 0, portrait.height - 1) * width + std::clamp(x, 0, width - 1)]);
            }
            const Keyed part = Key(band, bandWidth);
            const auto same = [&](const auto& ofBand, const auto& ofWhole) {
                for (int row = 0; row < kRows; ++row) {
                    if (!std::ranges::equal(
                            std::span(ofBand).subspan((margin + row) * bandWidth + margin, width),
                            std::span(ofWhole).subspan((top + row) * width, width)))
                        return false;
                }
                return true;
            };
            EXPECT_TRUE(same(part.alpha, whole.alpha) && same(part.composite, whole.composite)) << top;
        }
    }
}

/// The photograph with its colour halved both ways, as a camera's JPEG keeps it, and its brightness whole.
std::vector<COLORREF> HalvedColor(const Portrait& portrait)
{
    const auto luma = [](int red, int green, int blue) { return (77 * red + 150 * green + 29 * blue) >> 8; };
    std::vector<COLORREF> halved(portrait.photograph.size());
    for (int y = 0; y < portrait.height; ++y) {
        for (int x = 0; x < portrait.width; ++x) {
            int red = 0, green = 0, blue = 0, count = 0;
            for (int at : {0, 1, portrait.width, portrait.width + 1}) {
                const int i = (y & ~1) * portrait.width + (x & ~1) + at;
                if ((x | 1) < portrait.width && (y | 1) < portrait.height) {
                    red += GetRValue(portrait.photograph[i]);
                    green += GetGValue(portrait.photograph[i]);
                    blue += GetBValue(portrait.photograph[i]);
                    ++count;
                }
            }
            const COLORREF own = portrait.photograph[y * portrait.width + x];
            if (count == 0) {
                halved[y * portrait.width + x] = own;
                continue;
            }
            const int shift = luma(GetRValue(own), GetGValue(own), GetBValue(own)) -
                              luma(red / count, green / count, blue / count);
            const auto channel = [&](int sum) {
                return static_cast<BYTE>(std::clamp(sum / count + shift, 0, 255));
            };
            halved[y * portrait.width + x] = RGB(channel(red), channel(green), channel(blue));
        }
    }
    return halved;
}

// The module keys a mask straight from a picture's bytes, in tiles on several threads; it must give the bytes
// that one band of 16-bit pixels with the engine's margin repeated above and below gives, with colour rebuilt
// or not, tiles cut off at every side, and settings that change the reach and the levels.
TEST_F(Engine, AMaskKeyedFromBytesIsTheMaskOfABand)
{
    const auto keyMask = FindExport<decltype(&PrimatteKeyMask)>(library, "PrimatteKeyMask");
    ASSERT_TRUE(keyMask);
    const struct
    {
        int width;
        int height;
        int mode;
        int reach;
        int density;
    } cases[] = {
        {1100, 1030, QelKeyByNeighbourhood, 16, 0}, {1100, 1030, QelKeyByNeighbourhood, 15, 300},
        {700, 530, QelKeyByNeighbourhood, 64, 0},   {700, 530, QelKeyByNeighbourhood, 7, -200},
        {1030, 520, QelKeyByColor, 16, 0},          {3, 1, QelKeyByNeighbourhood, 16, 0},
    };
    for (const COLORREF screen : {kGreenScreen, kBlueScreen}) {
        for (const auto& test : cases) {
            const Portrait portrait(test.width, test.height, screen);
            ASSERT_TRUE(Sample(portrait));
            ASSERT_TRUE(engine.SetValue16(test.mode));
            engine.Set24(test.reach, true);
            engine.SetValue26(test.density);
            const int margin = test.mode == QelKeyByNeighbourhood ? test.reach : 0;
            for (const bool halved : {false, true}) {
                const std::vector<COLORREF> photograph = halved ? HalvedColor(portrait) : portrait.photograph;
                Pixels16 band;
                for (int y = -margin; y < test.height + margin; ++y) {
                    const int row = std::clamp(y, 0, test.height - 1);
                    for (int x = 0; x < test.width; ++x)
                        band.push_back(Wide(photograph[row * test.width + x]));
                }
                Pixels16 matte(band.size());
                engine.Process(test.width, test.height + 2 * margin, band.data(), matte.data(), nullptr,
                               nullptr, nullptr, nullptr);

                // Bottom-up rows of padded width, as a DIB has them.
                const int pitch = (3 * test.width + 5) & ~3;
                Bytes bytes(static_cast<std::size_t>(pitch) * test.height);
                for (int y = 0; y < test.height; ++y) {
                    BYTE* const row = &bytes[static_cast<std::size_t>(test.height - 1 - y) * pitch];
                    for (int x = 0; x < test.width; ++x) {
                        const COLORREF color = photograph[y * test.width + x];
                        row[3 * x] = GetBValue(color);
                        row[3 * x + 1] = GetGValue(color);
                        row[3 * x + 2] = GetRValue(color);
                    }
                }
                const int maskPitch = test.width + 3;
                Bytes mask(static_cast<std::size_t>(maskPitch) * test.height, 7);
                ASSERT_TRUE(keyMask(&engine, test.width, test.height, &bytes[(test.height - 1) * pitch],
                                    -pitch, mask.data(), maskPitch));
                int wrong = 0;
                for (int y = 0; y < test.height; ++y) {
                    for (int x = 0; x < test.width; ++x)
                        wrong += mask[y * maskPitch + x] !=
                                 255 - (matte[(y + margin) * test.width + x].alpha >> 8);
                    wrong += !std::all_of(mask.data() + y * maskPitch + test.width,
                                          mask.data() + (y + 1) * maskPitch,
                                          [](BYTE padding) { return padding == 7; });
                }
                EXPECT_EQ(wrong, 0) << test.width << " x " << test.height << ", reach " << margin
                                    << ", screen " << std::hex << screen << (halved ? ", halved" : "");
            }
        }
    }
}

TEST_F(Engine, TheTextCarriesEverySettingAndAMalformedOneChangesNothing)
{
    EXPECT_EQ(engine.GetSettings(nullptr, 0), 0);
    ASSERT_TRUE(engine.SetColor14(Wide(kGreenScreen), 650, 150, 90, 20, 50));
    ASSERT_TRUE(engine.SetColor13(Wide(RGB(10, 90, 20)), true));
    ASSERT_TRUE(engine.SetValue16(QelKeyByColor));
    engine.SetValue15(800);
    engine.Set21(1, 2, 900, 5000);
    engine.Set22(10, 990, 20, 980);
    engine.Set24(7, false);
    engine.SetValue25(55);
    engine.SetValue26(INT_MIN);
    const std::string text =
        "backdrop=45,175,70;clear=650;solid=150;haze=90;noise=20;spread=55;spill=800;mode=1;"
        "reach=7;strands=0;density=-1000;inBlack=10;inWhite=990;outBlack=20;outWhite=980;"
        "left=1;top=2;right=900;protect=10,90,20";
    EXPECT_EQ(Text(), text);
    char tooSmall[4] = "abc";
    EXPECT_EQ(engine.GetSettings(tooSmall, sizeof(tooSmall)), std::ssize(text) + 1);
    EXPECT_STREQ(tooSmall, "abc");

    engine.Reset();
    EXPECT_EQ(Text(), "");
    ASSERT_TRUE(engine.SetSettings(text.c_str()));
    for (const char* bad : {"clear", "clear=", "clear=7x", "clear=0,7", "clear=99999999999", "reach=0",
                            "colour=1", "solid=700", "backdrop=1,2", "backdrop=1,200,3,4", "backdrop=0,256,0",
                            "backdrop=90,100,90", "protect=-1,0,0", "spill=1;;spill=2", "inWhite=0"})
        EXPECT_FALSE(engine.SetSettings(bad)) << bad;
    EXPECT_EQ(Text(), text);
}

TEST_F(Engine, CorrectionsDoWhatTheyPromiseAndCanBeUndone)
{
    constexpr COLORREF kShadow = RGB(45, 100, 55);
    constexpr COLORREF kSheen = RGB(150, 190, 160);
    constexpr COLORREF kDimScreen = RGB(36, 140, 56);
    constexpr COLORREF kTinted = RGB(100, 112, 102);
    constexpr COLORREF kTie = RGB(20, 120, 40);
    const auto samples = [&](auto operation) {
        return [=, this](CQelPixel16 color) { return (engine.*operation)(&color, 1); };
    };
    const auto flagged = [&](auto operation, bool flag) {
        return [=, this](CQelPixel16 color) { return (engine.*operation)(color, flag); };
    };
    using E = IQelPrimatteEngine;
    const struct
    {
        std::function<bool(CQelPixel16)> correct;
        COLORREF color;
        int least, most;
        COLORREF hopeless;
    } cases[] = {
        {samples(&E::SetSamples5), RGB(200, 20, 190), 0, 0, kWhite},
        {samples(&E::SetSamples6), kShadow, 0, 0, kSkin},
        {samples(&E::SetSamples7), kSheen, 255, 255, kGreenScreen},
        {samples(&E::SetSamples8), kDimScreen, 8, 40, RGB(0, 255, 0)},
        {samples(&E::SetSamples9), kTinted, 220, 250, kSkin},
        {flagged(&E::SetColor12, true), kShadow, 125, 135, kSkin},
        {flagged(&E::SetColor12, false), kShadow, 100, 110, kGreenScreen},
    };
    EXPECT_FALSE(samples(&E::SetSamples6)(Wide(kShadow)));
    engine.SetColor4(Wide(kGreenScreen));
    // The corrections judge colours, so their colours are keyed alone: a field of one pale colour with no
    // backdrop in sight would be a subject.
    ASSERT_TRUE(engine.SetValue16(QelKeyByColor));
    const std::string start = Text();
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const auto reached = [&] { return AlphaOf(c.color) >= c.least && AlphaOf(c.color) <= c.most; };
        EXPECT_FALSE(c.correct(Wide(c.hopeless)));
        EXPECT_FALSE(reached()) << AlphaOf(c.color);
        EXPECT_TRUE(c.correct(Wide(c.color)));
        EXPECT_TRUE(reached()) << AlphaOf(c.color);
        EXPECT_TRUE(engine.Action17());
        EXPECT_EQ(Text(), start);
    }
    EXPECT_TRUE(engine.Action18());
    EXPECT_NE(Text(), start);
    EXPECT_FALSE(engine.Action18());

    EXPECT_TRUE(engine.SetColor13(Wide(kTie), true));
    EXPECT_EQ(CompositeOf(kTie), kTie);
    EXPECT_EQ(AlphaOf(kGreenScreen), 0);
    EXPECT_TRUE(engine.SetColor13(Wide(kTie), false));
    EXPECT_EQ(AlphaOf(kTie), 0);
}

TEST_F(Engine, SpillRemovalCanBeWidenedAndSwitchedOff)
{
    constexpr COLORREF kTintedShirt = RGB(220, 230, 222);
    constexpr COLORREF kSallowSkin = RGB(200, 185, 135);
    engine.SetColor4(Wide(kGreenScreen));
    EXPECT_LE(Distance(CompositeOf(kTintedShirt), RGB(220, 220, 220)), 2);
    EXPECT_TRUE(engine.SetColor11(Wide(kTintedShirt), false));
    EXPECT_EQ(Text(), "backdrop=45,175,70;spill=900");
    engine.SetValue15(0);
    EXPECT_EQ(CompositeOf(kTintedShirt), kTintedShirt);

    const CQelPixel16 sample = Wide(kSallowSkin);
    EXPECT_TRUE(engine.SetSamples10(&sample, 1));
    EXPECT_LT(GetGValue(CompositeOf(kSallowSkin)), GetGValue(kSallowSkin) - 5);
    EXPECT_EQ(CompositeOf(kWhite), kWhite);
}

// Far from any lit backdrop, a darker shade of the backdrop is a shadow on it and stays translucent, while a
// darker and paler shade, which has grey of its own, is a subject of nearly the backdrop's hue: clothes, or a
// bluish sky before blue. A shade with much grey is one only if no veil dimmer than white explains it either,
// or if a white veil would leave behind it a backdrop far dimmer than its dimmest, as a veil before such a
// sky does and one before a dim part of the backdrop does not; and one mixed with a subject beside it only
// where backdrop lies within reach; the patch's odd columns hold that subject.
TEST_F(Engine, APalerShadeOfTheBackdropIsSubjectAndAShadowIsNot)
{
    constexpr int kSide = 120;
    constexpr COLORREF kGrey = RGB(128, 128, 128);
    constexpr COLORREF kBlueGrey = RGB(70, 72, 80);
    const struct
    {
        const char* settings;
        COLORREF backdrop;
        COLORREF frame; ///< around the patch
        COLORREF patch;
        COLORREF beside; ///< in the patch's odd columns
        int least;
        int most;
    } cases[] = {
        {"backdrop=45,175,70", kGreenScreen, kGreenScreen, RGB(20, 79, 32), RGB(20, 79, 32), 1, 200},
        {"backdrop=45,175,70", kGreenScreen, kGrey, RGB(20, 79, 32), RGB(20, 79, 32), 1, 200},
        {"backdrop=45,175,70", kGreenScreen, kGrey, RGB(38, 99, 50), RGB(38, 99, 50), 255, 255},
        {"backdrop=30,75,195", kBlueScreen, kBlueScreen, RGB(14, 34, 88), RGB(14, 34, 88), 1, 200},
        {"backdrop=30,75,195", kBlueScreen, kGrey, RGB(84, 97, 132), RGB(84, 97, 132), 255, 255},
        {"backdrop=30,75,195;clear=1000", kBlueScreen, kGrey, RGB(94, 106, 136), RGB(94, 106, 136), 255, 255},
        {"backdrop=30,75,195;clear=1000", kBlueScreen, kBlueScreen, RGB(124, 149, 215), RGB(124, 149, 215),
         80, 160},
        {"backdrop=30,75,195", kBlueScreen, kGrey, RGB(62, 73, 103), kBlueGrey, 255, 255},
        {"backdrop=30,75,195", kBlueScreen, kGrey, RGB(154, 160, 178), RGB(154, 160, 178), 255, 255},
        {"backdrop=30,75,195", kBlueScreen, kBlueScreen, RGB(121, 140, 191), RGB(121, 140, 191), 80, 160},
    };
    for (const auto& test : cases) {
        ASSERT_TRUE(engine.SetSettings(test.settings));
        std::vector<COLORREF> colors(kSide * kSide, test.backdrop);
        for (int y = 20; y < 100; ++y) {
            for (int x = 20; x < 100; ++x) {
                const bool inPatch = y >= 30 && y < 90 && x >= 30 && x < 90;
                colors[y * kSide + x] = !inPatch ? test.frame : x % 2 ? test.beside : test.patch;
            }
        }
        const int centre = Key(Wide(colors), kSide).alpha[kSide * kSide / 2 + kSide / 2];
        EXPECT_GE(centre, test.least) << std::hex << test.frame << " " << test.patch;
        EXPECT_LE(centre, test.most) << std::hex << test.frame << " " << test.patch;
    }
}

// Beside the backdrop, a pale shade of its hue reads as translucent by its colour and by its neighbourhood
// alike; the same shade farther in, where no backdrop is seen, shows that it is a subject.
TEST_F(Engine, APaleShadeBesideTheBackdropIsAsOpaqueAsFartherIn)
{
    constexpr int kWidth = 120;
    constexpr int kHeight = 60;
    constexpr COLORREF kSky = RGB(44, 62, 100);
    constexpr COLORREF kHalfway = RGB(37, 68, 147);
    ASSERT_TRUE(engine.SetSettings("backdrop=30,75,195"));
    const auto colors = Columns(kWidth, kHeight, [](int x) {
        return x < 50 ? kBlueScreen : x == 50 ? kHalfway : kSky;
    });
    const Bytes alpha = Key(Wide(colors), kWidth).alpha;
    const int row = kHeight / 2 * kWidth;
    EXPECT_EQ(alpha[row + 100], 255);
    for (int x = 53; x < 60; ++x)
        EXPECT_EQ(alpha[row + x], 255) << x;
    EXPECT_GT(alpha[row + 50], 0);
    EXPECT_EQ(alpha[row + 45], 0);
}

// Clothes of a pale shade of the backdrop's hue, where the light falls on them as brightly as on the
// backdrop, are as bright and as saturated as it and read as translucent by their colour. With their darker
// parts in sight and no backdrop, they are the same subject lit otherwise; the same colour beside the
// backdrop alone is not (`APalerShadeOfTheBackdropIsSubjectAndAShadowIsNot`).
TEST_F(Engine, APaleSubjectLitAsBrightlyAsTheBackdropStaysOpaque)
{
    constexpr int kSide = 120;
    constexpr COLORREF kGrey = RGB(128, 128, 128);
    constexpr COLORREF kPale = RGB(84, 97, 132);
    constexpr COLORREF kLit = RGB(121, 140, 191);
    ASSERT_TRUE(engine.SetSettings("backdrop=30,75,195"));
    std::vector<COLORREF> colors(kSide * kSide, kGrey);
    for (int y = 20; y < 100; ++y) {
        for (int x = 20; x < 100; ++x)
            colors[y * kSide + x] = y >= 57 && y < 63 && x >= 57 && x < 63 ? kLit : kPale;
    }
    const Bytes alpha = Key(Wide(colors), kSide).alpha;
    EXPECT_EQ(alpha[40 * kSide + 40], 255);
    for (const int x : {57, 59, 62})
        EXPECT_GE(alpha[59 * kSide + x], 250) << x;
}

// Clothes of a paler shade of the backdrop's hue where the light falls brightly on them are no darker than
// the backdrop's dim parts, and their little grey is what a thin veil before the backdrop would have. A veil
// lets the backdrop be seen beside it; with none seen within reach, and no subject so near that the colour
// could be a soft edge of it, they are a subject. So are clothes of a darker shade beside a pale floor, with
// a weave of brighter threads: their colour is what a little of the floor mixed with the backdrop would give,
// and the threads are as pale as a thin veil before the backdrop, so the rule for pale shades takes the
// clothes for such a mixture; but their grey is as thin as a veil's too, and away from the floor they are a
// subject.
TEST_F(Engine, ThinShadesAreSubjectsWhereNoBackdropIsSeen)
{
    constexpr int kWidth = 120;
    constexpr int kHeight = 60;
    struct Case
    {
        const char* what;
        COLORREF (*colorOf)(int x);
        /// Where the key must stay nearly transparent, from the backdrop's side, and the columns it keeps.
        int translucentEnd;
        std::vector<int> opaque;
    };
    const Case cases[] = {
        {"a shade lit as brightly as the backdrop's dim parts, framed in grey",
         [](int x) {
             // 0.79 of the backdrop and 29 levels of grey.
             return x < 40 ? kGreenScreen : x < 46 || x >= 60 ? RGB(65, 168, 85) : RGB(128, 128, 128);
         },
         43,
         {50, 63, 70, 90, 119}},
        // Threads and clothes alike, from 2 pixels beyond the floor, whose soft edge a thread beside it may
        // be.
        {"a darker shade with brighter threads beside a pale floor",
         [](int x) {
             // The clothes are 0.6 of the backdrop and 29 levels of grey, darker than its dim parts: 0.145 of
             // the floor mixed with it. The threads are as the shade above.
             return x < 40       ? kGreenScreen
                    : x < 60     ? RGB(200, 200, 200)
                    : x % 3 == 0 ? RGB(65, 168, 85)
                                 : RGB(56, 134, 71);
         },
         40,
         {45, 62, 63, 70, 80, 100, 119}},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.what);
        ASSERT_TRUE(engine.SetSettings("backdrop=45,175,70"));
        const Bytes alpha = Key(Wide(Columns(kWidth, kHeight, tried.colorOf)), kWidth).alpha;
        const int row = kHeight / 2 * kWidth;
        EXPECT_EQ(alpha[row + 20], 0);
        for (int x = 40; x < tried.translucentEnd; ++x)
            EXPECT_LT(alpha[row + x], 64) << x;
        for (const int x : tried.opaque)
            EXPECT_EQ(alpha[row + x], 255) << x;
    }
}

// A white veil before the soft edge of a coloured subject is paler than the backdrop and greyer, as a pale
// shade of its hue would be; with the subject in sight and the backdrop seen through the veil beside it, it
// is a mixture of the two through the veil, and stays translucent.
TEST_F(Engine, AVeilBeforeASoftEdgeIsAMixture)
{
    constexpr int kWidth = 120;
    constexpr int kHeight = 60;
    constexpr COLORREF kHair = RGB(205, 172, 112);
    // Half of a veil of (238, 236, 232) before an edge half of the hair and half of the backdrop, and before
    // the backdrop alone.
    constexpr COLORREF kVeiledEdge = RGB(182, 205, 162);
    constexpr COLORREF kVeiledBackdrop = RGB(142, 206, 151);
    ASSERT_TRUE(engine.SetSettings("backdrop=45,175,70;haze=36;noise=8"));
    const auto colors = Columns(kWidth, kHeight, [](int x) {
        return x < 50 ? kHair : x < 53 ? kVeiledEdge : kVeiledBackdrop;
    });
    const Bytes alpha = Key(Wide(colors), kWidth).alpha;
    const int row = kHeight / 2 * kWidth;
    EXPECT_EQ(alpha[row + 40], 255);
    for (int x = 50; x < 53; ++x) {
        EXPECT_GT(alpha[row + x], 150) << x;
        EXPECT_LT(alpha[row + x], 250) << x;
    }
    EXPECT_LT(alpha[row + 80], 160);
}

TEST_F(Engine, ExtremeSettingsKeepEveryGreyOpaque)
{
    std::vector<COLORREF> colors;
    for (int i = 0; i < 4096; ++i)
        colors.push_back(RGB(i % 16 * 17, i / 16 % 16 * 17, i / 256 * 17));
    for (const char* text :
         {"backdrop=0,40,0;spread=20;clear=100;solid=0;haze=0;noise=0;reach=64;spillWidth=1000",
          "backdrop=255,215,255;spread=80;clear=1500;solid=1450;noise=200;density=1000",
          "backdrop=255,0,0;clear=1500;solid=0;reach=1;inBlack=999"}) {
        ASSERT_TRUE(engine.SetSettings(text));
        const Keyed keyed = Key(Wide(colors), 64);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            if (keyed.alpha[i] == 0) {
                ASSERT_EQ(keyed.composite[i], kNewBackground);
            }
        }
        for (const COLORREF grey : {kBlack, RGB(128, 128, 128), kWhite})
            EXPECT_EQ(CompositeOf(grey), grey) << text;
    }
}

} // namespace
} // namespace qel
