#pragma once

#include "image/archive/Folder.h"

#include <qel/ColorSpace.h>
#include <qel/ImagePersistence.h>

namespace qel {

/// Writes and reads the elements of a cache's storage. An object lives in a sub-storage of its class where it
/// can, and otherwise in a stream that opens with its class identifier. It is handed the element in a
/// carrier, through which it reaches the colour-space table.
struct CacheElements
{
    Folder folder;
    /// May be null.
    ComPtr<IQelColorSpaceTable> colorSpaces;

    /// `context` is the cache, through which an image stores and fetches what it refers to. The image goes
    /// into the element's fresh copy (`Folder`). A cancelled save raises E_FAIL and leaves the earlier
    /// record.
    void WriteImage(const std::wstring& name, IQelImage& image, IUnknown& context,
                    Folder::Placement placement) const;
    ComPtr<IQelImage> ReadImage(const std::wstring& name, IUnknown& context, bool loadNow) const;

    /// Of a name that no element has yet.
    void WriteObject(const std::wstring& name, IUnknown& object) const;
    ComPtr<IUnknown> ReadObject(const std::wstring& name) const;

    bool Exists(const std::wstring& name) const
    {
        return folder.FindStorage(name) || folder.FindStream(name);
    }
};

/// Whether an image has changed since it was last saved.
bool IsDirty(IQelImage& image);

} // namespace qel
