#pragma once

// What every image answers, and the capabilities that some classes add.
//
// A null out-argument or record answers E_POINTER. "Announced" means that the image's IQelImageEvents sinks
// hear OnChanged. A frame or position in a unit that cannot be placed answers E_UNEXPECTED.

#include "Geometry.h"

struct IQelBitmap;
struct IQelImage;

/// How an image is sized in the frame that its parent gives it. Any other value counts as QelModeFill.
enum QelLayoutMode : long
{
    QelModeFill = 0, ///< a container in this mode takes the size and the mode of its child
    QelModeFit = 1,
    QelModeCover = 2,
};

/// The flags of IQelImage::Draw. Composites and containers pass them on.
enum QelDrawFlags : DWORD
{
    QelDrawPrint = 0x1,             ///< final images instead of drafts
    QelDrawMarks = 0x2,             ///< an editor's view: empty containers are hatched and labeled
    QelDrawMarksWithoutLabel = 0x4, ///< hatched only
    QelDrawNoEffects = 0x10,
    QelDrawMirrored = 0x20,           ///< left to right, within the mapping's target rectangle
    QelDrawWithoutBackground = 0x100, ///< the caller knows that nothing reads what lies beneath it
    QelDrawWithBackground = 0x200,    ///< the caller knows that something does; wins over the flag before
    QelDrawCoverage = 0x4000,         ///< set by the library while it measures what an image covers
    QelDrawOneBand = 0x8000,          ///< whatever the registry asks for
};

/// The bits of IQelImageRenderInfo::GetRenderFlags.
enum QelRenderFlags : DWORD
{
    QelRenderReadsBackground = 0x1,
    QelRenderQuarterTurns = 0x2, ///< draws them itself, without a world transform
    QelRenderAnyRotation = 0x4,  ///< likewise
};

/// Images may be nested this deep.
inline constexpr int QelDeepestNesting = 128;
/// The answer of a tree that is nested deeper, or that contains itself: ERROR_STACK_OVERFLOW as an HRESULT.
inline constexpr HRESULT QelErrorNestedTooDeeply = static_cast<HRESULT>(0x800703E9u);

/// The host's hook into a drawing. It is no COM object: nothing counts references to it.
struct CQelDrawCallback
{
    /// Called before an image draws itself into `dc`. A failure ends the drawing with that result.
    STDMETHOD(BeforeDraw)(HDC dc, IQelImage* image) = 0;
};

/// Every image answers IID_IQelImage, IID_IQelImageSecond and IID_IQelImageOlder with the same pointer.
inline constexpr IID IID_IQelImageSecond = QelGuid("0E312410-2A60-43E7-B1C4-B21727BA3103");

QEL_INTERFACE(IQelImage, "7FC55834-0B25-4140-BB59-A5910FE40F09")
struct IQelImage : IUnknown
{
    /// The identity under which an archive keeps the image. Every new image and every clone gets its own.
    STDMETHOD(GetObjectID)(GUID* identity) = 0;
    /// At first the whole parent frame. A bitmap image answers the pixels of its bitmap.
    STDMETHOD(GetSize)(CQelSize* size) = 0;
    /// Announced.
    STDMETHOD(PutSize)(const CQelSize* size) = 0;
    /// Of the centre, from the parent frame's top-left corner; at first the parent's centre.
    STDMETHOD(GetPosition)(CQelPosition* position) = 0;
    /// Announced.
    STDMETHOD(PutPosition)(const CQelPosition* position) = 0;
    /// A QelLayoutMode, at first QelModeCover.
    STDMETHOD(GetLayoutMode)(long* mode) = 0;
    /// Announced.
    STDMETHOD(PutLayoutMode)(long mode) = 0;
    /// Appends a parse item for each image of the tree to an IQelImageCollection. `parentItem` is an
    /// IQelImageParseItem or null, and `flags` are QelLayoutFlags.
    STDMETHOD(Layout)
    (IUnknown* collection, IUnknown* parentItem, const CQelDeviceMapping* mapping, const CQelFrame* frame,
     const CQelClip* clip, DWORD flags) = 0;
    /// Draws the tree, inside the clip region of `dc`, which is left as it was. `flags` are QelDrawFlags.
    STDMETHOD(Draw)
    (HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, const CQelClip* clip, DWORD flags) = 0;
    /// A copy with a new identity and no sinks. It shares the effects, the placeholder and the masks.
    STDMETHOD(Clone)(IQelImage** clone) = 0;
    /// Keeps a copy of the value under a name in the ANSI code page. Announced.
    STDMETHOD(SetTag)(BSTR name, VARIANT value) = 0;
    /// A copy of the value, or VT_EMPTY. What `value` held is overwritten, not cleared.
    STDMETHOD(GetTag)(BSTR name, VARIANT* value) = 0;
    /// Announced, whether or not there was such a tag.
    STDMETHOD(RemoveTag)(BSTR name) = 0;
    /// Announced.
    STDMETHOD(RemoveAllTags)() = 0;
    /// The names that the tags have now.
    STDMETHOD(EnumTags)(IEnumString** names) = 0;
    /// As Draw, calling the host before each image that draws pixels of its own.
    STDMETHOD(DrawWithCallback)
    (HDC dc, const CQelDeviceMapping* mapping, const CQelFrame* frame, const CQelClip* clip, DWORD flags,
     CQelDrawCallback* callback) = 0;
    /// Announced.
    STDMETHOD(PutObjectID)(const GUID* identity) = 0;
};

