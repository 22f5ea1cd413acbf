/*
 * Creates effects by class id and checks them from three sides: the parameter text they read and
 * write, their typed properties, and the pixels they leave on a canvas. The drawing helpers form
 * one path: an effect is built from text, attached to a blue rectangle and drawn on white, and
 * then the ink bounds or the red levels of one row are compared. The last tests call a render pass
 * directly and compare a recorded drawing with a direct one.
 */
#include "support/Images.h"

namespace test {
namespace {

using Effects = HostTest;
using Effect = ComPtr<IQelEffect>;

Effect Make(REFCLSID classId, const std::wstring& parameters)
{
    const Effect effect = Create<IQelEffect>(classId);
    Must(effect->SetParameters(_bstr_t(parameters.c_str())));
    return effect;
}

std::wstring TextOf(const Effect& effect)
{
    BSTR text = nullptr;
    Must(effect->GetParameters(&text));
    // The `false` makes `_bstr_t` take over the BSTR without copying it, so the string is freed
    // once its characters are in the returned `std::wstring`.
    return static_cast<const wchar_t*>(_bstr_t(text, false));
}

constexpr RECT kBounds = {40, 40, 80, 60};

Image BlueWith(const Effect& effect)
{
    const Image image = SolidImage(kBlue);
    Must(As<IQelEffectList>(image)->Append(effect.Get()));
    return image;
}

/// A blue rectangle in `kBounds`, with the effect.
struct Picture : Canvas
{
    explicit Picture(const Effect& effect) : Canvas(120, 100)
    {
        Must(Draw(BlueWith(effect), *this, Rect(), PixelFrame(kBounds)));
    }

