/*
 * Draws linear and QR barcodes into a fixed frame on a small page and checks where ink falls, then
 * checks their saved records and change tracking. Helpers build an image through its barcode
 * interface and hand it back as a general image, which the tests query again to alter it. Most
 * expected rectangles follow from the frame's edges, 50 to 350 across and 150 to 250 down.
 */
#include "support/LeafRecord.h"

namespace test {
namespace {

using Barcodes = HostTest;

Image Linear(long symbology, const wchar_t* text)
{
    const auto barcode = Create<IQelBarcodeImage>(CLSID_QelBarcodeImage);
    // An unknown symbology such as 5 must be accepted here, since a test below expects it to fail
    // silently when drawn.
    Must(barcode->PutSymbology(symbology));
    Must(barcode->PutText(_bstr_t(text)));
    return As<IQelImage>(barcode);
}

Image QRCode(const std::wstring& text)
{
    const auto barcode = Create<IQelBarcode2DImage>(CLSID_QelBarcode2DImage);
    Must(barcode->PutText(_bstr_t(text.c_str())));
    return As<IQelImage>(barcode);
}

/// A square page of 400 pixels with a frame of 300 by 100 pixels in its middle.
struct Sheet : Canvas
{
    explicit Sheet(const Image& image, double rotation = 0, DWORD flags = 0, double dpi = 300,
                   COLORREF background = kWhite)
        : Canvas(400, 400, background)
    {
        // Dividing each length by the resolution keeps the page and frame the same size in pixels
        // at any dpi. What changes is the width of the bars, which have a physical size.
        const CQelDeviceMapping mapping = QelPageMapping(400 / dpi, 400 / dpi, dpi);
        const CQelFrame frame{QelUnit::Inches, 200 / dpi, 200 / dpi, 300 / dpi, 100 / dpi, rotation};
        const CQelClip clip;
        Must(image->Draw(*this, &mapping, &frame, &clip, flags));
    }
};

TEST_F(Barcodes, ASymbolStartsWhereItsAlignmentAndTurnSay)
{
    // 109 narrow elements of 2.083 pixels place it; the 111 that it has make 231 pixels.
    const struct
    {
        long alignment;
        double rotation;
        RECT ink;
    } cases[] = {
        {QelBarcodeNear, 0, {50, 150, 281, 250}},
        {QelBarcodeCentred, 0, {87, 150, 318, 250}},
        {QelBarcodeFar, 0, {123, 150, 354, 250}},
        {-1, 0, {50, 150, 281, 250}},
        {4, 0.25, {150, 81, 250, 313}},
        {QelBarcodeFar, 0.5, {45, 150, 277, 250}},
        {QelBarcodeNear, 0.75, {150, 50, 250, 281}},
    };
    const Image image = Linear(QelBarcodeCode39, L"ABCDE");
    for (const auto& [alignment, rotation, ink] : cases) {
        Must(As<IQelBarcodeImage>(image)->PutAlignment(alignment));
        EXPECT_EQ(Sheet(image, rotation).InkBounds(), ink) << alignment << ' ' << rotation;
    }
}

TEST_F(Barcodes, AnyOtherRotationTurnsTheBars)
{
    const Image image = Linear(QelBarcodeCode39, L"ABCDE");
    Must(As<IQelBarcodeImage>(image)->PutAlignment(QelBarcodeNear));
    const RECT backwards = Sheet(image, -0.25).InkBounds();
    EXPECT_EQ(backwards, Sheet(image, 0.75).InkBounds());

    // Its corners are (-150, ±50) and (81, ±50) from the centre before they turn by 45 degrees.
    const Sheet slanted(image, 0.125);
    const RECT ink = slanted.InkBounds();
    EXPECT_NEAR(ink.left, 59, 2);
    EXPECT_NEAR(ink.top, 107, 2);
    // White in this corner of the bounds shows that the bars themselves are slanted.
    EXPECT_EQ(slanted.At(ink.left + 2, ink.bottom - 2), kWhite);
}

TEST_F(Barcodes, WhatCannotBeEncodedOrMeasuredDrawsNothing)
{
    const Image dense = Linear(QelBarcodeCode39, L"A");
    Must(As<IQelBarcodeImage>(dense)->PutDensity(0));
    const Image unknownType = QRCode(L"A");
    Must(As<IQelBarcode2DImage>(unknownType)->PutType(1));
    // On a blue page even a white background would count as ink, so empty bounds prove that
    // nothing was painted. Sheet also requires the drawing call to succeed.
    for (const Image& image : {Linear(QelBarcodeInterleaved2of5, L"12a"), Linear(QelBarcodeCodabar, L"A12#B"),
                               Linear(5, L"1"), dense, unknownType, QRCode(std::wstring(3000, L'x'))})
        EXPECT_EQ(Sheet(image, 0, 0, 300, kBlue).InkBounds(kBlue), RECT{});

    const Canvas canvas(100, 100);
    const Image image = Linear(QelBarcodeCode39, L"A");
    EXPECT_OK(Draw(image, canvas));
    EXPECT_OK(Draw(image, canvas, canvas.Rect(), {QelUnit::Device, 50, 50, 0, 50, 0}));
    EXPECT_EQ(canvas.InkBounds(), RECT{});
}

TEST_F(Barcodes, InterleavedSymbolsStandInABearerBox)
{
    // Four digits: 83 pixels long, with bearers of 16 and a quiet zone of three times that.
    const Image image = Linear(QelBarcodeInterleaved2of5, L"123");
    Must(As<IQelBarcodeImage>(image)->PutDensity(18));
    const Sheet sheet(image);
    // The 64 on either side is a bearer of 16 plus a quiet zone of 48. The left bearer covers
    // columns 95 to 110, and the top one rows 150 to 165.
    EXPECT_EQ(sheet.InkBounds(), (RECT{159 - 64, 150, 242 + 64, 250}));
    EXPECT_EQ(sheet.At(140, 165), kBlack);
    EXPECT_EQ(sheet.At(140, 166), kWhite);
    EXPECT_EQ(sheet.At(110, 200), kBlack);
}

TEST_F(Barcodes, ThinBarsKeepTheLengthOverATint)
{
    const Image image = Linear(QelBarcodeCode39, L"ABCDE");
    Must(As<IQelBarcodeImage>(image)->PutColor(kRed));
    // At 96 dpi an element would be 2.083 * 96 / 300 = 0.67 pixels wide; it is widened to one, so
    // 111 elements take 111 pixels.
    const RECT widened = Sheet(image, 0, 0, 96).InkBounds();
    EXPECT_EQ(widened.right - widened.left, 111);

    const Sheet preview(image, 0, QelDrawThinBars, 96);
    // Unwidened, 109 elements of 0.67 pixels make 73.
    EXPECT_EQ(preview.InkBounds().left, 200 - 73 / 2);
    for (int x = 164; x < 164 + 73; ++x)
        EXPECT_TRUE(preview.At(x, 200) == kRed || preview.At(x, 200) == RGB(255, 128, 128)) << x;
}

TEST_F(Barcodes, AQRCodeIsAWhiteSquareWithAQuietZone)
{
    // The quarter turn must not turn the symbol, and blue paper makes its white square count as
    // ink.
    const Sheet sheet(QRCode(L"A"), 0.25, 0, 300, kBlue);
    EXPECT_EQ(sheet.InkBounds(kBlue), (RECT{150, 150, 250, 250}));
    EXPECT_EQ(sheet.At(164, 165), kWhite);
    // The three finder patterns of an upright symbol.
    for (const POINT corner : {POINT{165, 165}, {234, 165}, {165, 234}})
        EXPECT_EQ(sheet.At(corner.x, corner.y), kBlack);
}

TEST_F(Barcodes, AnEditorSeesTheTextWhereItFits)
{
    // The page has the same grey as the marked box, so just the label counts as ink.
    constexpr COLORREF kGrey = RGB(194, 194, 194);
    const Sheet labeled(QRCode(L"Order number"), 0.25, QelDrawMarks, 300, kGrey);
    const RECT label = labeled.InkBounds(kGrey);
    EXPECT_GT(label.bottom - label.top, 2 * (label.right - label.left));
    EXPECT_NEAR(label.top + label.bottom, 400, 2);

    const Sheet crowded(Linear(-1, std::wstring(200, L'W').c_str()), 0, QelDrawMarks);
    EXPECT_EQ(crowded.InkBounds(), (RECT{50, 150, 350, 250}));
    EXPECT_EQ(crowded.At(200, 200), kGrey);
}

TEST_F(Barcodes, Records)
{
    const Image image = Linear(QelBarcodeCode128, L"Ab");
    const auto barcode = As<IQelBarcodeImage>(image);
    Must(barcode->PutColor(RGB(1, 2, 3)));
    const Bytes centred = SavedRecord(image);
    EXPECT_EQ(Tail(centred), Hex("0001 02 41 62 02000000 0900 01020300"));

    // The record keeps the low 16 bits: 65538 - 65536 = 2, written as 0200.
    Must(barcode->PutAlignment(65538));
    const Bytes aligned = SavedRecord(image);
    EXPECT_EQ(Tail(aligned), Hex("0002 02 41 62 02000000 0900 01020300 0200"));

    const Image loaded = Linear(0, L"");
    ASSERT_OK(LoadRecord(loaded, aligned));
    // The short record leaves the alignment as it is.
    ASSERT_OK(LoadRecord(loaded, centred));
    EXPECT_EQ(SavedRecord(loaded), aligned);
    EXPECT_EQ(LoadRecord(loaded, Record().Put(Head(centred), Hex("0003"))), E_UNEXPECTED);

    const Bytes matrix = SavedRecord(QRCode(L"Ab"));
    EXPECT_EQ(Tail(matrix), Hex("0001 02 41 62 00000000 00000000"));
    const Image loadedMatrix = QRCode(L"");
    ASSERT_OK(LoadRecord(loadedMatrix, matrix));
    EXPECT_EQ(SavedRecord(loadedMatrix), matrix);
    EXPECT_EQ(LoadRecord(loadedMatrix, Record().Put(Head(matrix), Hex("0002"))), E_UNEXPECTED);
}

TEST_F(Barcodes, AChangeMakesTheImageDirtyInSilenceAndLeavesItsCloneAlone)
{
    const Image image = Linear(QelBarcodeCodabar, L"A1B");
    const Bytes before = Tail(SavedRecord(image));
    Image clone;
    ASSERT_OK(image->Clone(&clone));
    Listener listener(image);

    const auto barcode = As<IQelBarcodeImage>(image);
    ASSERT_OK(barcode->PutDensity(9));
    // Putting this density leaves the image clean, so a setter call alone does not make it dirty.
    EXPECT_FALSE(IsDirty(image));
    ASSERT_OK(barcode->PutText(nullptr));
    EXPECT_TRUE(IsDirty(image));
    EXPECT_EQ(listener.heard, "");
    EXPECT_EQ(Tail(SavedRecord(clone)), before);
    EXPECT_EQ(barcode->GetDensity(nullptr), E_POINTER);
}

} // namespace
} // namespace test
