#pragma once

// Vector drawings, which are Windows metafiles, and the image that shows one.

#include "Base.h"

/// Either may be null. Whoever receives them deletes them.
struct CQelMetafileHandles
{
    HMETAFILE metafile;
    HENHMETAFILE enhancedMetafile;
};

static_assert(sizeof(CQelMetafileHandles) == 8 && offsetof(CQelMetafileHandles, enhancedMetafile) == 4);

inline constexpr IID IID_IQelVectorOlder = QelGuid("A1282818-B97C-4269-B302-5AECE45BD588");

/// Of "Larkspire.Vector", which also answers IPersistStream.
QEL_INTERFACE(IQelVector, "A572BAD7-E936-11D0-B5D8-A0332E90214F")
struct IQelVector : IUnknown
{
    /// Answers 1 or 0.
    STDMETHOD(HasPicture)(short* has) = 0;
    /// In the drawing's own units, as its file gave them; 0 for attached handles.
    STDMETHOD(GetWidth)(long* width) = 0;
    /// Likewise.
    STDMETHOD(GetHeight)(long* height) = 0;
    /// For the library's own use.
    STDMETHOD(GetNative)(void** native) = 0;
    /// Takes the handles over. Of two, the enhanced one is drawn and the other is saved and copied.
    STDMETHOD(AttachHandles)(HMETAFILE metafile, HENHMETAFILE enhancedMetafile) = 0;
    /// Gives the drawing up to the caller.
    STDMETHOD(DetachHandles)(CQelMetafileHandles* handles) = 0;
    /// Gives the caller a copy.
    STDMETHOD(CopyHandles)(CQelMetafileHandles* handles) = 0;
    /// Shares the other's drawing until one of the two changes. A failure leaves this one as it was.
    STDMETHOD(CopyFrom)(IQelVector* source) = 0;
    /// Leaves no picture and no size.
    STDMETHOD(Clear)() = 0;
    /// Reads an EMF or a placeable WMF file, as an enhanced metafile. E_FAIL leaves no picture.
    STDMETHOD(LoadFile)(BSTR path) = 0;
    /// Stretches the drawing to a rectangle; E_FAIL when there is none.
    STDMETHOD(Draw)(HDC dc, const RECT* destination) = 0;
    /// E_NOTIMPL.
    STDMETHOD(Reserved)(void* unused) = 0;
    /// Writes the metafile's bits, without a placeable header. E_FAIL leaves an existing file as it was.
    STDMETHOD(SaveFile)(BSTR path) = 0;
    /// Writes the record at the stream's position.
    STDMETHOD(Save)(IStream* stream) = 0;
    /// Reads the record at the stream's position. A failure leaves no picture.
    STDMETHOD(Load)(IStream* stream) = 0;
};

/// Of "Larkspire.VectorImage". Its layout mode fits the drawing into its frame, covers or fills that.
QEL_INTERFACE(IQelVectorImage, "2EED54ED-89A9-42FB-A8B7-240380AF37B9")
struct IQelVectorImage : IUnknown
{
    /// The image's vector object, which is made when there is none.
    STDMETHOD(GetVector)(IQelVector** vector) = 0;
    /// It must be a "Larkspire.Vector" of this apartment, or null. Makes the image dirty even when the object
    /// is the same, which is how to tell an archive of a change to the drawing. Not announced.
    STDMETHOD(PutVector)(IQelVector* vector) = 0;
};
