#include "Symbols.h"

#include <initializer_list>

namespace {

/// Half of the ornament, which runs from the centre to the right, or with a `side` of -1 to the left.
void DrawSprig(HDC dc, int side)
{
    const POINT stem[] = {{side * 170, -7}, {side * 2800, -3}, {side * 2800, 3}, {side * 170, 7}};
    Polygon(dc, stem, 4);

    for (int leaf = 0; leaf < 6; ++leaf) {
        for (const int up : {-1, 1}) {
            const int size = 20 - 2 * leaf;
            const auto at = [&](int x, int y) {
                return POINT{side * (220 + 230 * leaf + x * size), up * y * size};
            };
            const POINT curves[] = {at(0, 0), at(2, 6), at(9, 10), at(17, 10), at(14, 4), at(8, 1), at(0, 0)};
            BeginPath(dc);
            PolyBezier(dc, curves, 7);
            EndPath(dc);
            FillPath(dc);
        }
    }
}

HENHMETAFILE RecordOrnament(COLORREF color)
{
    const HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    const HBRUSH brush = CreateSolidBrush(color);
    SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(NULL_PEN));

    // The frame of the drawing is the bounds of what it draws, and the diamond gives that its height.
    const POINT diamond[] = {{0, -200}, {110, 0}, {0, 200}, {-110, 0}};
    Polygon(dc, diamond, 4);
    DrawSprig(dc, -1);
    DrawSprig(dc, 1);

    const HENHMETAFILE drawing = CloseEnhMetaFile(dc);
    DeleteObject(brush);
    return drawing;
}

} // namespace

Image Code128(const wchar_t* text, COLORREF color)
{
    constexpr short kCharactersPerInch = 9;
    const auto barcode = Create<IQelBarcodeImage>(CLSID_QelBarcodeImage);
    Check(barcode->PutSymbology(QelBarcodeCode128));
    Check(barcode->PutDensity(kCharactersPerInch));
    Check(barcode->PutColor(color));
    Check(barcode->PutText(String(text)));
    return As<IQelImage>(barcode);
}

Image QrCode(const wchar_t* text, COLORREF color)
{
    const auto barcode = Create<IQelBarcode2DImage>(CLSID_QelBarcode2DImage);
    Check(barcode->PutColor(color));
    Check(barcode->PutText(String(text)));
    return As<IQelImage>(barcode);
}

Image Ornament(COLORREF color)
{
    // LoadFile would take the drawing from an EMF or WMF file instead.
    const auto vector = Create<IQelVector>(CLSID_QelVector);
    Check(vector->AttachHandles(nullptr, RecordOrnament(color)));

    const auto image = Create<IQelVectorImage>(CLSID_QelVectorImage);
    Check(image->PutVector(vector.Get()));
    return As<IQelImage>(image);
}
