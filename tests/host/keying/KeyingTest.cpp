/*
 * Checks colour keying at two levels. One fixture calls a bare keyer object and reads its state
 * back as settings text or as a backdrop colour. The other stores settings sampled from a
 * synthetic portrait in a bitmap, draws it over a canvas of known colour and compares pixels and
 * opacities. Where an adjustment is tested, the unadjusted drawing must be taken first.
 */
#include "support/Keying.h"

#include "support/Canvas.h"

#include <algorithm>

namespace test {
namespace {

constexpr COLORREF kNewBackground = RGB(200, 120, 180);

// Each bound is an element count and a lower bound, and their number sets the dimensions. Colours
// are copied flat into the array's memory, so there must be no more of them than elements, each
// four bytes wide. The returned variant owns the array.
_variant_t ColorArray(VARTYPE type, std::vector<SAFEARRAYBOUND> bounds,
                      const std::vector<COLORREF>& colors = {})
{
    _variant_t value;
    value.vt = VT_ARRAY | type;
    value.parray = SafeArrayCreate(type, bounds.size(), bounds.data());
    std::ranges::copy(colors, static_cast<COLORREF*>(value.parray->pvData));
    return value;
}

_variant_t OneColor(COLORREF color)
{
    // The cast selects the signed constructor, which gives VT_I4; a bare COLORREF is unsigned and
    // would give VT_UI4.
    return _variant_t(static_cast<long>(color));
}

class Primatte : public HostTest
{
protected:
    std::wstring Settings() const
    {
        BSTR text = nullptr;
        // The temporary _bstr_t takes over the string and frees it at the end of the statement,
        // after the result has been copied. S_FALSE gives an empty string.
        return keyer->GetSettings(&text) == S_OK ? static_cast<const wchar_t*>(_bstr_t(text, false))
                                                 : std::wstring();
    }

    COLORREF Backdrop() const
    {
        long color = 0;
        Must(keyer->GetValue20(&color));
        return color;
    }

