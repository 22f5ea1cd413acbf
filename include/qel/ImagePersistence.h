#pragma once

// How images are saved and loaded. An image's record holds only keys for the images and mask bitmaps that it
// refers to; those go into a cache, which the image is given as `context`. An image archive brings its own
// cache, and a host that saves images by itself implements one.

#include "Image.h"

/// Keeps images under their identity.
QEL_INTERFACE(IQelImageCache, "8FCB18FB-DA7A-43A5-8AD3-3A4F87E3B81E")
struct IQelImageCache : IUnknown
{
    /// Writes an image that is new or dirty, and answers its key.
    STDMETHOD(StoreImage)(IQelImage* image, GUID* key) = 0;
    /// The image under a key, or null with S_OK. Without `loadNow` bitmaps get only their drafts.
    STDMETHOD(FetchImage)(const GUID* key, BOOL loadNow, IQelImage** image) = 0;
};

/// Keeps other objects under a digest of their saved bytes. A cache answers this beside IQelImageCache.
QEL_INTERFACE(IQelObjectCache, "BC489D6C-54B2-41F5-B156-1E9527878BB3")
struct IQelObjectCache : IUnknown
{
    /// The object under a key; STG_E_FILENOTFOUND when there is none.
    STDMETHOD(Fetch)(const GUID* key, IUnknown** object) = 0;
    /// Writes an object through IPersistStorage or IPersistStream, and answers its key.
    STDMETHOD(Store)(IUnknown* object, GUID* key) = 0;
    /// Deletes the object under a key.
    STDMETHOD(Remove)(const GUID* key) = 0;
    /// S_OK or S_FALSE.
    STDMETHOD(Exists)(const GUID* key) = 0;
};

/// One record in a stream: of every image but the composite. Only containers need the context.
QEL_INTERFACE(IQelPersistArchive, "62A1E807-613C-4319-B245-47ECF218A74E")
struct IQelPersistArchive : IUnknown
{
    /// The class to create before loading.
    STDMETHOD(GetClassID)(CLSID* classId) = 0;
    /// S_OK when the image has changed since it was saved, else S_FALSE.
    STDMETHOD(IsDirty)() = 0;
    /// Reads the record at the stream's position. Without `loadNow` bitmaps get only their drafts.
    STDMETHOD(Load)(IStream* stream, IUnknown* context, BOOL loadNow) = 0;
    /// Writes the record at the stream's position.
    STDMETHOD(Save)(IStream* stream, BOOL clearDirty, IUnknown* context) = 0;
    /// E_NOTIMPL, although text and text-on-path images write the length of their record.
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) = 0;
};

/// Streams in a storage: of bitmap images and composites, which both need the context.
QEL_INTERFACE(IQelPersistStorage, "D3C1F6A8-52E7-4B90-9A34-6E0B7C815F2D")
struct IQelPersistStorage : IUnknown
{
    /// The class to create before loading.
    STDMETHOD(GetClassID)(CLSID* classId) = 0;
    /// S_OK when the image has changed since it was saved, else S_FALSE.
    STDMETHOD(IsDirty)() = 0;
    /// Reads the image's streams. Without `loadNow` bitmaps get only their drafts.
    STDMETHOD(Load)(IStorage* storage, IUnknown* context, BOOL loadNow) = 0;
    /// Writes them, which makes the image clean.
    STDMETHOD(Save)(IStorage* storage, IUnknown* context) = 0;
};
