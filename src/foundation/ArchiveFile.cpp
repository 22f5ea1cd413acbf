#include "foundation/ArchiveFile.h"

namespace qel {

std::uint32_t CQelArchiveFile::Read(void* buffer, std::uint32_t count)
{
    DWORD read = 0;
    if (!ReadFile(OpenFile(), buffer, count, &read, nullptr))
        throw CQelOleException(E_FAIL);
    return read;
}

void CQelArchiveFile::Write(const void* buffer, std::uint32_t count)
{
    DWORD written = 0;
    if (!WriteFile(OpenFile(), buffer, count, &written, nullptr))
        throw CQelOleException(E_FAIL);
    if (written != count)
        throw CQelOleException(STG_E_MEDIUMFULL);
}

std::int32_t CQelArchiveFile::Seek(std::int32_t offset, SeekOrigin origin)
{
    const DWORD position = SetFilePointer(OpenFile(), offset, nullptr, static_cast<DWORD>(origin));
    if (position == INVALID_SET_FILE_POINTER)
        throw CQelOleException(E_FAIL);
    return position;
}

HANDLE CQelArchiveFile::OpenFile() const
{
    if (!m_file || m_file == INVALID_HANDLE_VALUE)
        throw CQelOleException(E_HANDLE);
    return m_file;
}

} // namespace qel
