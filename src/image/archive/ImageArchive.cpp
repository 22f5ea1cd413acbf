// The operations on items and tags.

#include "image/archive/ImageArchive.h"

#include "framework/ComError.h"
#include "image/base/BitmapObject.h"

namespace qel {

std::size_t CQelImageArchive::Contents::PositionOf(const CQelItemKey& key) const
{
    if (const auto position = items.FindIndex(key))
        return *position;
    throw CQelOleException(E_INVALIDARG);
}

void CQelImageArchive::AddItem(const CQelItemKey& key, IQelImage& image, IQelBitmap* preview)
{
    InsertItem(OpenToWrite()->items.size(), key, image, preview);
}

void CQelImageArchive::InsertItemBefore(const CQelItemKey& before, const CQelItemKey& key, IQelImage& image,
                                        IQelBitmap* preview)
{
    InsertItem(OpenToWrite()->PositionOf(before), key, image, preview);
}

void CQelImageArchive::InsertItem(std::size_t position, const CQelItemKey& key, IQelImage& image,
                                  IQelBitmap* preview)
{
    const auto contents = OpenToWrite();
    // Keys are unique. This is checked before the image goes to the cache, so a refused key stores
    // nothing.
    if (contents->items.FindIndex(key))
        throw CQelOleException(E_INVALIDARG);

    const GUID identity = contents->cache->StoreImage(image);
    contents->items.Insert(position, {key, identity});
    contents->itemsChanged = true;
    if (preview) {
        const std::wstring name = ImageElementName(identity);
        // A preview that the stored list can lead to is replaced through a fresh copy; for an
        // image new to the list no reader can look yet, so it is written directly.
        contents->previews.RewriteStream(
            name, [&](IStream& stream) { PassOnFailure(preview->SaveToStream(&stream, 0), preview); },
            contents->storedImages.contains(identity) ? Folder::Placement::Fresh : Folder::Placement::Direct);
        // The image may have been removed since the last write-back; its name must leave this set,
        // or the write-back would delete the preview just written.
        contents->removedPreviews.erase(name);
    }
}

void CQelImageArchive::RemoveItem(const CQelItemKey& key)
{
    const auto contents = OpenToWrite();
    // Raises E_INVALIDARG for an unknown key before anything changes.
    const GUID identity = GetImageID(key);
    // The item itself is still counted here. With two items for one image, the first removal finds
    // 2 and keeps image and preview; the second finds 1 and lets both go.
    if (contents->items.CountUsers(identity) == 1) {
        contents->cache->ReleaseImage(identity);
        const std::wstring name = ImageElementName(identity);
        contents->previews.ForgetFreshCopy(name);
        contents->removedPreviews.insert(name);
    }
    contents->itemsChanged = true;
    contents->items.RemoveAt(contents->PositionOf(key));
}

bool CQelImageArchive::ContainsItem(const CQelItemKey& key)
{
    return OpenToRead()->items.FindIndex(key).has_value();
}

ComPtr<IQelImage> CQelImageArchive::GetImage(const CQelItemKey& key, bool loadNow)
{
    return OpenToRead()->cache->FetchImage(GetImageID(key), loadNow);
}

ComPtr<IQelBitmap> CQelImageArchive::GetPreview(const CQelItemKey& key)
{
    // Previews are named by image, so items with the same image share one. A missing preview and
    // an unknown key both raise E_INVALIDARG.
    const ComPtr<IStream> stream = OpenToRead()->previews.TryStream(ImageElementName(GetImageID(key)));
    if (!stream)
        throw CQelOleException(E_INVALIDARG);
    const ComPtr<IQelBitmap> preview = CreateBitmapObject();
    PassOnFailure(preview->LoadFromStream(stream.Get(), 0), preview);
    return preview;
}

GUID CQelImageArchive::GetImageID(const CQelItemKey& key)
{
    const auto contents = OpenToRead();
    return contents->items[contents->PositionOf(key)].image;
}

Variant CQelImageArchive::GetTag(const std::string& name)
{
    return OpenToRead()->tags.ValueOf(name);
}

// The reference points into m_contents and must not be kept across calls, since closing the
// storage lets the contents go.
CQelTagMap& CQelImageArchive::EditTags()
{
    const auto contents = OpenToWrite();
    contents->tagsChanged = true;
    return contents->tags;
}

} // namespace qel
