#pragma once

#include "foundation/Archive.h"

namespace qel {

/// An archive over a block of memory that grows as it is written.
class CQelArchiveMemory final : public CQelArchive
{
public:
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    bool CanSeek() const override { return true; }
    /// Checks no bounds; reading or writing beyond the data fails.
    std::int32_t Seek(std::int32_t offset, SeekOrigin origin) override;

    const Bytes& Data() const { return m_data; }
    /// Room for a record whose size is known, so that it is written in one block.
    void Reserve(std::size_t size) { m_data.reserve(size); }

private:
    std::uint32_t BytesAhead() const;

    Bytes m_data;
    std::uint32_t m_position = 0;
};

} // namespace qel
