#include "foundation/ArchiveStream.h"

#include "framework/ComError.h"
#include "framework/Persistence.h"

namespace qel {

std::uint32_t CQelArchiveStream::Read(void* buffer, std::uint32_t count)
{
    if (!m_stream)
        throw CQelOleException(E_NOINTERFACE);
    ULONG read = 0;
    if (count > 0)
        DescribeFailure(m_stream->Read(buffer, count, &read));
    return read;
}

void CQelArchiveStream::Write(const void* buffer, std::uint32_t count)
{
    if (!m_stream)
        throw CQelOleException(E_NOINTERFACE);
    // Empty data may come with a null pointer, which streams refuse even then.
    ULONG written = 0;
    if (count > 0)
        DescribeFailure(m_stream->Write(buffer, count, &written));
    if (written != count)
        throw CQelOleException(STG_E_MEDIUMFULL);
}

std::int32_t CQelArchiveStream::Seek(std::int32_t offset, SeekOrigin origin)
{
    if (!m_stream)
        ThrowComError(E_POINTER);
    ULARGE_INTEGER position = {};
    DescribeFailure(m_stream->Seek({.QuadPart = offset}, static_cast<DWORD>(origin), &position));
    return position.LowPart;
}

std::unique_ptr<CQelArchive> CQelArchiveStream::Clone() const
{
    if (!m_stream)
        ThrowComError(E_POINTER);
    ComPtr<IStream> clone;
    DescribeFailure(m_stream->Clone(clone.Put()));
    return std::make_unique<CQelArchiveStream>(clone.Get());
}

std::unique_ptr<CQelArchive> CreateStream(IStorage& storage, const wchar_t* name)
{
    ComPtr<IStream> stream;
    CheckFramework(
        storage.CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Put()));
    return std::make_unique<CQelArchiveStream>(stream.Get());
}

std::unique_ptr<CQelArchive> OpenStream(IStorage& storage, const wchar_t* name)
{
    auto stream = FindStream(storage, name);
    if (!stream)
        throw FrameworkOleException(STG_E_FILENOTFOUND);
    return stream;
}

std::unique_ptr<CQelArchive> FindStream(IStorage& storage, const wchar_t* name)
{
    ComPtr<IStream> stream;
    if (!Opened(storage.OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put())))
        return nullptr;
    return std::make_unique<CQelArchiveStream>(stream.Get());
}

} // namespace qel
