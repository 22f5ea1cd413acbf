/*
 * Builds one page that brings many kinds of image together, in a grid of three by three cells, and
 * draws it as for print. The JPEG bytes go in first, the page is composed from them, and its
 * pixels come out of a canvas of kPageSide dots a side. Layout is in inches, and kDotsPerInch ties
 * it to those dots.
 */
#include "Page.h"

#include "support/Streams.h"

namespace test {

namespace {

constexpr int kCell = kPageSide / 3;
/// The page is measured in inches, as barcodes need.
constexpr double kDotsPerInch = 100;

// Cells count from 0 to 8, row by row, and the frame is given by its centre: Cell(5) lies in
// column 2 of row 1, so its centre is 2.5 cells across and 1.5 down. A side of 0.7 cells leaves a
// margin for rotation and for effects that reach outside.
CQelFrame Cell(int number, double rotation = 0)
{
    const double side = 0.7 * kCell / kDotsPerInch;
    const auto centre = [](int index) { return (index + 0.5) * kCell / kDotsPerInch; };
    return {QelUnit::Inches, centre(number % 3), centre(number / 3), side, side, rotation};
}

// Changes the image it is given and returns that same one, so that calls can be nested. The image
// must answer IQelEffectList, which the barcode classes do not.
Image With(const Image& image, REFCLSID effectClass, const wchar_t* parameters)
{
    const auto effect = Create<IQelEffect>(effectClass);
    Must(effect->SetParameters(_bstr_t(parameters)));
    Must(As<IQelEffectList>(image)->Append(effect.Get()));
    return image;
}

// Makes a new object at each call, so that a mask or an effect put on one photograph does not show
// on another.
Image Photograph(const Bytes& jpeg)
{
    const auto bitmap = Create<IQelBitmap>(CLSID_QelBitmap);
    Must(bitmap->LoadFileFromStream(MemoryStream(jpeg).Get(), 0));
    Must(bitmap->BrightnessContrast(0.1f, 0.2f));
    Must(bitmap->FlipHorizontal());
    return ImageOf(bitmap);
}

// Like With, it alters its argument, which must answer IQelImageMask.
Image Masked(const Image& image)
{
    Canvas mask(8, 8, RGB(100, 100, 100));
    mask.Fill({2, 2, 6, 6}, kBlack);
    Must(As<IQelImageMask>(image)->PutMask(BitmapOf(mask).Get()));
    return image;
}

} // namespace

Bytes SmallJpeg()
{
    Canvas picture(32, 32, RGB(200, 120, 40));
    // Off centre on purpose of the flip in Photograph: columns 4 to 20 of 32 move to 12 to 28, so
    // a lost flip shows.
    picture.Fill({4, 4, 20, 16}, RGB(30, 90, 200));
    const auto file = MemoryStream();
    Must(BitmapOf(picture)->SaveFileToStream(file.Get(), QelFormatJpeg, 24, 2));
    return StreamBytes(file.Get());
}

Image FullPage(const Bytes& jpeg)
{
    const Image page = Create<IQelImage>(CLSID_QelCompositeImage);
    const CQelSize size{QelUnit::Inches, kPageSide / kDotsPerInch, kPageSide / kDotsPerInch};
    Must(page->PutSize(&size));

    // This one object goes into a container, into the placeholder and straight into cell 8, so it
    // must stay without mask or effect of its own; cell 0 takes a fresh photograph instead.
    const Image photograph = Photograph(jpeg);
    const Image labeled = Create<IQelImage>(CLSID_QelImageContainerLabeled);
    Must(As<IQelImagePlaceholder>(labeled)->PutPlaceholder(photograph.Get()));
    Must(As<IQelCompositeImage>(page)->AddLookup(_variant_t(), nullptr, SolidImage(kGreen).Get()));

    Place(page, With(Masked(Photograph(jpeg)), CLSID_QelDropShadowEffect, L"distance=0.2,size=0.2"),
          Cell(0, 0.03));
    Place(page, With(Masked(ContainerOf(photograph)), CLSID_QelInnerGlowEffect, L"size=0.2,color=255"),
          Cell(1));
    Place(page, With(labeled, CLSID_QelBevelEmbossEffect, L""), Cell(2, 0.25));
    Place(page, With(Text(CLSID_QelTextImage), CLSID_QelOuterGlowEffect, L"color=65535"), Cell(3));
    Place(page, Text(CLSID_QelTextPathImage), Cell(4));
    Place(page, With(Ornament(), CLSID_QelOutlineEffect, L"size=0.15,color=255"), Cell(5, 0.1));
    Place(page, Barcode<IQelBarcodeImage>(CLSID_QelBarcodeImage), Cell(6));
    Place(page, Barcode<IQelBarcode2DImage>(CLSID_QelBarcode2DImage), Cell(7));
    Place(page, photograph, Cell(8));
    // The filters share cells 2, 1 and 8 with images placed above, and must come after them.
    Place(page, Create<IQelImage>(CLSID_QelSepiaFilter), Cell(2));
    Place(page, Create<IQelImage>(CLSID_QelE6XPFilter), Cell(1));
    Place(page, Create<IQelImage>(CLSID_QelBlackAndWhiteFilter), Cell(8));
    return page;
}

// Hands back the result of drawing instead of insisting on success, which is left to the caller.
// The mapping repeats the size set in FullPage, so the page fills its parent frame exactly.
HRESULT PrintPage(const Image& page, HDC dc)
{
    const CQelDeviceMapping mapping =
        QelPageMapping(kPageSide / kDotsPerInch, kPageSide / kDotsPerInch, kDotsPerInch);
    const CQelClip clip;
    return page->Draw(dc, &mapping, &mapping.parentFrame, &clip, QelDrawPrint);
}

std::vector<COLORREF> PixelsOf(const Image& page)
{
    const Canvas canvas(kPageSide, kPageSide);
    Must(PrintPage(page, canvas));
    return canvas.Pixels();
}

} // namespace test
