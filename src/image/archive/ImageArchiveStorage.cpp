// Attaching a storage, opening its elements and writing them back.

#include "ArchiveStream.h"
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
void ReadRecord(const Folder& root, IStream& stream, BorrowedWork<CQelArchive&> readBody)
{
    if (root.StatusOf(stream).cbSize.QuadPart == 0)
        return;
    CQelArchiveStream archive(&stream);
    ReadFrameworkSchema(archive, kSchema);
    archive.ReadValue<ReservedWords>();
    readBody(archive);
}

void WriteRecord(IStream& stream, BorrowedWork<CQelArchive&> writeBody)
{
    CQelArchiveMemory record;
    writeBody(record << kSchema << ReservedWords());
    Overwrite(stream, record);
}

} // namespace

CQelImageArchive::Contents::Contents(const Folder& root)
    : itemsStream(root.EnsureStream(kItemsStream)),
      tagsStream(root.EnsureStream(kTagsStream)),
      cache(MakeObject<CQelImageCache>(*root.EnsureStorage(kCacheStorage),
                                       Narrow<IQelColorSpaceTable>(root.Get()).Get())),
      previews(*root.EnsureStorage(kPreviewsStorage), Folder::Failures::Described)
{
    ReadRecord(root, *itemsStream, [&](CQelArchive& archive) { items.Read(archive); });
    ReadRecord(root, *tagsStream, [&](CQelArchive& archive) { archive >> tags; });
    cache->ExpectImages(items.Images());
}

void CQelImageArchive::Contents::WriteBack()
{
    if (itemsChanged)
        WriteRecord(*itemsStream, [&](CQelArchive& archive) { items.Write(archive); });
    itemsChanged = false;
    if (tagsChanged)
        WriteRecord(*tagsStream, [&](CQelArchive& archive) { archive << tags; });
    tagsChanged = false;
    // Last, so that no image is deleted while the stored list still names it.
    cache->Detach(items.Images());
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
