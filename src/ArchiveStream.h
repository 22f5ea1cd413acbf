#pragma once

#include "Archive.h"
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

} // namespace qel
