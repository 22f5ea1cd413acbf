#include "Render.h"

Bitmap Render(const Image& page, int dotsPerInch, Quality quality)
{
    // The mapping tells the images where their inches lie on the device.
    CQelSize size;
    Check(page->GetSize(&size));
    const CQelDeviceMapping mapping = QelPageMapping(size.width, size.height, dotsPerInch);

    const Bitmap sheet = Create<IQelBitmap>(CLSID_QelBitmap);
    Check(sheet->SetDraftEnabled(VARIANT_FALSE));
    Check(sheet->Create(mapping.target.right, mapping.target.bottom, 24, nullptr));
    Check(As<IQelBitmapResolution>(sheet)->SetResolution(dotsPerInch, dotsPerInch));

    // The device context of a window or a printer would do just as well.
    HDC dc = nullptr;
    Check(sheet->GetDC(&dc));
    const CQelClip unclipped;
    const DWORD flags = quality == Quality::Final ? DWORD{QelDrawPrint} : 0;
    const HRESULT drawn = page->Draw(dc, &mapping, &mapping.parentFrame, &unclipped, flags);
    Check(sheet->ReleaseDC(dc));
    Check(drawn);
    return sheet;
}

void SavePng(const Bitmap& bitmap, const wchar_t* path)
{
    Check(bitmap->SaveFile(String(path), QelFormatPng, 24, 0));
}
