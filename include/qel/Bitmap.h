#pragma once

// "Larkspire.Bitmap": a full-resolution final image, a small draft of it, and a mask for each. A recorded
// edit reaches the draft at once and the final image as a task, which waits while tasks are suspended.
//
// A null pointer answers E_POINTER, and a failed image operation E_FAIL with error information. Boolean
// results are 0 or 1. A mask value is 255 minus the opacity. The object also answers IPersistStream and
// IConnectionPointContainer.

#include "BitmapInformation.h"
#include "BitmapProcess.h"
#include "BitmapRecords.h"

/// The answers of IQelBitmap::GetMaskType.
enum QelMaskType : long
{
    QelMaskNone = 0,
    QelMaskChromaKey = 1,
    QelMaskColor = 2,
    QelMaskBitmap = 3,
    QelMaskPrimatte = 4,
};

/// Added to the raster operation of Draw and Print: a Primatte mask is built once and kept, instead of being
/// keyed live against the target.
inline constexpr long QelDrawStoredMask = static_cast<long>(0x80000000u);

/// The count for SetInformationNotify and SetProgressNotify that asks for a notice of every band of rows.
inline constexpr long QelNotifyEveryBand = -1;

/// The answer of a save that would cost a storage its final image: the bitmap has only its draft, and has
/// been edited since it was loaded from there or comes from elsewhere. Nothing has been written.
inline constexpr HRESULT QelErrorFinalImageMissing = STG_E_CANTSAVE;

/// The result number of an image operation, which the description of its E_FAIL gives as "[error N]".
enum class QelKitResult : std::int32_t
{
    Success = 1,
    Failure = 0,         ///< for no cause that it can name, such as a palette that cannot be made
    NoMemory = -1,       ///< of the 2 GB that a 32-bit process has
    NoBitmap = -2,       ///< there is no image to work on
    WriteFailed = -5,    ///< a file or stream could not be written, or the format cannot hold the image
    ReadFailed = -7,     ///< a file ended early or could not be opened for reading
    BadFormat = -9,      ///< not an image file that the library reads, or a format without pixels
    FileNotFound = -10,  ///< no such file or resource
    SizeMismatch = -11,  ///< two images that must be of one size are not
    Malformed = -12,     ///< a damaged file
    BadParameter = -13,  ///< a value out of range, such as a key hue on neither screen
    ModuleMissing = -16, ///< a companion DLL that the operation needs is not beside the library
    Cancelled = -100,    ///< a notify sink or callback answered to stop
};

QEL_INTERFACE(IQelBitmap, "A572BAD3-E936-11D0-B5D8-A0332E90214F")
struct IQelBitmap : IUnknown
{
    /// Whether the bitmap holds each image that its settings call for.
    STDMETHOD(IsValid)(VARIANT_BOOL* valid) = 0;
    /// Of the final image, without decoding it.
    STDMETHOD(GetWidth)(long* width) = 0;
    /// Likewise.
    STDMETHOD(GetHeight)(long* height) = 0;
    /// The implementation behind the interface, for the module's own use.
    STDMETHOD(GetNativeBitmap)(void** bitmap) = 0;
    /// False gives the final image up for good, also one that is stored; the bitmap lives on its draft.
    STDMETHOD(SetKeepFinal)(VARIANT_BOOL keep) = 0;
    /// False once the final image has been given up, and after a load without it.
    STDMETHOD(GetKeepFinal)(VARIANT_BOOL* keep) = 0;
    /// The bytes that the draft may take (524288 at first) and the depth of a reduced draft (24).
    STDMETHOD(SetDraftParameters)(long memoryBudget, long bitsPerPixel) = 0;
    /// Makes or drops the draft. Without one, a loaded file is not decoded until its pixels are needed.
    STDMETHOD(SetDraftEnabled)(VARIANT_BOOL enabled) = 0;
    /// True at first.
    STDMETHOD(GetDraftEnabled)(VARIANT_BOOL* enabled) = 0;
    /// Whether there is a final image and tasks are not suspended.
    STDMETHOD(HasFinal)(VARIANT_BOOL* has) = 0;
    /// Whether there is a draft.
    STDMETHOD(HasDraft)(VARIANT_BOOL* has) = 0;

