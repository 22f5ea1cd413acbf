#pragma once

// "Larkspire.BitmapInformation": what the header of an image file says, with the tags of its Exif block.

#include "Base.h"

/// The formats of image files.
enum QelFileFormat : long
{
    QelFormatGif = 2,
    QelFormatTiff = 3,
    QelFormatTga = 4,
    QelFormatBmp = 6,
    QelFormatJpeg = 10,     ///< its quality runs from 2, the best, to 255, the smallest
    QelFormatMetafile = 15, ///< only recognised
    QelFormatEps = 16,      ///< only recognised
    QelFormatPng = 75,
    QelFormatTiffPyramid = 80, ///< TIFF with reduced-resolution pages; only read
    QelFormatExif = 98,        ///< JPEG that begins with an Exif block
};

/// The answers of IQelBitmapInformation::GetCompression.
enum QelCompression : long
{
    QelCompressionUnknown = -1,
    QelCompressionNone = 0,
    QelCompressionLzw = 1,
    QelCompressionJpeg = 2,
    QelCompressionRunLength = 3,
    QelCompressionZip = 4,
    QelCompressionProprietary = 5,
};

QEL_INTERFACE(IQelBitmapInformation, "A572BAC3-E936-11D0-B5D8-A0332E90214F")
struct IQelBitmapInformation : IUnknown
{
    /// Describes an image file without decoding it. After E_FAIL the former description stays.
    STDMETHOD(ReadFile)(BSTR path) = 0;
    /// A QelFileFormat, as IQelBitmap::SaveFile takes it.
    STDMETHOD(GetFormat)(long* format) = 0;
    /// The depth of the stored pixels.
    STDMETHOD(GetBitsPerPixel)(long* bitsPerPixel) = 0;
    /// In pixels. With the switch "AdjustPerspective", of the picture turned upright.
    STDMETHOD(GetWidth)(long* width) = 0;
    /// In pixels, likewise.
    STDMETHOD(GetHeight)(long* height) = 0;
    /// In bytes; 0 for a JPEG file named by its path, of which only the first segments are read.
    STDMETHOD(GetFileSize)(long* bytes) = 0;
    /// The bytes that the decoded pixels take; 0 likewise.
    STDMETHOD(GetMemorySize)(long* bytes) = 0;
    /// In dots per inch; 0 when the file does not say.
    STDMETHOD(GetXResolution)(short* resolution) = 0;
    /// In dots per inch, likewise.
    STDMETHOD(GetYResolution)(short* resolution) = 0;
    /// A QelCompression.
    STDMETHOD(GetCompression)(long* compression) = 0;
    /// What else the file holds: a thumbnail, an orientation, an alpha channel.
    STDMETHOD(GetFlags)(long* flags) = 0;
    /// At how many sizes a multi-resolution file stores its picture; 0 for other files.
    STDMETHOD(GetResolutionCount)(long* count) = 0;
    /// One of those sizes, counted from 0; E_INVALIDARG for an index beyond them.
    STDMETHOD(GetResolution)(long index, SIZE* size) = 0;
};

/// Enumerates tag numbers in ascending order, as they were when it was made.
QEL_INTERFACE(IQelBitmapTagEnum, "E40EBD22-C84B-4846-8C24-DA96C7BD6DC8")
struct IQelBitmapTagEnum : IUnknown
{
    /// Delivers the next numbers; S_FALSE when there were fewer, and the other slots become 0.
    STDMETHOD(Next)(ULONG count, WORD* numbers, ULONG* fetched) = 0;
    /// Passes over numbers; S_FALSE when there were fewer.
    STDMETHOD(Skip)(ULONG count) = 0;
    /// Starts again.
    STDMETHOD(Reset)() = 0;
    /// Another enumerator, which starts at the first number.
    STDMETHOD(Clone)(IQelBitmapTagEnum** copy) = 0;
};

QEL_INTERFACE(IQelBitmapInformationTags, "4AD1E454-15EC-492A-B4C5-CB32C88F6BDE")
struct IQelBitmapInformationTags : IUnknown
{
    /// A copy of an Exif tag's value; S_FALSE and VT_EMPTY when the file has no such tag.
    STDMETHOD(GetTag)(short number, VARIANT* value) = 0;
    /// The numbers of all tags.
    STDMETHOD(_NewEnum)(IQelBitmapTagEnum** numbers) = 0;
};
