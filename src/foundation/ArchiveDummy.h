#pragma once

#include "foundation/Archive.h"

namespace qel {

/// Stores nothing and only measures how many bytes a save would write.
class CQelArchiveDummy final : public CQelArchive
{
public:
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void Write(const void* buffer, std::uint32_t count) override;
    bool CanSeek() const override { return true; }
    std::int32_t Seek(std::int32_t offset, SeekOrigin origin) override;
    bool CanClone() const override { return true; }
    std::unique_ptr<CQelArchive> Clone() const override;

    /// The furthest position reached.
    std::uint32_t Size() const { return m_size; }

private:
    std::uint32_t m_position = 0;
    std::uint32_t m_size = 0;
};

} // namespace qel
