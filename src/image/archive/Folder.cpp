#include "image/archive/Folder.h"

#include "ArchiveStream.h"

namespace qel {

namespace {

constexpr DWORD kAccessBits = STGM_READ | STGM_WRITE | STGM_READWRITE;

} // namespace

Folder::Folder(IStorage& storage, Failures failures)
    : m_storage(&storage),
      m_failures(failures),
      m_readOnly((StatusOf(storage).grfMode & kAccessBits) == STGM_READ)
{
}

ComPtr<IStream> Folder::TryStream(const std::wstring& name) const
try {
    return FindStream(name);
} catch (const FrameworkException&) {
    return nullptr;
}

ComPtr<IStream> Folder::FindStream(const std::wstring& name) const
{
    ComPtr<IStream> stream;
    CheckUnlessMissing(m_storage->OpenStream(name.c_str(), nullptr, OpenMode(), 0, stream.Put()));
    return stream;
}

ComPtr<IStorage> Folder::FindStorage(const std::wstring& name) const
{
    ComPtr<IStorage> storage;
    CheckUnlessMissing(m_storage->OpenStorage(name.c_str(), nullptr, OpenMode(), nullptr, 0, storage.Put()));
    return storage;
}

ComPtr<IStream> Folder::EnsureStream(const std::wstring& name) const
{
    ComPtr<IStream> stream = FindStream(name);
    if (!stream)
        Check(m_storage->CreateStream(name.c_str(), CreateMode(), 0, 0, stream.Put()));
    return stream;
}

ComPtr<IStorage> Folder::EnsureStorage(const std::wstring& name) const
{
    ComPtr<IStorage> storage = FindStorage(name);
    if (!storage)
        Check(m_storage->CreateStorage(name.c_str(), CreateMode(), 0, 0, storage.Put()));
    return storage;
}

void Folder::Check(HRESULT result) const
{
    if (m_failures == Failures::Described)
        DescribeFailure(result);
    else
        CheckFramework(result);
}

void Folder::CheckUnlessMissing(HRESULT result) const
{
    if (result != STG_E_FILENOTFOUND)
        Check(result);
}

DWORD Folder::CreateMode() const
{
    RequireWritable();
    return OpenMode() | STGM_CREATE;
}

void Overwrite(IStream& stream, const CQelArchiveMemory& record)
{
    CQelArchiveStream archive(&stream);
    archive.Seek(0, SeekOrigin::Start);
    archive.WriteBlock(record.Data());
}

} // namespace qel
