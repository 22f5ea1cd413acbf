// The bitmap's own pixel kernels, through the COM interface.

#include "bench/framework/Bench.h"
#include "framework/Automation.h"
#include "support/Canvas.h"
#include "support/Host.h"

namespace bench {
namespace {

using Bitmap = test::ComPtr<IQelBitmap>;

// The mask case and the masked draw share this key, so both work on the same division of the
// photograph.
constexpr CQelChromaKeyParameters kGreenScreen{1 / 3.0f, 0.125f, 0.0625f, 0.5f, 0.125f};

/// Decoded at once, and without a draft, so that the final image is what is edited and drawn.
void LoadPhoto(const Bitmap& bitmap)
{
    test::Must(bitmap->SetDraftEnabled(VARIANT_FALSE));
    test::Must(bitmap->LoadFile(qel::MakeBstr(DataFile("photo.bmp")).Get(), 24));
}

void Edit(Goal goal, const std::function<HRESULT(const Bitmap&)>& edit)
{
    // One bitmap serves all runs. The photograph is loaded into it again before each run, outside
    // the timed part, so that an edit starts from the unedited pixels and not from the result of
    // the run before.
    const Bitmap bitmap = test::Create<IQelBitmap>(CLSID_QelBitmap);
    AgainstPillow(Time([&] { test::Must(edit(bitmap)); }, [&] { LoadPhoto(bitmap); }), goal);
}

const Case lookUp("bitmap: ApplyLUT", [] {
    SAFEARRAYBOUND bounds[] = {{256, 0}, {3, 0}};
    qel::Variant tables;
    tables.vt = VT_ARRAY | VT_UI1;
    tables.parray = SafeArrayCreate(VT_UI1, 2, bounds);
    // The first dimension of a SAFEARRAY varies fastest, so the 256 entries of a table lie
    // together and i / 256 is the table's number. The cast keeps the low byte: entry 37 of the
    // first table is 259 - 256 = 3, and the same entry of the second is 4.
    for (int i = 0; i < 3 * 256; ++i)
        static_cast<BYTE*>(tables.parray->pvData)[i] = static_cast<BYTE>(i * 7 + i / 256);
    Edit(AtMost(0.4),
         [&](const Bitmap& bitmap) { return test::As<IQelBitmapLUT>(bitmap)->ApplyLUT(&tables); });
});

const Case brightnessContrast("bitmap: BrightnessContrast", [] {
    Edit(AtMost(0.4), [](const Bitmap& bitmap) { return bitmap->BrightnessContrast(0.1f, 0.2f); });
});

const Case unsharpMask("bitmap: UnsharpMask 5 x 5", [] {
    Edit(AtMost(0.15), [](const Bitmap& bitmap) { return bitmap->UnsharpMask(5, 80); });
});

const Case chromaKey("bitmap: chroma-key mask", [] {
    Edit(AtMost(0.5), [](const Bitmap& bitmap) { return bitmap->SetChromaKeyMask(&kGreenScreen); });
});

const Case balance("bitmap: Balance", [] {
    const CQelBalanceParameters warmer{1.2f, 1, 0.9f, 1.1f, 0.1f};
    Edit(AtMost(0.5), [&](const Bitmap& bitmap) { return bitmap->Balance(&warmer); });
});

const Case maskedDraw("bitmap: masked draw at 1:1", [] {
    const Bitmap bitmap = test::Create<IQelBitmap>(CLSID_QelBitmap);
    LoadPhoto(bitmap);
    // The key is set once and before the timing, which covers the drawing alone.
    test::Must(bitmap->SetChromaKeyMask(&kGreenScreen));
    const test::Canvas canvas(6000, 4000);
    // The same rectangle is target and source, so nothing is scaled.
    const RECT whole = canvas.Rect();
    AgainstPillow(Time([&] { test::Must(bitmap->Draw(canvas, &whole, &whole, SRCCOPY)); }), AtMost(1.0));
});

} // namespace
} // namespace bench
