#pragma once

// "Larkspire.ImageArchive" keeps a list of images, their previews and some tags in a storage of the host's.
//
// Images and previews are written when they are added. The list, the tags and the index of the images are
// written when another storage is attached, which reports a failure, or on the last release, which cannot.
// What replaces a stored element is written beside it and put in its place only then, so that whichever call
// of the storage fails, it holds the earlier archive or the new one; the storage must answer RenameElement
// and EnumElements. Committing the storage is left to the host.
//
// A key that is a small integer names the item at that position. A string or an object names the item that
// was added under it, and anything else the first item without a key. An object is stored as no key. A key
// that names no item answers E_INVALIDARG, any call without a storage E_UNEXPECTED, and a change to a storage
// that was opened for reading E_ACCESSDENIED.

#include "Base.h"

struct IQelBitmap;
struct IQelImage;

/// The flag of GetImageEx that reads only the drafts of photographs, which is enough to show a page but not
/// to print it. Their final images stay in the storage; see QelErrorFinalImageMissing.
inline constexpr long QelArchiveDraftsOnly = 0x1;

/// Refuses to store an image whose element name is that of another image the archive holds. The names are
/// made from identities, and a few pairs of identities, such as those that begin 0000FFF0 and 00010000, share
/// one.
inline constexpr HRESULT QelErrorElementNameTaken = STG_E_FILEALREADYEXISTS;

inline constexpr IID IID_IQelImageArchiveOlder = QelGuid("49F45072-35B1-4E9A-932F-B2EB2724AFBF");

QEL_INTERFACE(IQelImageArchive, "DA80D7FB-709F-4169-BCF4-D1E97B799838")
struct IQelImageArchive : IUnknown
{
    /// Writes back to the storage attached so far, which stays attached if that fails. Null is refused.
    STDMETHOD(AttachStorage)(IStorage* storage) = 0;
    /// Stores the image's tree as it is now, under a key that names no item yet. The preview may be null.
    STDMETHOD(AddImage)(VARIANT key, IQelImage* image, IQelBitmap* preview) = 0;
    /// The same, directly before another item.
    STDMETHOD(InsertImage)(VARIANT before, VARIANT key, IQelImage* image, IQelBitmap* preview) = 0;
    /// What nothing else uses is deleted when the archive writes back.
    STDMETHOD(RemoveImage)(VARIANT key) = 0;
    /// E_NOTIMPL.
    STDMETHOD(Reserved)(void* unused) = 0;
    /// S_OK or S_FALSE.
    STDMETHOD(ContainsImage)(VARIANT key) = 0;
    /// Loads the image the first time, and then answers that same object, until another one of its identity
    /// is stored. Null when the storage has lost it.
    STDMETHOD(GetImage)(VARIANT key, IQelImage** image) = 0;
    /// A new bitmap; E_INVALIDARG when the item has no preview.
    STDMETHOD(GetPreview)(VARIANT key, IQelBitmap** preview) = 0;
    /// The identity of the item's image.
    STDMETHOD(GetImageID)(VARIANT key, GUID* identity) = 0;
    /// Keeps a copy of the value under a name in the ANSI code page.
    STDMETHOD(SetTag)(BSTR name, VARIANT value) = 0;
    /// A copy of the value, or VT_EMPTY. What `value` held is overwritten, not cleared.
    STDMETHOD(GetTag)(BSTR name, VARIANT* value) = 0;
    /// Succeeds whether or not there is such a tag.
    STDMETHOD(RemoveTag)(BSTR name) = 0;
    /// Likewise.
    STDMETHOD(RemoveAllTags)() = 0;
    /// GetImage with QelArchiveDraftsOnly or 0. The flag does nothing to an image that is loaded already.
    STDMETHOD(GetImageEx)(VARIANT key, long flags, long reserved, IQelImage** image) = 0;
};