    /// A blank image. A palette has 2, 16 or 256 entries; 8 bits without one are grey levels.
    STDMETHOD(Create)(long width, long height, long bitsPerPixel, const RGBQUAD* palette) = 0;
    /// Takes an HBITMAP or a packed DIB. It consumes a packed DIB always, and a 24-bit DIB section on
    /// success.
    STDMETHOD(SetWindowsBitmap)(HANDLE bitmap) = 0;
    /// Hands the final image over as a packed DIB, null when that fails, and becomes empty.
    STDMETHOD(ChangeToDIB)(HGLOBAL* dib) = 0;
    /// A copy of the final image as a packed DIB, which the caller frees; null when there is none.
    STDMETHOD(GetDIB)(HGLOBAL* dib) = 0;
    /// Takes the pixels of a Windows bitmap. Without a palette, a 24-bit DIB section is consumed on success.
    STDMETHOD(SetDDB)(HDC dc, HBITMAP bitmap, HPALETTE palette) = 0;
    /// As ChangeToDIB, for a bitmap that suits the device context.
    STDMETHOD(ChangeToDDB)(HDC dc, HBITMAP* bitmap) = 0;
    /// As GetDIB, for a bitmap that suits the device context.
    STDMETHOD(GetDDB)(HDC dc, HBITMAP* bitmap) = 0;
    /// Becomes equal to another bitmap and takes its colour space. No pixel is copied until one changes.
    STDMETHOD(Assign)(IQelBitmap* other) = 0;
    /// Stops sharing, with copies of the images.
    STDMETHOD(MakeUnique)() = 0;

    /// Loads an image file; a depth of 0 is the file's own. An alpha channel becomes a bitmap mask.
    STDMETHOD(LoadFile)(BSTR path, long bitsPerPixel) = 0;
    /// Loads one of the sizes that a multi-resolution file stores.
    STDMETHOD(LoadFileResolution)(BSTR path, const SIZE* resolution, long bitsPerPixel) = 0;
    /// Loads a file's thumbnail.
    STDMETHOD(LoadFileStamp)(BSTR path) = 0;
    /// Loads an image file that a module holds as a resource.
    STDMETHOD(LoadResource)(HMODULE module, BSTR type, BSTR name, long bitsPerPixel) = 0;
    /// Saves the final image, with an enabled mask as alpha. A failure leaves an existing file as it was.
    STDMETHOD(SaveFile)(BSTR path, long format, long bitsPerPixel, long quality) = 0;

    /// Draws the draft if there is one. `source` is in pixels of the final image; `options` is a raster
    /// operation, with QelDrawStoredMask if wanted. E_INVALIDARG when there is no image.
    STDMETHOD(Draw)(HDC target, const RECT* destination, const RECT* source, long options) = 0;
    /// As Draw, but always the final image.
    STDMETHOD(Print)(HDC target, const RECT* destination, const RECT* source, long options) = 0;

    /// Scales by repeating and dropping pixels; a depth of 0 keeps the present one.
    STDMETHOD(Resize)(long width, long height, long bitsPerPixel) = 0;
    /// Resize to the size that takes about so many bytes.
    STDMETHOD(ResizeToMemorySize)(long bytes, long bitsPerPixel) = 0;
    /// Scales smoothly. The depth stays, whatever is asked.
    STDMETHOD(Resample)(long width, long height, long bitsPerPixel) = 0;
    /// Resample to the size that takes about so many bytes.
    STDMETHOD(ResampleToMemorySize)(long bytes, long bitsPerPixel) = 0;
    /// Becomes a rectangle that lies inside the source, which may be this bitmap. E_FAIL for a foreign one.
    STDMETHOD(CropFrom)(IQelBitmap* source, const RECT* rectangle) = 0;
    /// Copies a whole source of the same depth into a rectangle of the source's size.
    STDMETHOD(PasteFrom)(IQelBitmap* source, const RECT* rectangle) = 0;

    /// Recorded. A sideways turn exchanges width and height; an oblique one leaves white corners.
    STDMETHOD(Rotate)(float turns) = 0;
    /// Recorded: the negative.
    STDMETHOD(Invert)() = 0;
    /// Recorded: 8-bit grey levels.
    STDMETHOD(GreyScale)() = 0;
    /// Recorded: the colour balance.
    STDMETHOD(Balance)(const CQelBalanceParameters* parameters) = 0;

    /// Lets the user choose a scanner or camera.
    STDMETHOD(TwainSelectSource)(HWND window) = 0;
    /// Acquires an image from it; a depth of 0 is the source's own.
    STDMETHOD(TwainAcquire)(HWND window, long bitsPerPixel) = 0;

    /// A device context that draws into the final image; E_FAIL when there can be none.
    STDMETHOD(GetDC)(HDC* dc) = 0;
    /// Ends that drawing, and brings the draft and the masks up to date.
    STDMETHOD(ReleaseDC)(HDC dc) = 0;

