#include "foundation/ArchiveMemory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qel {

std::uint32_t CQelArchiveMemory::Read(void* buffer, std::uint32_t count)
{
    if (m_data.empty())
        throw CQelOleException(E_HANDLE);
    if (count == 0)
        return 0;
    count = std::min(count, BytesAhead());
    std::memcpy(buffer, m_data.data() + m_position, count);
    m_position += count;
    return count;
}

void CQelArchiveMemory::Write(const void* buffer, std::uint32_t count)
{
    if (count == 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::uint32_t overwritten = std::min(count, BytesAhead());
    // Growing comes first: when it fails, the data is still as it was.
    m_data.insert(m_data.end(), bytes + overwritten, bytes + count);
    std::copy_n(bytes, overwritten, m_data.begin() + m_position);
    m_position += count;
}

std::int32_t CQelArchiveMemory::Seek(std::int32_t offset, SeekOrigin origin)
{
    switch (origin) {
    case SeekOrigin::Start:
        return m_position = offset;
    case SeekOrigin::Current:
        return m_position += offset;
    case SeekOrigin::End:
        return m_position = m_data.size() + offset;
    }
    throw std::invalid_argument("CQelArchive Origin");
}

std::uint32_t CQelArchiveMemory::BytesAhead() const
{
    if (m_position > m_data.size())
        throw CQelOleException(E_INVALIDARG);
    return m_data.size() - m_position;
}

} // namespace qel