/// Of every image.
QEL_INTERFACE(IQelImageRenderInfo, "A0780B1C-3CDB-4D73-A497-9A7DFF306ACD")
struct IQelImageRenderInfo : IUnknown
{
    /// The QelRenderFlags of this image alone, without its children. Of a bitmap image's masks only that of
    /// its bitmap counts; the image is printed through the others all the same.
    STDMETHOD(GetRenderFlags)(DWORD* flags) = 0;
};

/// Of bitmap images and containers: black shows the image, white what lies beneath it.
QEL_INTERFACE(IQelImageMask, "7E5DC7D3-265B-4883-AFFB-03A81964BB9A")
struct IQelImageMask : IUnknown
{
    /// The object that was put, or null.
    STDMETHOD(GetMask)(IQelBitmap** mask) = 0;
    /// Null removes the mask. Announced.
    STDMETHOD(PutMask)(IQelBitmap* mask) = 0;
};

/// Of bitmap images: a second bitmap, drawn behind the first.
QEL_INTERFACE(IQelImageAuxBitmap, "AA6FF27E-799F-417A-8E92-066125B21735")
struct IQelImageAuxBitmap : IUnknown
{
    /// The object that was put, or null.
    STDMETHOD(GetAuxBitmap)(IQelBitmap** bitmap) = 0;
    /// Null removes it. Announced.
    STDMETHOD(PutAuxBitmap)(IQelBitmap* bitmap) = 0;
};

/// Of containers: an image drawn in the child's place, over the child if there is one.
QEL_INTERFACE(IQelImagePlaceholder, "65CF7945-84C1-4D84-A124-0B5D725E4486")
struct IQelImagePlaceholder : IUnknown
{
    /// The object that was put, or null.
    STDMETHOD(GetPlaceholder)(IQelImage** image) = 0;
    /// Null removes it. Announced.
    STDMETHOD(PutPlaceholder)(IQelImage* image) = 0;
};

inline constexpr IID IID_IQelBitmapDisplayOlder = QelGuid("376955E3-73FC-4DEA-9B8C-D87AC2E167BE");

/// Of bitmap images: which part of the bitmap shows. A put is announced when it changes the value.
QEL_INTERFACE(IQelBitmapDisplay, "5BCD8E62-3BDA-4FA5-8CF0-338EE73741DF")
struct IQelBitmapDisplay : IUnknown
{
    /// A shift by a fraction of the fitted bitmap's width, at first 0.
    STDMETHOD(GetPanX)(double* pan) = 0;
    STDMETHOD(PutPanX)(double pan) = 0;
    /// Likewise of its height.
    STDMETHOD(GetPanY)(double* pan) = 0;
    STDMETHOD(PutPanY)(double pan) = 0;
    /// A factor about the panned centre, at first 1.
    STDMETHOD(GetZoom)(double* zoom) = 0;
    STDMETHOD(PutZoom)(double zoom) = 0;
    /// Whether the frame is first brought to the proportions below; answers 0 or 1.
    STDMETHOD(GetAspectLock)(VARIANT_BOOL* lock) = 0;
    STDMETHOD(PutAspectLock)(VARIANT_BOOL lock) = 0;
    /// The width term of those proportions, at first -1.
    STDMETHOD(GetAspectWidth)(long* width) = 0;
    STDMETHOD(PutAspectWidth)(long width) = 0;
    /// The height term, likewise.
    STDMETHOD(GetAspectHeight)(long* height) = 0;
    STDMETHOD(PutAspectHeight)(long height) = 0;
};

/// Of bitmap images.
QEL_INTERFACE(IQelImageBlitRects, "B2F046B1-CF47-4080-8B71-F8B800B14FB4")
struct IQelImageBlitRects : IUnknown
{
    /// Where a bitmap of `width` by `height` would show in a frame: all of it, the part inside the frame, and
    /// the window of the aspect lock. A side of -1 is replaced by the bitmap's own; S_FALSE when one is 0.
    STDMETHOD(GetBlitRects)
    (const RECT* frame, long reserved1, long* width, long* height, RECT* image, RECT* visible, RECT* window,
     long reserved2) = 0;
};

/// Of text images.
QEL_INTERFACE(IQelImagePdfPath, "2034814F-6F63-44A2-A4B7-E9F04C67EB86")
struct IQelImagePdfPath : IUnknown
{
    /// The outlines of the text in a box, as PDF path operators in points; E_UNEXPECTED, without error
    /// information, for a resolution of 0 or less.
    STDMETHOD(GetPdfPath)(const RECT* box, short pixelsPerInch, long reserved, BSTR* path) = 0;
};
