#pragma once

#include "foundation/Archive.h"
#include "framework/Com.h"

namespace qel {

/// An archive over a COM stream, at the stream's own position.
class CQelArchiveStream final : public CQelArchive
{
public:
    explicit CQelArchiveStream(IStream* stream) : m_stream(stream) {}

    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    bool CanSeek() const override { return true; }
    std::int32_t Seek(std::int32_t offset, SeekOrigin origin) override;
    bool CanClone() const override { return true; }
    std::unique_ptr<CQelArchive> Clone() const override;

private:
    ComPtr<IStream> m_stream;
};

/// A new stream of a storage, in the place of any that has the name.
std::unique_ptr<CQelArchive> CreateStream(IStorage& storage, const wchar_t* name);
/// A stream of a storage, for reading.
std::unique_ptr<CQelArchive> OpenStream(IStorage& storage, const wchar_t* name);
/// The same, but null when there is no such stream.
std::unique_ptr<CQelArchive> FindStream(IStorage& storage, const wchar_t* name);

} // namespace qel
