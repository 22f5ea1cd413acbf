#include "foundation/ArchiveDummy.h"

#include <algorithm>

namespace qel {

std::uint32_t CQelArchiveDummy::Read(void* buffer, std::uint32_t count)
{
    Write(buffer, count);
    return count;
}

void CQelArchiveDummy::Write(const void*, std::uint32_t count)
{
    m_position += count;
    m_size = std::max(m_size, m_position);
}

std::int32_t CQelArchiveDummy::Seek(std::int32_t offset, SeekOrigin origin)
{
    if (origin == SeekOrigin::Start)
        m_position = offset;
    else if (origin == SeekOrigin::Current)
        m_position += offset;
    else if (origin == SeekOrigin::End)
        m_position = m_size + offset;
    return m_position;
}

std::unique_ptr<CQelArchive> CQelArchiveDummy::Clone() const
{
    auto clone = std::make_unique<CQelArchiveDummy>();
    clone->m_position = m_position;
    clone->m_size = m_size;
    return clone;
}

} // namespace qel
