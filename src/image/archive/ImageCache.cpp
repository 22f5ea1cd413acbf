/*
 * Stores and fetches images and other objects in one storage, each under a GUID, with an index
 * stream that lists the images. Store, fetch, release and remove calls go through OpenIndex, which
 * reads the index once and raises after Detach. Saving or loading an image can call back into the
 * cache, so Enter keeps the keys under way and refuses a repeat. Changes take effect in two steps:
 * PrepareDetach writes the new index, then Detach puts the fresh copies in place and deletes the
 * garbage.
 */
#include "image/archive/ImageCache.h"

#include "foundation/ArchiveStream.h"
#include "framework/ComError.h"
#include "image/archive/ContentKey.h"
#include "image/archive/References.h"

#include <qel/ImageArchive.h>

#include <algorithm>

namespace qel {

namespace {

constexpr wchar_t kIndexStream[] = L"Cache@Index";

} // namespace

CQelImageCache::CQelImageCache(IStorage& storage, IQelColorSpaceTable* colorSpaces)
    : m_elements({Folder(storage, Folder::Failures::Bare), ComPtr<IQelColorSpaceTable>(colorSpaces)})
{
    ExposeInterfaces();
}

bool CQelImageCache::HasChanges() const
{
    return m_indexChanged || (m_elements && m_elements->folder.HasFreshCopies());
}

void CQelImageCache::PrepareDetach(const KeyList& listed)
{
    // A sink that hears of a save cannot take the storage away under it.
    if (!m_entered.empty())
        throw FrameworkOleException(E_UNEXPECTED);
    if (m_indexChanged)
        WriteIndexWithout(FindGarbage(listed));
    m_elements->folder.DiscardUnfinished();
}

void CQelImageCache::Detach()
{
    if (!m_elements)
        return;
    if (!m_entered.empty())
        throw FrameworkOleException(E_UNEXPECTED);
    m_elements->folder.PutFreshCopiesInPlace();
    // Only now, so that no stored index lists an image without an element.
    for (const GUID& key : m_garbage)
        m_elements->folder.Discard(ImageElementName(key));
    m_garbage.clear();
    m_elements.reset();
    // Each table is moved into a temporary that dies with the statement. An object whose release
    // calls back then finds the member empty and the elements gone, and OpenIndex raises.
    std::exchange(m_liveImages, {});
    std::exchange(m_liveObjects, {});
}

void CQelImageCache::ReadFreshCopies()
{
    m_elements->folder.ReadFreshCopies();
}

void CQelImageCache::FinishReplacement()
{
    OpenIndex(Access::Read);
    std::vector<std::wstring> names = {kIndexStream};
    m_index.images.ForEach([&](const GUID& key, NoValue) { names.push_back(ImageElementName(key)); });
    m_elements->folder.FinishReplacement(names);
}

CacheElements CQelImageCache::OpenIndex(Access access)
{
    if (!m_elements)
        throw FrameworkOleException(E_UNEXPECTED);
    if (!m_indexRead) {
        const ComPtr<IStream> stream = m_elements->folder.EnsureStream(kIndexStream);
        // The stream stays empty when the attachment that made it stores nothing, so it was cut if anything
        // is listed.
        if (m_elements->folder.StatusOf(*stream).cbSize.QuadPart != 0 || !m_expected.empty()) {
            CQelArchiveStream archive(stream.Get());
            CacheIndex index = ReadIndex(archive);
            // The index is checked while still a local. If A and B are expected and only A is
            // listed, this raises with m_index untouched and m_indexRead false, so each later
            // operation reads the index again and fails the same way.
            if (!std::ranges::all_of(m_expected, [&](const GUID& key) { return index.images.contains(key); }))
                throw CQelArchiveException(ArchiveCause::BadIndex);
            m_index = std::move(index);
        }
        std::vector<GUID> stored = m_index.images.SortedKeys();
        // The names are worked out first, because the next line moves the keys away.
        // m_storedImages then stays as it is while m_index grows, and WriteImage tells stored
        // images from new ones by it.
        m_imageNames = ImageNames(stored);
        m_storedImages = KeyList(std::move(stored));
        m_indexRead = true;
    }
    if (access == Access::Write)
        m_elements->folder.RequireWritable();
    return *m_elements;
}

void CQelImageCache::Enter(const GUID& key, Work work)
{
    // One table serves saves and loads, so an image that contains itself is caught either way. The
    // depth is tested before the insert, so a refused key is never left behind.
    if (m_entered.size() > QelDeepestNesting || !m_entered.Insert(key).second)
        throw FrameworkOleException(QelErrorNestedTooDeeply);
    // Made only once the insert has succeeded: a refused repeat must not erase the entry of the
    // outer call, which is still running.
    const ScopeExit leave([&] { m_entered.Erase(key); });
    work();
}

GUID CQelImageCache::SaveImageEntry(IQelImage& image)
{
    const CacheElements elements = OpenIndex(Access::Write);
    GUID key = {};
    PassOnFailure(image.GetObjectID(&key), image);
    // Outside StoreImage there is no table, so the children of a clean image are not visited.
    // Within it, a clean child shared by two parents has its own children visited only once.
    const bool firstMeeting = m_met && m_met->Insert(key).second;

    Enter(key, [&] {
        const bool listed = m_index.images.contains(key);
        if (!listed || m_stale.contains(key) || IsDirty(image))
            return WriteImage(elements, key, listed, image);
        // An image does not hear of its children's changes, so one that is clean can hold one that is not.
        for (const ComPtr<IQelImage>& child :
             firstMeeting ? ChildrenOf(image) : std::vector<ComPtr<IQelImage>>()) {
            if (child)
                SaveImageEntry(*child);
        }
    });
    return key;
}

void CQelImageCache::WriteImage(const CacheElements& elements, const GUID& key, bool listed, IQelImage& image)
{
    const ImageStreamName streamName = ImageStreamNameOf(key);
    if (m_imageNames.IsTaken(key, listed, streamName, m_index.images))
        throw CQelDescribedException(QelErrorElementNameTaken,
                                     "Another image of the archive is stored under the element name that "
                                     "this image's identity gives. Give the image another identity.");
    // Marked before the write and cleared after it. If the write raises, the mark stays, and the
    // next save writes the image again even if it calls itself clean by then.
    m_stale.Insert(key);
    // What the stored index does not list, no stored image can lead to.
    elements.WriteImage(ImageElementName(streamName), image, *As<IQelImageCache>(),
                        m_storedImages.contains(key) ? Folder::Placement::Fresh : Folder::Placement::Direct);
    m_stale.Erase(key);
    // The key joins the index only after its element is written, so a failed write cannot leave an
    // entry without one.
    if (!listed && m_index.images.Insert(key).second) {
        m_indexChanged = true;
        m_imageNames.Add(streamName);
    }

    // An earlier fetch may have made another object of this identity, which no longer shows what is stored.
    if (const ComPtr<IQelImage>* const live = m_liveImages.Find(key);
        live && !SameObject(live->Get(), &image))
        m_liveImages.Erase(key);
}

GUID CQelImageCache::StoreImage(IQelImage& image)
{
    KeyHashSet met;
    // The table is a local, so the member must go back to its former value on a failure too, or
    // later saves would write through a dead pointer.
    const ScopeExit restore([this, outer = std::exchange(m_met, &met)] { m_met = outer; });
    const GUID key = SaveImageEntry(image);

    std::vector<GUID> tree = met.SortedKeys();
    std::vector<GUID>& recorded = *m_index.dependencies.Insert(key).first;
    // The tree holds the root's own key and is sorted, so storing the same tree again compares
    // equal and does not mark the index as changed.
    if (recorded != tree) {
        m_indexChanged |= m_index.tracksDependencies;
        recorded = std::move(tree);
    }
    return key;
}

ComPtr<IQelImage> CQelImageCache::FetchImage(const GUID& key, bool loadNow)
{
    const CacheElements elements = OpenIndex(Access::Read);
    if (!m_index.images.contains(key))
        return nullptr;
    if (const ComPtr<IQelImage>* const live = m_liveImages.Find(key))
        return *live;

    ComPtr<IQelImage> image;
    Enter(key, [&] { image = elements.ReadImage(ImageElementName(key), *As<IQelImageCache>(), loadNow); });
    m_liveImages.Insert(key, image);
    return image;
}

void CQelImageCache::ReleaseImage(const GUID& key)
{
    OpenIndex(Access::Write);
    if (!m_index.images.contains(key))
        throw FrameworkOleException(E_INVALIDARG);
    m_released.Insert(key);
    m_stale.Insert(key);
    // The key stays in m_index.images, as another tree may still need the element; FindGarbage
    // settles that at the detach.
    m_index.dependencies.Erase(key);
    m_indexChanged = true;
    m_liveImages.Erase(key);
}

KeySet CQelImageCache::FindGarbage(const KeyList& listed) const
{
    KeySet garbage = m_index.Unmentioned();
    // Example: if A, B and C are unmentioned, the index tracks no dependencies and only B was
    // released, B alone stays a suspect, provided it is not listed.
    std::erase_if(garbage, [&](const GUID& key) {
        return listed.contains(key) || (!m_index.tracksDependencies && !m_released.contains(key));
    });
    try {
        return Unreferenced(m_elements->folder, m_index.images, garbage);
    } catch (const FrameworkException&) {
        // An image that cannot be read might refer to any of them, and must not keep the index from being
        // written.
        return {};
    }
}

void CQelImageCache::WriteIndexWithout(const KeySet& garbage)
{
    CQelArchiveMemory record;
    // The record is made whole in memory before the stream is touched. The flag falls only after
    // the rewrite, so a failure leaves the index to be written by the next PrepareDetach.
    WriteIndex(record, m_index, garbage);
    m_elements->folder.RewriteStream(kIndexStream, record);
    m_indexChanged = false;
    m_garbage = garbage;
    for (const GUID& key : garbage)
        m_elements->folder.ForgetFreshCopy(ImageElementName(key));
}

GUID CQelImageCache::StoreObject(IUnknown& object)
{
    const CacheElements elements = OpenIndex(Access::Write);
    const GUID key = ComputeContentKey(object);
    if (!m_liveObjects.contains(key)) {
        // Its name is its content's, which is there already if the name is.
        if (const std::wstring name = ObjectElementName(key); !elements.Exists(name))
            elements.WriteObject(name, object);
        // Entered last, so an object whose write raises does not count as stored.
        m_liveObjects.Insert(key, ComPtr<IUnknown>(&object));
    }
    return key;
}

ComPtr<IUnknown> CQelImageCache::FetchObject(const GUID& key)
{
    const CacheElements elements = OpenIndex(Access::Read);
    if (const ComPtr<IUnknown>* const live = m_liveObjects.Find(key))
        return *live;
    return *m_liveObjects.Insert(key, elements.ReadObject(ObjectElementName(key))).first;
}

void CQelImageCache::RemoveObject(const GUID& key)
{
    const CacheElements elements = OpenIndex(Access::Read);
    if (!m_liveObjects.Erase(key))
        throw FrameworkOleException(E_INVALIDARG);
    elements.folder.Discard(ObjectElementName(key));
}

bool CQelImageCache::ObjectExists(const GUID& key)
{
    const CacheElements elements = OpenIndex(Access::Read);
    return m_liveObjects.contains(key) || elements.Exists(ObjectElementName(key));
}

} // namespace qel