    const ComPtr<IQelPrimatte> keyer = Create<IQelPrimatte>(CLSID_QelPrimatte);
};

TEST_F(Primatte, EachMethodReachesItsOwnOperation)
{
    const _variant_t screen = OneColor(kGreenScreen);
    const _variant_t shadow = OneColor(RGB(45, 100, 55));
    // Braced initialisers run from left to right, so Settings() captures the state right after the
    // call beside it. The rows build on one another: Action17 drops the protect entry that
    // SetColor13 added, and Action18 brings it back.
    const struct
    {
        HRESULT result;
        std::wstring settings;
        const wchar_t* expected;
    } steps[] = {
        {keyer->SetColor14(screen, 650, 150, 90, 20, 50), Settings(),
         L"clear=650;solid=150;haze=90;noise=20;spread=50"},
        {keyer->SetValue25(60), Settings(), L"noise=20"},
        {keyer->SetValue15(500), Settings(), L"spill=500"},
        {keyer->SetColor11(shadow, VARIANT_TRUE), Settings(), L"spill=600"},
        {keyer->SetSamples10(shadow), Settings(), L"noise=20"},
        {keyer->SetValue16(QelKeyByColor), Settings(), L"mode=1"},
        {keyer->Set24(9, VARIANT_FALSE), Settings(), L"reach=9;strands=0"},
        {keyer->SetValue26(300), Settings(), L"density=300"},
        {keyer->SetColor12(shadow, VARIANT_FALSE), Settings(), L"density=200"},
        {keyer->Set22(1, 2, 3, 4), Settings(), L"inBlack=1;inWhite=2;outBlack=3;outWhite=4"},
        {keyer->Set21(5, 6, 7, 8), Settings(), L"left=5;top=6;right=7;bottom=8"},
        {keyer->SetColor13(shadow, VARIANT_TRUE), Settings(), L"protect=45,100,55"},
        {keyer->Action17(), Settings(), L"bottom=8"},
        {keyer->Action18(), Settings(), L"protect=45,100,55"},
        {keyer->SetSettings(_bstr_t(L"reach=3")), Settings(), L"reach=3"},
    };
    for (const auto& step : steps) {
        EXPECT_OK(step.result);
        EXPECT_TRUE(step.settings.ends_with(step.expected)) << step.settings;
    }

    short reach = 0;
    VARIANT_BOOL strands = VARIANT_TRUE;
    long mode = 0;
    EXPECT_OK(keyer->Get23(&reach, &strands));
    EXPECT_OK(keyer->GetValue19(&mode));
    // Loading reach=3 replaced the settings as a whole, so strands=0 and mode=1 from the steps are
    // gone. The flag comes back as 1, whereas the variable held VARIANT_TRUE, which is -1.
    EXPECT_EQ(std::tuple(reach, strands, mode), std::tuple(3, 1, QelKeyByNeighbourhood));
    EXPECT_EQ(keyer->SetSettings(_bstr_t(L"reach=x")), S_FALSE);
    EXPECT_EQ(keyer->SetValue16(3), S_FALSE);

    EXPECT_OK(keyer->Reset());
    // With nothing to return, the getter must leave the caller's pointer alone. This copy belongs
    // to the test until the _bstr_t below takes it over and frees it.
    BSTR untouched = _bstr_t(L"x").copy();
    EXPECT_EQ(keyer->GetSettings(&untouched), S_FALSE);
    EXPECT_STREQ(_bstr_t(untouched, false), L"x");
    for (HRESULT result : {keyer->GetSettings(nullptr), keyer->GetValue19(nullptr),
                           keyer->GetValue20(nullptr), keyer->Get23(&reach, nullptr)})
        EXPECT_EQ(result, E_POINTER);
}

TEST_F(Primatte, TakesAColourOrATwoDimensionalArrayOfThem)
{
    // Lower bounds of 3 and -1 must not matter. The backdrop is the mean of the elements, rounded
    // down: red is (0 + 255) / 2 = 127.
    _variant_t pair = ColorArray(VT_UI4, {{2, 3}, {1, -1}}, {RGB(0, 255, 0), RGB(255, 255, 0)});
    EXPECT_OK(keyer->SetColor4(pair));
    EXPECT_EQ(Backdrop(), RGB(127, 255, 0));
    EXPECT_OK(keyer->SetColor4(OneColor(kBlueScreen)));
    EXPECT_EQ(Backdrop(), kBlueScreen);

    _variant_t screen = ColorArray(VT_I4, {{1, 0}, {2, 0}}, {RGB(40, 160, 60), RGB(50, 200, 76)});
    // This plain VARIANT borrows the array through a pointer and is not cleared, so screen remains
    // its owner.
    VARIANT reference = {};
    reference.vt = VT_BYREF | screen.vt;
    reference.pparray = &screen.parray;
    EXPECT_OK(keyer->SetSamples5(reference));
    EXPECT_EQ(Backdrop(), RGB(45, 180, 68));

    for (const _variant_t& bad : {ColorArray(VT_I4, {{2, 0}}), ColorArray(VT_R8, {{1, 0}, {1, 0}}),
                                  ColorArray(VT_I4, {{0, 0}, {1, 0}}), _variant_t(L"green")}) {
        EXPECT_EQ(keyer->SetColor4(bad), E_INVALIDARG);
        EXPECT_EQ(TakeErrorInfo().source, L"Larkspire.Primatte");
    }
}

TEST_F(Primatte, ChecksItsBitmapsAndLeavesThemAsTheyAre)
{
    const Portrait portrait(60, 40, kGreenScreen);
    const auto bitmap = BitmapOf(portrait);
    const auto black = Create<IQelBitmap>(CLSID_QelBitmap);
    ASSERT_OK(black->Create(8, 8, 8, nullptr));

    EXPECT_EQ(keyer->SampleBitmap(black.Get(), QelScreenAny, 0), S_FALSE);
    EXPECT_EQ(keyer->SampleBitmap(nullptr, QelScreenAny, 0), E_INVALIDARG);
    EXPECT_EQ(keyer->ProcessBitmap(nullptr, nullptr, nullptr, 0, 0, 0, 0), E_INVALIDARG);
    // At 8 by 8 pixels, black does not match the 60 by 40 portrait and is refused in either of the
    // other places.
    EXPECT_EQ(keyer->ProcessBitmap(bitmap.Get(), black.Get(), nullptr, 0, 0, 0, 0), E_INVALIDARG);
    EXPECT_EQ(keyer->ProcessBitmap(bitmap.Get(), nullptr, black.Get(), 0, 0, 0, 0), E_INVALIDARG);
    EXPECT_FALSE(TakeErrorInfo().present);

    EXPECT_OK(keyer->ProcessBitmap(bitmap.Get(), bitmap.Get(), bitmap.Get(), 0, 0, 0, 0));
    const Canvas canvas(portrait.width, portrait.height);
    const RECT whole = canvas.Rect();
    ASSERT_OK(bitmap->Print(canvas, &whole, &whole, SRCCOPY));
    EXPECT_EQ(canvas.Pixels(), portrait.photograph);
}

class KeyedBitmap : public HostTest
{
protected:
    KeyedBitmap() { Must(As<IQelBitmapPrimatte>(bitmap)->SetPrimatteMask(settings)); }

    void DrawOn(const Canvas& canvas, long options = SRCCOPY) const
    {
        const RECT destination = canvas.Rect();
        Must(bitmap->Draw(canvas, &destination, &whole, options));
    }

    std::vector<COLORREF> Drawn(long options = SRCCOPY) const
    {
        const Canvas canvas(whole.right, whole.bottom, kNewBackground);
        DrawOn(canvas, options);
        return canvas.Pixels();
    }

    int Index(int x, int y) const { return y * portrait.width + x; }