    /// The red level of each pixel of the middle row, from `from` up to `to`.
    std::vector<int> Reds(int from, int to) const
    {
        // Blue has a red level of 0 and the white canvas one of 255, so a single number tells
        // rectangle, paper and effect apart.
        std::vector<int> reds;
        for (int x = from; x < to; ++x)
            reds.push_back(GetRValue(At(x, 50)));
        return reds;
    }
};

TEST_F(Effects, ANewEffectAnswersItsDefaultTextAndType)
{
    // The keys come back in alphabetical order, so whole texts can be compared. Colours are
    // decimal COLORREF values: 16777215 is white.
    const std::pair<CLSID, const wchar_t*> cases[] = {
        {CLSID_QelDropShadowEffect,
         L"angle=0.125,color=0,distance=0.025,opacity=0.5,size=0,spread=0.1,units=2,version=1"},
        {CLSID_QelOuterGlowEffect, L"color=0,opacity=0.5,size=0,spread=0.1,units=2,version=1"},
        {CLSID_QelInnerGlowEffect, L"choke=0.1,color=0,opacity=0.5,size=0,units=2,version=1"},
        {CLSID_QelOutlineEffect, L"behind=0,color=0,opacity=1,size=0.01,units=2,version=1"},
        {CLSID_QelBevelEmbossEffect, L"depth=0.05,direction=0,hilight color=16777215,opacity=0.75,shadow "
                                     L"color=0,type=0,units=2,version=1"},
    };
    for (const auto& [classId, text] : cases) {
        const Effect effect = Create<IQelEffect>(classId);
        EXPECT_EQ(TextOf(effect), text);
        GUID type;
        ASSERT_OK(effect->GetEffectType(&type));
        EXPECT_EQ(type, classId);
        // The interface with an effect's own properties has the id of its type with `Data1` one
        // higher. The type must be compared before this line, since the increment changes it.
        ++type.Data1;
        ComPtr<IUnknown> properties;
        EXPECT_OK(effect->QueryInterface(type, &properties));
    }
}

TEST_F(Effects, ParameterTextIsReadLeniently)
{
    // One effect takes these texts in turn, and each call starts again from the defaults:
    // `,,size=3` gives 0 although 1234567 was set just before, because reading ends at the leading
    // comma. The last of two equal keys wins, letters after a number are ignored, and a number out
    // of range or not finite leaves the default.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"size=1,size=.25,,", L"size=0.25,"},
        {L"size== +1e-3px", L"size=0.001,"},
        {L"size=1234567", L"size=1.23457e+06,"},
        {L",,size=3", L"size=0,"},
        {L"spread=", L"spread=0.1,"},
        {L"spread=nan", L"spread=0.1,"},
        {L"spread=1e999", L"spread=0.1,"},
        {L"color=-1", L"color=4294967295,"},
        {L"units=0x10", L"units=0,"},
        {L"units=99999999999", L"units=2,"},
    };
    const Effect effect = Create<IQelEffect>(CLSID_QelOuterGlowEffect);
    for (const auto& [text, pair] : cases) {
        ASSERT_OK(effect->SetParameters(_bstr_t(text)));
        // The expected pair ends in a comma, so that `size=0,` cannot match the start of
        // `size=0.25,`.
        EXPECT_NE(TextOf(effect).find(pair), std::wstring::npos) << text << L" gave " << TextOf(effect);
    }
    ASSERT_OK(effect->SetParameters(nullptr));
    EXPECT_EQ(TextOf(effect), TextOf(Create<IQelEffect>(CLSID_QelOuterGlowEffect)));
}

TEST_F(Effects, PropertiesReachTheTextAndAClone)
{
    const auto shadow = Create<IQelDropShadowEffect>(CLSID_QelDropShadowEffect);
    shadow->PutOpacity(1), shadow->PutAngle(2), shadow->PutColor(3), shadow->PutUnits(4);
    shadow->PutDistance(5), shadow->PutSize(6), shadow->PutSpread(7);
    Effect clone;
    ASSERT_OK(As<IQelEffect>(shadow)->Clone(&clone));
    // Changing the original after the copy shows that the clone keeps its own values: its size
    // must stay 6.
    shadow->PutSize(0);
    EXPECT_EQ(TextOf(clone), L"angle=2,color=3,distance=5,opacity=1,size=6,spread=7,units=4,version=1");
    EXPECT_EQ(shadow->GetAngle(nullptr), E_POINTER);

    const auto outline = Create<IQelOutlineEffect>(CLSID_QelOutlineEffect);
    short behind = 0;
    // VARIANT_TRUE is -1, but the property reads back as 1, and the text writes it as 1 too.
    outline->PutBehind(VARIANT_TRUE), outline->PutWidth(3), outline->GetBehind(&behind);
    EXPECT_EQ(behind, 1);
    EXPECT_EQ(TextOf(As<IQelEffect>(outline)), L"behind=1,color=0,opacity=1,size=3,units=2,version=1");
}

TEST_F(Effects, ABevelKeepsSettingsAndDrawsNothing)
{
    const auto bevel = Create<IQelBevelEmbossEffect>(CLSID_QelBevelEmbossEffect);
    // Soften has no key in the text, so it has to survive the `SetParameters` call below, which
    // starts the other settings afresh.
    bevel->PutSoften(0.5f);
    const Effect effect = As<IQelEffect>(bevel);
    ASSERT_OK(effect->SetParameters(_bstr_t(L"type=1,depth=0.3,direction=-1,shadow color=9")));
    EXPECT_EQ(TextOf(effect), L"depth=0.05,direction=-1,hilight color=16777215,opacity=0.75,shadow "
                              L"color=9,type=2,units=2,version=1");
    float soften = 0;
    bevel->GetSoften(&soften);
    EXPECT_EQ(soften, 0.5f);
    EXPECT_EQ(Picture(effect).InkBounds(), kBounds);
}

TEST_F(Effects, EachReachesAsFarAsItsLengthsSay)
{
    // Lengths are cut to whole pixels, so a distance of 7.9 moves the right edge from 80 to 87.
    // Angles count in turns: 1.25 is a quarter turn and points up, which takes the top from 40 to
    // 33. A glow reaches half its spread plus half its size, each rounded down: 11 and 5 give 5 +
    // 2 = 7 pixels on each side.
    const struct
    {
        CLSID type;
        const wchar_t* parameters;
        RECT ink;
    } cases[] = {
        {CLSID_QelDropShadowEffect, L"units=1,spread=0,distance=7.9,angle=0", {40, 40, 87, 60}},
        {CLSID_QelDropShadowEffect, L"units=1,spread=0,distance=7,angle=1.25", {40, 33, 80, 60}},
        {CLSID_QelDropShadowEffect, L"units=1,spread=4,distance=7,angle=-0.125", {40, 40, 87, 67}},
        {CLSID_QelOuterGlowEffect, L"spread=0.5", {35, 35, 85, 65}},
        {CLSID_QelOuterGlowEffect, L"units=1,spread=11,size=5", {33, 33, 87, 67}},
        {CLSID_QelOutlineEffect, L"units=1,size=3", {39, 39, 81, 61}},
        {CLSID_QelOutlineEffect, L"units=1,size=3,behind=1", {38, 38, 82, 62}},
        // What cannot be drawn leaves the image by itself.
        {CLSID_QelOuterGlowEffect, L"opacity=-3", kBounds},
        {CLSID_QelOuterGlowEffect, L"units=6", kBounds},
        {CLSID_QelOuterGlowEffect, L"units=1,spread=10,size=-1", kBounds},
        {CLSID_QelOuterGlowEffect, L"spread=1e30", kBounds},
        {CLSID_QelOuterGlowEffect, L"units=1,spread=100000", kBounds},
    };
    for (const auto& [type, parameters, ink] : cases)
        EXPECT_EQ(Picture(Make(type, parameters)).InkBounds(), ink) << parameters;
}

TEST_F(Effects, Pixels)
{
    using Reds = std::vector<int>;
    // Half of black on white is an alpha of 127, and one pass of the blur gives a quarter and three quarters.
    EXPECT_EQ(Picture(Make(CLSID_QelOuterGlowEffect, L"units=1,spread=6,size=3")).Reds(35, 41),
              (Reds{255, 224, 160, 128, 128, 0}));
    // Opacity 9 acts as full opacity. Column 79 is still the rectangle, 80 and 81 show the
    // shadow's red of 100, and 82 is paper.
    EXPECT_EQ(
        Picture(Make(CLSID_QelDropShadowEffect, L"units=1,spread=0,distance=2,angle=0,opacity=9,color=100"))
            .Reds(79, 83),
        (Reds{0, 100, 100, 255}));

    const Picture outlined(Make(CLSID_QelOutlineEffect, L"units=1,size=8,color=100"));
    EXPECT_EQ(outlined.Reds(35, 43), (Reds{255, 100, 100, 100, 100, 100, 100, 0}));

    // Colour 255 is pure red, so over blue the red level equals the strength of the glow: full at
    // the edge column 40, then about three quarters, one quarter and nothing.
    const Picture glowing(Make(CLSID_QelInnerGlowEffect, L"units=1,choke=4,size=4,opacity=1,color=255"));
    EXPECT_EQ(glowing.Reds(39, 44), (Reds{255, 255, 191, 63, 0}));
    EXPECT_EQ(glowing.InkBounds(), kBounds);
}

TEST_F(Effects, APhysicalLengthFollowsTheMappingAndAPassReportsWhatStopsIt)
{
    const Effect glow = Make(CLSID_QelOuterGlowEffect, L"units=4,spread=2.6");
    const auto coverage = SolidBitmap(kBlack, 40, 20);
    const Canvas canvas(120, 100);
    CQelDeviceMapping mapping = QelPageMapping(1.2, 1, 100);
    // The pass is called directly because drawing a whole image hides a pass's failure. The lambda
    // holds `mapping` by reference, so the change of unit further down reaches the last call.
    const auto render = [&](HDC dc) {
        return glow->RenderBehind(dc, &mapping, &kBounds, 0, nullptr, coverage.Get(), 0);
    };

    EXPECT_OK(render(canvas));
    EXPECT_EQ(canvas.InkBounds(), (RECT{35, 35, 85, 65}));
    EXPECT_TRUE(FAILED(render(Recording())));
    // With a parent frame measured in fractions there is no physical scale from which to work out
    // the glow's length, and the pass has to say so.
    mapping.parentFrame.unit = QelUnit::Fraction;
    EXPECT_EQ(render(canvas), E_UNEXPECTED);
}

TEST_F(Effects, AShadowPrintsAsItShows)
{
    const Effect shadow = Make(CLSID_QelDropShadowEffect, L"distance=0.4,size=0.3");
    const Canvas printed(120, 100);
    Recording printer;
    // The same frame and target as in `Picture` keep the two pixel lists comparable one to one.
    ASSERT_OK(Draw(BlueWith(shadow), printer, printed.Rect(), PixelFrame(kBounds)));
    printer.PlayOnto(printed);
    EXPECT_EQ(printed.Pixels(), Picture(shadow).Pixels());
}

} // namespace
} // namespace test
