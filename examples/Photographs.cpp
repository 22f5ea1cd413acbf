#include "Photographs.h"

namespace {

/// A square bitmap that starts in one colour, and on which `paint` then draws with GDI.
template <class Paint>
Bitmap Painted(long side, COLORREF color, Paint paint)
{
    const Bitmap bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    Check(bitmap->Create(side, side, 24, nullptr));
    HDC dc = nullptr;
    Check(bitmap->GetDC(&dc));
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, color);
    PatBlt(dc, 0, 0, side, side, PATCOPY);
    paint(dc);
    Check(bitmap->ReleaseDC(dc));
    return bitmap;
}

} // namespace

Bitmap LoadPhotograph(const wchar_t* path)
{
    const Bitmap bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    Check(bitmap->LoadFile(String(path), 24));
    return bitmap;
}

Image Show(const Bitmap& bitmap)
{
    const Image image = Create<IQelImage>(CLSID_QelBitmapImage);
    Check(As<IQelBitmapImage>(image)->PutBitmap(bitmap.Get()));
    return image;
}

Image Card(COLORREF color)
{
    const Image image = Show(Painted(8, color, [](HDC) {}));
    Check(image->PutLayoutMode(QelModeFill));
    return image;
}

void RemoveScreen(const Bitmap& photograph)
{
    // The keyer finds the screen, and the settings that it works out become the bitmap's mask.
    constexpr long kTolerance = 100;
    const auto keyer = Create<IQelPrimatte>(CLSID_QelPrimatte);
    Check(keyer->SampleBitmap(photograph.Get(), QelScreenAny, kTolerance));

    BSTR settings = nullptr;
    Check(keyer->GetSettings(&settings));
    if (!settings)
        return; // There is no screen in this photograph.
    const String copy(settings);
    SysFreeString(settings);
    Check(As<IQelBitmapPrimatte>(photograph)->SetPrimatteMask(copy));
}

void MaskToOval(const Image& image)
{
    // Black shows the image and white what lies beneath. Reducing the mask smooths its edge.
    constexpr long kSide = 1280;
    const Bitmap mask = Painted(kSide, RGB(255, 255, 255), [](HDC dc) {
        SetDCBrushColor(dc, RGB(0, 0, 0));
        Ellipse(dc, 0, 0, kSide, kSide);
    });
    Check(mask->Resample(kSide / 2, kSide / 2, 0));
    Check(As<IQelImageMask>(image)->PutMask(mask.Get()));
}