    // Members initialise in the order of declaration: the portrait comes before the rectangle,
    // indices and bitmap made from it, and the settings after the bitmap they are sampled from.
    const Portrait portrait{300, 200, kGreenScreen};
    const RECT whole = {0, 0, portrait.width, portrait.height};
    const int face = Index(84, 85);
    const int corner = Index(5, 5);
    const ComPtr<IQelBitmap> bitmap = BitmapOf(portrait);
    const _bstr_t settings = SampledSettings(bitmap);
};

TEST_F(KeyedBitmap, ShowsTheSubjectOverTheTargetLiveAndThroughItsMask)
{
    const Portrait::Error error = portrait.ErrorOf(Opacities(bitmap));
    EXPECT_LT(error.overall, 0.02);
    EXPECT_LT(error.soft, 0.10);
    for (const long options : {long{SRCCOPY}, long{SRCCOPY} | QelDrawStoredMask}) {
        const auto pixels = Drawn(options);
        EXPECT_EQ(pixels[corner], kNewBackground);
        EXPECT_EQ(pixels[face], portrait.photograph[face]);
    }
}

TEST_F(KeyedBitmap, AdjustmentsReachTheSubjectOnly)
{
    const auto before = Drawn();
    const auto opacities = Opacities(bitmap);
    ASSERT_OK(bitmap->BrightnessContrast(1, 0));
    const auto after = Drawn();
    for (std::size_t i = 0; i < after.size(); ++i) {
        // White is laid over the earlier drawing in proportion to opacity, in integer arithmetic.
        // Opacity 51 over channel 100 gives 204 * 100 / 255 + 51 = 131; opacity 0 leaves the
        // channel as it was.
        const auto blend = [alpha = opacities[i]](int channel) {
            return (255 - alpha) * channel / 255 + alpha;
        };
        ASSERT_EQ(after[i],
                  RGB(blend(GetRValue(before[i])), blend(GetGValue(before[i])), blend(GetBValue(before[i]))));
    }
}

TEST_F(KeyedBitmap, SampleRegionsOverruleTheEngine)
{
    const auto keyed = Drawn();
    // Read as thousandths of the width and height, the second region holds the face: 84 of 300 is
    // 280 and 85 of 200 is 425. The leading 0 makes its region opaque, the leading 1 transparent.
    ASSERT_OK(As<IQelBitmapPrimatteSamples>(bitmap)->SetPrimatteSamples(_bstr_t(L"0 0 0 100 100"),
                                                                        _bstr_t(L"1 230 350 330 500"), 0));
    const int undecided = Index(240, 130);
    const auto opacities = Opacities(bitmap);
    EXPECT_EQ(opacities[corner], 255);
    EXPECT_EQ(opacities[face], 0);
    EXPECT_NEAR(opacities[undecided], portrait.alpha[undecided], 30);

    auto pixels = Drawn();
    EXPECT_EQ(pixels[corner], portrait.photograph[corner]);
    EXPECT_EQ(pixels[face], kNewBackground);
    EXPECT_EQ(pixels[undecided], keyed[undecided]);

    ASSERT_OK(bitmap->BrightnessContrast(1, 0));
    pixels = Drawn();
    EXPECT_EQ(pixels[corner], kWhite);
    EXPECT_EQ(pixels[face], kNewBackground);
}

TEST_F(KeyedBitmap, RepaintedPartsShowNoSeams)
{
    const Canvas canvas(whole.right, whole.bottom, kNewBackground);
    for (const RECT& part : {RECT{0, 0, 300, 35}, RECT{0, 35, 107, 200}, RECT{107, 35, 300, 200}}) {
        // IntersectClipRect can only shrink the clip region, so without this reset the second part
        // would have nothing left to draw in.
        SelectClipRgn(canvas, nullptr);
        IntersectClipRect(canvas, part.left, part.top, part.right, part.bottom);
        DrawOn(canvas);
    }
    EXPECT_TRUE(canvas.Pixels() == Drawn());
}

// The portrait is repeated downwards, so whatever band a copy falls into, it must come out as the others do.
TEST_F(KeyedBitmap, LargeImagesAreKeyedAlikeInEveryBand)
{
    constexpr int kCopies = 141;
    Portrait tall = portrait;
    tall.height *= kCopies;
    for (int copy = 1; copy < kCopies; ++copy)
        tall.photograph.insert(tall.photograph.end(), portrait.photograph.begin(), portrait.photograph.end());
    // The first and last copies touch the picture's edges and are left out. Comparing the other
    // 139 with themselves, shifted by one copy, shows them all alike.
    const auto expectRepeats = [size = portrait.alpha.size()](const auto& values) {
        const auto inner = std::span(values).subspan(size, (kCopies - 2) * size);
        EXPECT_TRUE(std::ranges::equal(inner.subspan(size), inner.first(inner.size() - size)));
    };

    const auto large = BitmapOf(tall);
    ASSERT_OK(As<IQelBitmapPrimatte>(large)->SetPrimatteMask(settings + L";reach=4"));
    expectRepeats(Opacities(large));
    const Canvas canvas(tall.width, tall.height, kNewBackground);
    const RECT all = canvas.Rect();
    ASSERT_OK(large->Draw(canvas, &all, &all, SRCCOPY));
    EXPECT_EQ(canvas.At(84, tall.height - portrait.height + 85), portrait.photograph[face]);
    expectRepeats(canvas.Pixels());
}

} // namespace
} // namespace test
