#pragma once

#include "foundation/ComClass.h"
#include "foundation/Tag.h"
#include "image/archive/ArchiveItems.h"
#include "image/archive/ImageCache.h"

#include <qel/Bitmap.h>

namespace qel {

/// An ordered list of images with their previews, and some tags, in a storage of the host's. The images
/// themselves are the cache's business.
class CQelImageArchive final : public CQelComClass
{
public:
    static constexpr CLSID kClassID = CLSID_QelImageArchive;
    static constexpr const char* kProgID = "Larkspire.ImageArchive";

    CQelImageArchive();

    const char* GetProgID() const override { return kProgID; }

    /// Closes the storage attached so far. Nothing is read before the first operation.
    void AttachStorage(IStorage& storage);

    /// The preview may be null.
    void AddItem(const CQelItemKey& key, IQelImage& image, IQelBitmap* preview);
    void InsertItemBefore(const CQelItemKey& before, const CQelItemKey& key, IQelImage& image,
                          IQelBitmap* preview);
    void RemoveItem(const CQelItemKey& key);
    bool ContainsItem(const CQelItemKey& key);
    ComPtr<IQelImage> GetImage(const CQelItemKey& key, bool loadNow);
    ComPtr<IQelBitmap> GetPreview(const CQelItemKey& key);
    GUID GetImageID(const CQelItemKey& key);

    /// Empty when there is no such tag.
    Variant GetTag(const std::string& name);
    /// The tags, to be changed. They will be written back whether or not they are.
    CQelTagMap& EditTags();

private:
    /// The four elements of the attached storage, and what has been read from them.
    ///
    /// What changes is written under fresh names (`Folder`), and the new item list counts from the moment the
    /// old one is destroyed; then every fresh copy is put in place, the list last. So whichever call fails,
    /// the storage holds the earlier archive or the new one, and a reader finds it.
    struct Contents
    {
        explicit Contents(const Folder& root);

        std::size_t PositionOf(const CQelItemKey& key) const;
        void WriteBack();
        /// Finishes a write-back that failed after the new list counted. Nothing else is written before.
        void FinishWriteBack();

        Folder root;
        CQelArchiveItemArray items;
        /// The images of the stored list, whose previews a reader may look for.
        KeyList storedImages;
        CQelTagMap tags;
        bool itemsChanged = false;
        bool tagsChanged = false;
        bool writingBack = false;

        ComPtr<CQelImageCache> cache;
        Folder previews;
        /// The previews of removed items, to be deleted once the new list counts.
        std::set<std::wstring> removedPreviews;
    };

    IUnknown* FindInterface(REFIID iid) override;
    void OnFinalRelease() noexcept override;

    /// The start of every operation. The caller holds the contents, since a host's object that it calls may
    /// attach another storage meanwhile.
    std::shared_ptr<Contents> OpenToRead();
    std::shared_ptr<Contents> OpenToWrite();
    void InsertItem(std::size_t position, const CQelItemKey& key, IQelImage& image, IQelBitmap* preview);
    void CloseStorage();

    std::optional<Folder> m_root;
    std::shared_ptr<Contents> m_contents;
};

} // namespace qel
