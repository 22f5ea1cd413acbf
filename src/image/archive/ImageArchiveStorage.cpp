// Attaching a storage, opening its elements and writing them back.

#include "foundation/ArchiveStream.h"
#include "framework/ComError.h"
#include "image/archive/ImageArchive.h"

namespace qel {

namespace {

constexpr wchar_t kItemsStream[] = L"Archive@Items";
constexpr wchar_t kTagsStream[] = L"Archive@Tags";
constexpr wchar_t kCacheStorage[] = L"Archive@Cache";
constexpr wchar_t kPreviewsStorage[] = L"Archive@Previews";

constexpr Schema kSchema{1};

/// A stream that has never been written to holds nothing.
void ReadRecord(const Folder& root, const wchar_t* name, BorrowedWork<CQelArchive&> readBody)
{
    const ComPtr<IStream> stream = root.EnsureStream(name);
    if (root.StatusOf(*stream).cbSize.QuadPart == 0)
        return;
    CQelArchiveStream archive(stream.Get());
    ReadFrameworkSchema(archive, kSchema);
    archive.ReadValue<ReservedWords>();
    readBody(archive);
}

void WriteRecord(const Folder& root, const wchar_t* name, BorrowedWork<CQelArchive&> writeBody)
{
    CQelArchiveMemory record;
    writeBody(record << kSchema << ReservedWords());
    root.RewriteStream(name, record);
}

} // namespace

CQelImageArchive::Contents::Contents(const Folder& root)
    : root(root),
      cache(MakeObject<CQelImageCache>(*root.EnsureStorage(kCacheStorage),
                                       Narrow<IQelColorSpaceTable>(root.Get()).Get())),
      previews(*root.EnsureStorage(kPreviewsStorage), Folder::Failures::Described)
{
    const bool cutShort = root.IsCutShort(kItemsStream);
    if (cutShort) {
        for (const Folder& folder : {root, previews})
            folder.ReadFreshCopies();
        cache->ReadFreshCopies();
    }
    ReadRecord(root, kItemsStream, [&](CQelArchive& archive) { items.Read(archive); });
    ReadRecord(root, kTagsStream, [&](CQelArchive& archive) { archive >> tags; });
    storedImages = items.Images();
    cache->ExpectImages(storedImages);
    if (cutShort && !root.IsReadOnly()) {
        cache->FinishReplacement();
        std::vector<std::wstring> previewNames;
        for (const GUID& image : items.Images())
            previewNames.push_back(ImageElementName(image));
        previews.FinishReplacement(previewNames);
        root.FinishReplacement({kTagsStream, kItemsStream});
    }
}

void CQelImageArchive::Contents::WriteBack()
{
    if (writingBack)
        return FinishWriteBack();
    if (!itemsChanged && !tagsChanged && !previews.HasFreshCopies() && !cache->HasChanges())
        return cache->Detach();

    cache->PrepareDetach(items.Images());
    previews.DiscardUnfinished();
    // The list is written whether or not it changed: the new archive counts from the moment the old one goes.
    WriteRecord(root, kItemsStream, [&](CQelArchive& archive) { items.Write(archive); });
    if (tagsChanged)
        WriteRecord(root, kTagsStream, [&](CQelArchive& archive) { archive << tags; });
    else
        root.DiscardFreshCopy(kTagsStream);

    root.Destroy(kItemsStream);
    writingBack = true;
    try {
        FinishWriteBack();
    } catch (const FrameworkException&) {
        // The new archive counts from here on, and the next opening of the storage finishes what is left.
    }
}

void CQelImageArchive::Contents::FinishWriteBack()
{
    if (!writingBack)
        return;
    previews.PutFreshCopiesInPlace();
    for (const std::wstring& name : std::exchange(removedPreviews, {}))
        previews.Discard(name);
    if (tagsChanged)
        root.PutFreshCopyInPlace(kTagsStream);
    cache->Detach();
    root.PutFreshCopyInPlace(kItemsStream);
    writingBack = itemsChanged = tagsChanged = false;
}

void CQelImageArchive::AttachStorage(IStorage& storage)
{
    if (m_root && SameObject(m_root->Get(), &storage))
        return;
    CloseStorage();
    m_root.emplace(storage, Folder::Failures::Described);
}

void CQelImageArchive::CloseStorage()
{
    if (const std::shared_ptr<Contents> contents = m_contents)
        contents->WriteBack();
    m_contents.reset();
    m_root.reset();
}

std::shared_ptr<CQelImageArchive::Contents> CQelImageArchive::OpenToRead()
{
    if (!m_root)
        throw CQelOleException(E_UNEXPECTED);
    // A write-back that failed half way leaves the storage to be read again.
    if (m_contents && m_contents->writingBack) {
        m_contents->FinishWriteBack();
        m_contents.reset();
    }
    if (!m_contents)
        m_contents = std::make_shared<Contents>(*m_root);
    return m_contents;
}

std::shared_ptr<CQelImageArchive::Contents> CQelImageArchive::OpenToWrite()
{
    const std::shared_ptr<Contents> contents = OpenToRead();
    m_root->RequireWritable();
    return contents;
}

void CQelImageArchive::OnFinalRelease() noexcept
{
    try {
        CloseStorage();
    } catch (...) {
        // A release cannot report this. A host that has to know attaches another storage first.
    }
    CQelComClass::OnFinalRelease();
}

} // namespace qel
