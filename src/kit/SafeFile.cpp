/*
 * Replaces a file by way of a temporary one in the same folder. `Open` must come first, then the
 * writing, then `Commit`, which moves the temporary file over the target. A name in `m_temporary`
 * means that there is a file to delete, which the destructor does.
 */
#include "kit/SafeFile.h"

namespace kit {

namespace {

qel::FileHandle OpenToWrite(const char* path, DWORD sharing)
{
    return qel::FileHandle(CreateFileA(path, GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
}

} // namespace

SafeFile::~SafeFile()
{
    // The handle shares nothing, so the file could not be deleted while it is open.
    m_file.Reset();
    if (m_temporary[0])
        DeleteFileA(m_temporary.data());
}

Result SafeFile::Open(const std::string& path)
{
    char* name = nullptr;
    const DWORD length = GetFullPathNameA(path.c_str(), m_target.size(), m_target.data(), &name);
    // A buffer that is too small makes the call answer the size it needs; `name` is null when the
    // path ends in a backslash and so names no file.
    if (length == 0 || length >= m_target.size() || !name)
        return Result::WriteFailed;

    m_replaces = GetFileAttributesA(m_target.data()) != INVALID_FILE_ATTRIBUTES;
    // A trial only: the handle closes again at once.
    if (m_replaces && !OpenToWrite(m_target.data(), FILE_SHARE_READ))
        return Result::WriteFailed;

    Path folder = m_target;
    // Cuts after the last backslash: C:\a\b.txt leaves C:\a\.
    folder[name - m_target.data()] = '\0';
    Path temporary{};
    if (!GetTempFileNameA(folder.data(), "qel", 0, temporary.data()))
        return Result::WriteFailed;
    // Stored before the file is opened, so that it is deleted even if opening fails.
    m_temporary = temporary;
    m_file = OpenToWrite(m_temporary.data(), 0);
    return m_file ? Result::Success : Result::WriteFailed;
}

Result SafeFile::Write(std::span<const BYTE> bytes)
{
    DWORD written = 0;
    const bool whole =
        WriteFile(m_file, bytes.data(), bytes.size(), &written, nullptr) && written == bytes.size();
    return whole ? Result::Success : Result::WriteFailed;
}

Result SafeFile::Commit()
{
    // The old bytes are given up only once the new ones are on the disk.
    if (!m_file || (m_replaces && !FlushFileBuffers(m_file)))
        return Result::WriteFailed;
    // The move would fail while this unshared handle is open.
    m_file.Reset();
    // ReplaceFile would keep the old attributes, but one of its failures loses the old file.
    if (!MoveFileExA(m_temporary.data(), m_target.data(), MOVEFILE_REPLACE_EXISTING))
        return Result::WriteFailed;
    // The file now bears its final name; the destructor has nothing to delete.
    m_temporary = {};
    return Result::Success;
}

Result WriteSafely(const std::string& path, std::span<const BYTE> bytes)
{
    SafeFile file;
    if (Failed(file.Open(path)) || Failed(file.Write(bytes)))
        return Result::WriteFailed;
    return file.Commit();
}

} // namespace kit
