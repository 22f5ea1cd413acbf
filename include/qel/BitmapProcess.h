#pragma once

// An image processor of the host's, for IQelBitmap::Process. It answers IQelBitmapProcess and either the file
// or the row interface; one that answers both is run on files.

#include "Base.h"

/// The property that the module asks for: the images to process, as a sum of QelProcessTarget.
inline constexpr long QelProcessPropertyTargets = 1;

/// A target counts only while its image exists, and a mask only while it is enabled.
enum QelProcessTarget : short
{
    QelProcessDraft = 1,
    QelProcessDraftMask = 2,
    QelProcessFinal = 4,
    QelProcessFinalMask = 8,
};

QEL_INTERFACE(IQelBitmapProcess, "B9221BD0-E936-11D0-B5D8-A0332E90214F")
struct IQelBitmapProcess : IUnknown
{
    /// Never called.
    STDMETHOD(Reserved1)() = 0;
    /// Answers a property as anything that converts to VT_I2.
    STDMETHOD(GetProperty)(long id, VARIANT* value) = 0;
    /// Opens every call of IQelBitmap::Process.
    STDMETHOD(Begin)() = 0;
    /// The closing call: after the final image and its mask, or after a failure.
    STDMETHOD(Process)() = 0;
};

QEL_INTERFACE(IQelBitmapFileProcess, "B9221BD1-E936-11D0-B5D8-A0332E90214F")
struct IQelBitmapFileProcess : IUnknown
{
    /// The format in which the input file is to be written.
    STDMETHOD(GetFileFormat)(long* format) = 0;
    /// The depth of the input file; 0 for the image's own.
    STDMETHOD(GetBitsPerPixel)(long* bitsPerPixel) = 0;
    /// Writes the result in any readable format. Anything but S_OK leaves the image as it was.
    STDMETHOD(ProcessFile)(BSTR inputPath, BSTR outputPath) = 0;
};

/// One row of an image. The pixels go on for the whole row, padded to 4 bytes as a DIB's are.
struct CQelBitmapRow
{
    WORD length; ///< The low 16 bits of the row's byte count.
    BYTE pixels[1];
};
static_assert(offsetof(CQelBitmapRow, pixels) == 2);

QEL_INTERFACE(IQelBitmapRowProcess, "B9221BD2-E936-11D0-B5D8-A0332E90214F")
struct IQelBitmapRowProcess : IUnknown
{
    /// Asked before the rows. It must succeed, but its value is not used.
    STDMETHOD(GetParameter1)(long* value) = 0;
    /// Likewise.
    STDMETHOD(GetParameter2)(long* value) = 0;
    /// Likewise.
    STDMETHOD(GetParameter3)(long* value) = 0;
    /// Changes a row, counted from the top. Anything but S_OK ends the pass with the rows above changed.
    STDMETHOD(ProcessRow)(long row, CQelBitmapRow* record) = 0;
};
