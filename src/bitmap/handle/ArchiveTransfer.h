#pragma once

// Moving image files into and out of archives.

#include "foundation/Archive.h"
#include "kit/codecs/Redirection.h"

namespace qel {

/// The bytes from an archive's position to its end. The position stays.
std::uint32_t BytesLeft(CQelArchive& archive);

/// Copies from the source's position to its end.
void CopyArchive(CQelArchive& destination, CQelArchive& source);

/// For a scope, makes the kit's loads and saves of an empty path on this thread use an archive, from its
/// position on.
class CQelRedirectState final : kit::Redirection, Immovable
{
public:
    /// `size` is that of the file which is there already.
    CQelRedirectState(CQelArchive& archive, std::uint32_t size);
    ~CQelRedirectState() { kit::SetRedirection(m_previous); }

    /// From the start to the furthest byte read or written.
    std::uint32_t BytesSpanned() const { return m_highWater - m_base; }
    /// From the start to where the kit left the archive. After a load that leaves out what it read ahead.
    std::uint32_t BytesPassed() const { return Position() - m_base; }

private:
    bool Open() override;
    std::size_t Read(std::span<BYTE> bytes) override;
    std::size_t Write(std::span<const BYTE> bytes) override;
    std::int64_t Seek(std::int64_t offset, kit::SeekOrigin origin) override;

    std::uint32_t Position() const { return m_archive.Seek(0, SeekOrigin::Current); }
    void RaiseHighWater() { m_highWater = std::max(m_highWater, Position()); }

    CQelArchive& m_archive;
    std::uint32_t m_base = Position();
    std::uint32_t m_highWater = m_base;
    std::uint32_t m_end;
    kit::Redirection* m_previous = kit::SetRedirection(this);
};

} // namespace qel