    /// Whether drawing and saving apply the mask. Bitmaps that still share their data see the change too.
    STDMETHOD(SetMaskEnabled)(VARIANT_BOOL enabled) = 0;
    /// False at first; setting a mask enables it.
    STDMETHOD(GetMaskEnabled)(VARIANT_BOOL* enabled) = 0;
    /// Drops the mask.
    STDMETHOD(ClearMask)() = 0;
    /// Recorded: removes a green or a blue screen.
    STDMETHOD(SetChromaKeyMask)(const CQelChromaKeyParameters* parameters) = 0;
    /// Recorded: removes the pixels of exactly one colour.
    STDMETHOD(SetColorMask)(COLORREF color) = 0;
    /// Removes what is white in another bitmap, stretched to fit. E_NOINTERFACE for a foreign one.
    STDMETHOD(SetBitmapMask)(IQelBitmap* mask) = 0;

    /// Runs an IQelBitmapProcess of the host's: on the draft at once, on the final image now or as a task.
    STDMETHOD(Process)(IUnknown* processor, VARIANT_BOOL now) = 0;
    /// Asks for about `count` calls of OnInformation during the next load of a file.
    STDMETHOD(SetInformationNotify)(long count, long hostValue) = 0;
    /// Asks for about `count` calls of OnProgress during the next save that encodes the image.
    STDMETHOD(SetProgressNotify)(long count, long hostValue) = 0;

    /// How stored images are encoded: uncompressed, without loss (the default), or with a quality other than
    /// 0 as JPEG.
    STDMETHOD(SetSaveOptions)(VARIANT_BOOL compress, long quality) = 0;
    /// Writes the whole bitmap, with its masks and waiting tasks. The flags are ignored.
    STDMETHOD(SaveToStream)(IStream* stream, long flags) = 0;
    /// Reads what SaveToStream wrote. The flags are ignored.
    STDMETHOD(LoadFromStream)(IStream* stream, long flags) = 0;

    /// E_NOTIMPL.
    STDMETHOD(Reserved54)(long, long, long, long) = 0;
    /// E_NOTIMPL.
    STDMETHOD(Reserved55)(long, long, long) = 0;
    /// E_NOTIMPL.
    STDMETHOD(Reserved56)(long, long, long, long) = 0;
    /// E_NOTIMPL.
    STDMETHOD(Reserved57)(long, long, long) = 0;

    /// Whether the final image still waits to be decoded.
    STDMETHOD(IsDeferred)(VARIANT_BOOL* deferred) = 0;
    /// Describes the file of a deferred final image; E_FAIL once it is decoded.
    STDMETHOD(GetInformation)(IQelBitmapInformation** information) = 0;
    /// A new bitmap of a rectangle; what lies outside this one takes the fill colour.
    STDMETHOD(CopyRect)(const RECT* rectangle, COLORREF fill, IQelBitmap** copy) = 0;
    /// Recorded: top to bottom.
    STDMETHOD(FlipVertical)() = 0;
    /// Recorded: left to right.
    STDMETHOD(FlipHorizontal)() = 0;
    /// E_NOTIMPL.
    STDMETHOD(Reserved63)(long) = 0;
    /// Recorded: sharpens with a kernel of 3, 5 or 7 pixels, by an amount in per cent.
    STDMETHOD(UnsharpMask)(short kernelSize, short amount) = 0;
    /// LoadFile from the stream's position.
    STDMETHOD(LoadFileFromStream)(IStream* stream, long bitsPerPixel) = 0;
    /// SaveFile to the stream's position.
    STDMETHOD(SaveFileToStream)(IStream* stream, long format, long bitsPerPixel, long quality) = 0;
    /// E_NOTIMPL.
    STDMETHOD(Reserved67)(long) = 0;

    /// Lets tasks wait. Whatever needs the final image ends the suspension and runs them.
    STDMETHOD(SetSuspendTasks)(VARIANT_BOOL suspend) = 0;
    /// Whether tasks wait.
    STDMETHOD(GetSuspendTasks)(VARIANT_BOOL* suspended) = 0;
    /// Recorded, each from -1 to 1. Under a Primatte mask the values are kept and applied on output.
    STDMETHOD(BrightnessContrast)(float brightness, float contrast) = 0;
    /// Likewise.
    STDMETHOD(Saturation)(float saturation) = 0;

    /// A QelMaskType.
    STDMETHOD(GetMaskType)(long* type) = 0;
    /// What SetChromaKeyMask was last given.
    STDMETHOD(GetChromaKeyMask)(CQelChromaKeyParameters* parameters) = 0;
    /// What SetColorMask was last given.
    STDMETHOD(GetMaskColor)(COLORREF* color) = 0;
    /// A copy of the image that a bitmap mask is made from; S_FALSE and null when there is none.
    STDMETHOD(GetMaskSource)(IQelBitmap** source) = 0;
    /// Turns the images and masks at once; with `grow` they take the size that holds their corners.
    STDMETHOD(RotateNow)(float turns, VARIANT_BOOL grow, COLORREF fill) = 0;
    /// The colours of a rectangle, as an array of VT_UI4 indexed by column and row; S_FALSE for an empty one.
    STDMETHOD(GetPixels)(const RECT* rectangle, VARIANT* pixels) = 0;
    /// A copy of the mask as a grey bitmap; S_FALSE and null when there is none.
    STDMETHOD(GetMask)(IQelBitmap** mask) = 0;
};

