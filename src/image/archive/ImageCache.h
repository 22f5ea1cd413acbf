#pragma once

#include "foundation/ComClass.h"
#include "image/archive/CacheElements.h"
#include "image/archive/CacheIndex.h"
#include "image/archive/ImageNames.h"
#include "image/base/Work.h"

#include <optional>

namespace qel {

/// Keeps each image once under its identity, and each other object once under a digest of its content. The
/// images that it saves and loads call back into it, for their children and masks.
///
/// It has no class factory: an image archive makes one for each storage that it is attached to.
class CQelImageCache final : public CQelComClass
{
public:
    /// The table may be null.
    CQelImageCache(IStorage& storage, IQelColorSpaceTable* colorSpaces);

    const char* GetProgID() const override { return "Larkspire.ImageCache"; }

    /// The images that the owner's stored list names. An index that lacks any of them is damaged, and the
    /// cache then refuses every operation, so that it writes nothing over what may still be recovered.
    void ExpectImages(KeyList listed) { m_expected = std::move(listed); }

    /// Whether detaching has anything to write.
    bool HasChanges() const;
    /// Writes the index without the images that neither are `listed` nor serve one that is, under its fresh
    /// name (`Folder`), and takes away the fresh copies that earlier failures left. The new images and index
    /// count once the archive's new list does.
    void PrepareDetach(const KeyList& listed);
    /// Puts what it has written in place, deletes the images that the new index leaves out and lets go of the
    /// storage. A failure leaves the cache attached; afterwards every operation raises E_UNEXPECTED.
    void Detach();
    /// Reads the fresh copies that a detach cut short has left, before `FinishReplacement` puts them in place
    /// (in a storage that can be written).
    void ReadFreshCopies();
    void FinishReplacement();

    /// Writes what is new or dirty in an image's tree, and answers the image's key.
    GUID SaveImageEntry(IQelImage& image);
    /// The same for the root of a tree, whose dependencies are recorded.
    GUID StoreImage(IQelImage& image);
    /// Null for a key that the cache does not hold. Storing an image does not make it the one that is
    /// fetched.
    ComPtr<IQelImage> FetchImage(const GUID& key, bool loadNow);
    /// Gives up a root. Its element goes when the cache detaches, unless another tree uses it.
    void ReleaseImage(const GUID& key);

    GUID StoreObject(IUnknown& object);
    ComPtr<IUnknown> FetchObject(const GUID& key);
    /// Only an object that has been stored or fetched can be removed.
    void RemoveObject(const GUID& key);
    bool ObjectExists(const GUID& key);

private:
    enum class Access
    {
        Read,
        Write,
    };

    void ExposeInterfaces();
    /// The start of every operation. The index is read the first time.
    CacheElements OpenIndex(Access access);
    /// `listed` tells whether the index lists the key already.
    void WriteImage(const CacheElements& elements, const GUID& key, bool listed, IQelImage& image);
    /// Runs the save or the load of an image; raises when that is already under way further up.
    void Enter(const GUID& key, Work work);
    /// The images that neither are `listed` nor serve one that is.
    KeySet FindGarbage(const KeyList& listed) const;
    void WriteIndexWithout(const KeySet& garbage);

    std::optional<CacheElements> m_elements;
    KeyList m_expected;
    bool m_indexRead = false;
    CacheIndex m_index;
    /// The images that the stored index lists.
    KeyList m_storedImages;
    ImageNames m_imageNames;
    bool m_indexChanged = false;

    KeyTable<ComPtr<IQelImage>> m_liveImages;
    KeyTable<ComPtr<IUnknown>> m_liveObjects;
    /// The images to be written again even if they are clean: released ones, and those whose rewriting
    /// failed.
    KeyHashSet m_stale;
    KeyHashSet m_released;
    /// The images that the index written last leaves out, to be deleted once it is in place.
    KeySet m_garbage;

    KeyHashSet m_entered;
    /// The images that the store in progress has met.
    KeyHashSet* m_met = nullptr;
};

} // namespace qel
