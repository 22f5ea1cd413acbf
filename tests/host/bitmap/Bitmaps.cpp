#include "Bitmaps.h"

namespace test {

namespace {

RECT BoundsOf(const Bitmap& bitmap)
{
    RECT bounds = {};
    Must(bitmap->GetWidth(&bounds.right));
    Must(bitmap->GetHeight(&bounds.bottom));
    return bounds;
}

Colors Shown(const Bitmap& bitmap, decltype(&IQelBitmap::Draw) show, COLORREF background)
{
    const RECT bounds = BoundsOf(bitmap);
    const Canvas canvas(bounds.right, bounds.bottom, background);
    Must((bitmap.Get()->*show)(canvas, &bounds, &bounds, SRCCOPY));
    return canvas.Pixels();
}

} // namespace

COLORREF Pattern(int x, int y)
{
    return RGB(x * 5 & 255, y * 3 & 255, (x + y + 9) & 255);
}

COLORREF InvertedPattern(int x, int y)
{
    return Pattern(x, y) ^ kWhite;
}

Colors Picture(int width, int height, const Painter& painter)
{
    Colors colors;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            colors.push_back(painter(x, y));
    }
    return colors;
}

Bitmap NewBitmap()
{
    return Create<IQelBitmap>(CLSID_QelBitmap);
}

Bitmap Painted(int width, int height, const Painter& painter)
{
    const int stride = (width * 3 + 3) & ~3;
    const HGLOBAL dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + stride * height);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    *header = {sizeof(*header), width, height, 1, 24};
    for (int y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<RGBTRIPLE*>(reinterpret_cast<BYTE*>(header + 1) + (height - 1 - y) * stride);
        for (int x = 0; x < width; ++x) {
            const COLORREF color = painter(x, y);
            row[x] = {GetBValue(color), GetGValue(color), GetRValue(color)};
        }
    }
    GlobalUnlock(dib);
    const Bitmap bitmap = NewBitmap();
    Must(bitmap->SetWindowsBitmap(dib));
    return bitmap;
}

Bitmap CopyOf(const Bitmap& bitmap)
{
    const Bitmap copy = NewBitmap();
    Must(copy->Assign(bitmap.Get()));
    return copy;
}

std::string SizeOf(const Bitmap& bitmap)
{
    const RECT bounds = BoundsOf(bitmap);
    return std::to_string(bounds.right) + "x" + std::to_string(bounds.bottom);
}

bool Is(const Bitmap& bitmap, HRESULT (STDMETHODCALLTYPE IQelBitmap::*query)(VARIANT_BOOL*))
{
    VARIANT_BOOL answer = VARIANT_TRUE;
    Must((bitmap.Get()->*query)(&answer));
    EXPECT_TRUE(answer == 0 || answer == 1);
    return answer != 0;
}

long MaskTypeOf(const Bitmap& bitmap)
{
    long type = -1;
    Must(bitmap->GetMaskType(&type));
    return type;
}

Colors PixelsOf(const Bitmap& bitmap)
{
    const RECT bounds = BoundsOf(bitmap);
    _variant_t array;
    Must(bitmap->GetPixels(&bounds, &array));
    const auto* first = static_cast<const COLORREF*>(array.parray->pvData);
    return {first, first + array.parray->rgsabound[0].cElements * array.parray->rgsabound[1].cElements};
}

Colors MaskOf(const Bitmap& bitmap)
{
    Bitmap mask;
    return bitmap->GetMask(&mask) == S_OK ? PixelsOf(mask) : Colors();
}

Colors Drawn(const Bitmap& bitmap, COLORREF background)
{
    return Shown(bitmap, &IQelBitmap::Draw, background);
}

Colors Printed(const Bitmap& bitmap, COLORREF background)
{
    return Shown(bitmap, &IQelBitmap::Print, background);
}

Bytes FileOf(const Bitmap& bitmap, long format, long bitsPerPixel)
{
    const auto stream = MemoryStream();
    Must(bitmap->SaveFileToStream(stream.Get(), format, bitsPerPixel, 0));
    return StreamBytes(stream.Get());
}

Bytes Stored(const Bitmap& bitmap)
{
    const auto stream = MemoryStream();
    Must(bitmap->SaveToStream(stream.Get(), 0));
    return StreamBytes(stream.Get());
}

Bitmap Loaded(const Bytes& stored)
{
    const Bitmap bitmap = NewBitmap();
    Must(bitmap->LoadFromStream(MemoryStream(stored).Get(), 0));
    return bitmap;
}

int KitError(HRESULT result)
{
    const std::wstring description = TakeErrorInfo().description;
    const std::size_t number = description.find(L"[error ");
    return result == E_FAIL && number != std::wstring::npos ? std::stoi(description.substr(number + 7)) : 0;
}

} // namespace test
