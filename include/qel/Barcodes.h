#pragma once

// The two barcode images. They draw only in a frame that has a physical size, so not in one measured in
// pixels or fractions. With QelDrawMarks they show their text in a grey box instead of the symbol.
//
// No value is checked when it is put. A put that changes the value makes the image dirty, and none is
// announced. Texts are kept in the ANSI code page.

#include "Base.h"

/// Any other value draws nothing. Only Code 128 has a check character.
enum BarcodeSymbology : long
{
    QelBarcodeCode39 = 0,          ///< lower case reads as upper case; what it lacks is left out
    QelBarcodeCode39FullAscii = 1, ///< the printable ASCII characters
    QelBarcodeCode128 = 2,         ///< an odd number of digits and nothing else gains a leading 0
    QelBarcodeInterleaved2of5 = 3, ///< digits only, likewise; drawn in a bearer box
    QelBarcodeCodabar = 4,         ///< the text brings its own start and stop characters
};

/// Where a symbol lies along its frame. Other values count by their remainder by 3.
enum QelBarcodeAlignment : long
{
    QelBarcodeNear = 0,
    QelBarcodeCentred = 1,
    QelBarcodeFar = 2,
};

/// A flag of IQelImage::Draw for previews: Code 39 and Code 128 keep their true length even where their bars
/// become narrower than a pixel.
inline constexpr DWORD QelDrawThinBars = 0x4;

inline constexpr IID IID_IQelBarcodeImageOlder = QelGuid("D7B493B1-1ED1-4671-BC80-8AB0FDD73062");

/// Of "Larkspire.BarcodeImage". The frame gives the height of the bars and the density the symbol's length,
/// which may exceed the frame's. The quiet zone is the host's to leave.
QEL_INTERFACE(IQelBarcodeImage, "4F47C641-9AB4-42C5-9721-9054372EF2BE")
struct IQelBarcodeImage : IUnknown
{
    /// The data to encode; null is the empty text.
    STDMETHOD(PutText)(BSTR text) = 0;
    STDMETHOD(GetText)(BSTR* text) = 0;
    /// A BarcodeSymbology, at first Code 39.
    STDMETHOD(PutSymbology)(long symbology) = 0;
    STDMETHOD(GetSymbology)(long* symbology) = 0;
    /// Characters to the inch, at first 9; 0 draws nothing.
    STDMETHOD(PutDensity)(short density) = 0;
    STDMETHOD(GetDensity)(short* density) = 0;
    /// Of the bars, at first black.
    STDMETHOD(PutColor)(COLORREF color) = 0;
    STDMETHOD(GetColor)(COLORREF* color) = 0;
    /// A QelBarcodeAlignment, at first centred. The low 16 bits are kept.
    STDMETHOD(PutAlignment)(long alignment) = 0;
    STDMETHOD(GetAlignment)(long* alignment) = 0;
};

/// Any other value draws nothing.
enum QelBarcode2DType : long
{
    QelBarcodeQRCode = 0, ///< at error correction level H
};

/// Of "Larkspire.Barcode2DImage": a white square in the middle of the frame, the quiet zone included.
QEL_INTERFACE(IQelBarcode2DImage, "7D68ACB8-E3DB-4BDE-9EFB-4D38CC7D71E4")
struct IQelBarcode2DImage : IUnknown
{
    /// The data to encode. An empty text, or one too long for any symbol, draws nothing.
    STDMETHOD(PutText)(BSTR text) = 0;
    STDMETHOD(GetText)(BSTR* text) = 0;
    /// A QelBarcode2DType.
    STDMETHOD(PutType)(long type) = 0;
    STDMETHOD(GetType)(long* type) = 0;
    /// Of the dark modules, at first black.
    STDMETHOD(PutColor)(COLORREF color) = 0;
    STDMETHOD(GetColor)(COLORREF* color) = 0;
};
