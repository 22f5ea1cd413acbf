/*
 * Copies the rest of one archive into another, and lets the kit read and write an archive as if it
 * were a file. While a `CQelRedirectState` lives, the kit's calls land in its `Open`, `Read`,
 * `Write` and `Seek`, whose offsets count from where the archive stood at construction. `Read` and
 * `Write` raise one high-water mark, which gives the spanned size and helps to place the end for
 * seeks.
 */
#include "bitmap/handle/ArchiveTransfer.h"

#include "bitmap/handle/KitServices.h"

#include <algorithm>
#include <utility>

namespace qel {

namespace {

constexpr std::uint32_t kCopyBufferBytes = 1 << 20;

/// As large as memory allows.
Bytes CopyBuffer()
{
    // Each failed allocation halves the size, from 1 MiB down to a single byte, before the failure
    // is raised.
    for (std::uint32_t size = kCopyBufferBytes; size > 0; size /= 2) {
        try {
            return Bytes(size);
        } catch (const std::bad_alloc&) {
        }
    }
    throw CQelMemoryException();
}

} // namespace

std::uint32_t BytesLeft(CQelArchive& archive)
{
    const std::uint32_t position = archive.Seek(0, SeekOrigin::Current);
    const std::uint32_t end = archive.Seek(0, SeekOrigin::End);
    archive.Seek(position, SeekOrigin::Start);
    // An archive that already stands beyond its end answers 0 instead of a wrapped difference.
    return std::max(end, position) - position;
}

void CopyArchive(CQelArchive& destination, CQelArchive& source)
{
    Bytes buffer = CopyBuffer();
    for (std::uint32_t left = BytesLeft(source); left > 0;) {
        const std::uint32_t count = std::min<std::uint32_t>(left, buffer.size());
        if (source.Read(buffer.data(), count) != count)
            CheckKit(kit::Result::ReadFailed);
        try {
            destination.Write(buffer.data(), count);
        } catch (const CQelOleException& failure) {
            // A full medium is raised as the kit's write failure; other OLE failures pass on
            // unchanged.
            if (failure.GetHResult() == STG_E_MEDIUMFULL)
                CheckKit(kit::Result::WriteFailed);
            throw;
        }
        left -= count;
    }
}

CQelRedirectState::CQelRedirectState(CQelArchive& archive, std::uint32_t size)
    : m_archive(archive), m_end(m_base + size)
{
}

bool CQelRedirectState::Open()
{
    m_archive.Seek(m_base, SeekOrigin::Start);
    return true;
}

std::size_t CQelRedirectState::Read(std::span<BYTE> bytes)
{
    const std::size_t count = m_archive.Read(bytes.data(), bytes.size());
    RaiseHighWater();
    return count;
}

std::size_t CQelRedirectState::Write(std::span<const BYTE> bytes)
{
    m_archive.WriteBlock(bytes);
    RaiseHighWater();
    return bytes.size();
}

std::int64_t CQelRedirectState::Seek(std::int64_t offset, kit::SeekOrigin origin)
{
    // With a base of 100 and a position of 130, an offset of -30 from the current position answers
    // 0, and -31 answers -1.
    const std::uint32_t from = origin == kit::SeekOrigin::Begin     ? m_base
                               : origin == kit::SeekOrigin::Current ? Position()
                                                                    : std::max(m_end, m_highWater);
    // An offset read from a damaged file must not lead into the records before it.
    if (offset < std::int64_t{m_base} - from || offset > std::int64_t{INT32_MAX} - from)
        return -1;
    const std::int32_t position = m_archive.Seek(static_cast<std::int32_t>(from + offset), SeekOrigin::Start);
    return position < 0 ? -1 : std::int64_t{position} - m_base;
}

} // namespace qel
