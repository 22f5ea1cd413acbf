#pragma once

#include "foundation/Archive.h"

namespace qel {

/// An archive over a file that the caller opens and closes.
class CQelArchiveFile final : public CQelArchive
{
public:
    explicit CQelArchiveFile(HANDLE file) : m_file(file) {}

    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    bool CanSeek() const override { return true; }
    std::int32_t Seek(std::int32_t offset, SeekOrigin origin) override;

private:
    HANDLE OpenFile() const;

    HANDLE m_file;
};

} // namespace qel
