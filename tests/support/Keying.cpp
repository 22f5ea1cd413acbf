/*
 * Turns a photograph into opacities by way of a bitmap: load it, sample the settings that suit its
 * screen, then read back its mask. The caller applies the settings to the bitmap between the last
 * two steps.
 */
#include "support/Keying.h"

#include "support/Canvas.h"

namespace test {

ComPtr<IQelBitmap> BitmapOf(const Portrait& portrait)
{
    const auto bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    Must(bitmap->SetDraftEnabled(VARIANT_FALSE));
    Must(bitmap->SetWindowsBitmap(portrait.ToDib()));
    return bitmap;
}

ComPtr<IQelBitmap> BitmapOf(const std::wstring& path)
{
    const auto bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    Must(bitmap->SetDraftEnabled(VARIANT_FALSE));
    Must(bitmap->LoadFile(_bstr_t(path.c_str()), 0));
    return bitmap;
}

_bstr_t SampledSettings(const ComPtr<IQelBitmap>& bitmap)
{
    const auto keyer = Create<IQelPrimatte>(CLSID_QelPrimatte);
    BSTR settings = nullptr;
    Must(keyer->SampleBitmap(bitmap.Get(), QelScreenAny, 0));
    Must(keyer->GetSettings(&settings));
    // False makes the _bstr_t take the string over instead of copying it, so it is freed exactly
    // once.
    return {settings, false};
}

std::vector<std::uint8_t> Opacities(const ComPtr<IQelBitmap>& bitmap)
{
    ComPtr<IQelBitmap> mask;
    RECT whole = {};
    Must(bitmap->GetMask(&mask));
    Must(mask->GetWidth(&whole.right));
    Must(mask->GetHeight(&whole.bottom));
    const Canvas canvas(whole.right, whole.bottom);
    Must(mask->Print(canvas, &whole, &whole, SRCCOPY));

    std::vector<std::uint8_t> opacities;
    // One channel is enough for a grey mask: a level of 200 gives an opacity of 55.
    for (const COLORREF level : canvas.Pixels())
        opacities.push_back(255 - GetRValue(level));
    return opacities;
}

} // namespace test