QEL_INTERFACE(IQelBitmapResolution, "E947D97C-DC72-4597-B79C-3B9740F7F470")
struct IQelBitmapResolution : IUnknown
{
    /// The dots per inch that the final image is saved with. A deferred image keeps those of its file.
    STDMETHOD(SetResolution)(long x, long y) = 0;
};

QEL_INTERFACE(IQelBitmapPrimatte, "FB5B9AA8-0A58-4E32-980E-C47575395D83")
struct IQelBitmapPrimatte : IUnknown
{
    /// Masks by keying, with the settings text of a "Larkspire.Primatte".
    STDMETHOD(SetPrimatteMask)(BSTR settings) = 0;
    /// What SetPrimatteMask was last given.
    STDMETHOD(GetPrimatteSettings)(BSTR* settings) = 0;
};

QEL_INTERFACE(IQelBitmapPrimatteSamples, "24C868C0-B568-4837-BF5B-9E1991DAE887")
struct IQelBitmapPrimatteSamples : IUnknown
{
    /// The regions that keying keeps and removes whatever their colour. Each is "kind left top right bottom",
    /// with kind 0 for a rectangle or 1 for an ellipse and the sides in thousandths of the image.
    STDMETHOD(SetPrimatteSamples)(BSTR keep, BSTR remove, float rotation) = 0;
};

QEL_INTERFACE(IQelBitmapLUT, "916CFD00-2A0A-11D3-BD11-00608C84C060")
struct IQelBitmapLUT : IUnknown
{
    /// Recorded: lookup tables in an array of 256 by 3 bytes (red, green, blue) or 256 by 4 (first a table
    /// that all channels pass through afterwards). An array of another type is ignored.
    STDMETHOD(ApplyLUT)(const VARIANT* tables) = 0;
};

enum QelMarkFlags
{
    QelMarkBright = 0,     ///< three brightened bands at fixed heights
    QelMarkTinted = 0x100, ///< a red, a green and a blue band at random heights
};

QEL_INTERFACE(IQelBitmapMark, "A17941B4-164D-4026-BE23-5363D6846F2A")
struct IQelBitmapMark : IUnknown
{
    /// Recorded: lays three bands across the final image, as `QelMarkFlags` say. The draft never shows them.
    STDMETHOD(Mark)(long flags) = 0;
};

QEL_INTERFACE(IQelBitmapText, "92234192-F5D1-4E52-B48C-8F610561A80C")
struct IQelBitmapText : IUnknown
{
    /// Runs the waiting tasks and answers the empty text.
    STDMETHOD(GetText)(BSTR* text) = 0;
};

/// Answered by bitmaps and by images.
QEL_INTERFACE(IQelColorSpaceHolder, "4948D80E-73CF-424C-B27A-7FE14A4A058F")
struct IQelColorSpaceHolder : IUnknown
{
    /// The colour space; null when there is none.
    STDMETHOD(GetColorSpace)(IUnknown** colorSpace) = 0;
    /// Holds any object as the colour space; null for none.
    STDMETHOD(PutColorSpace)(IUnknown* colorSpace) = 0;
};

/// Where a band lies among the passes, or among the rows, of a load.
enum QelBandPosition : long
{
    QelBandFirst = 0,
    QelBandMiddle = 1,
    QelBandLast = 2,
};

/// The outgoing interface of a bitmap. A sink answers 0 to stop the load or the save, which then fails.
QEL_INTERFACE(_IQelBitmapEvents, "A572BACF-E936-11D0-B5D8-A0332E90214F")
struct _IQelBitmapEvents : IUnknown
{
    /// Never called.
    STDMETHOD_(VARIANT_BOOL, OnNotify)(long value) = 0;
    /// A band of rows was decoded into `buffer`. `pass` and `rowPosition` are each a QelBandPosition.
    STDMETHOD_(VARIANT_BOOL, OnInformation)
    (IQelBitmapInformation* information, long row, long height, long buffer, long rowAgain, long lines,
     long pass, long rowPosition, long hostValue) = 0;
    /// A band of rows is being encoded; `buffer` is the address just past it.
    STDMETHOD_(VARIANT_BOOL, OnProgress)
    (long row, long height, long buffer, long rowAgain, long lines, long hostValue) = 0;
};
