#pragma once

#include "framework/Handles.h"
#include "kit/Result.h"

#include <array>
#include <span>
#include <string>

namespace kit {

/// Writes a file so that a failure leaves an existing one of that name as it was: the bytes go to a temporary
/// file beside it, which takes its place in `Commit` and is deleted if that never happens.
class SafeFile : qel::Immovable
{
public:
    ~SafeFile();

    /// Call it once. `WriteFailed` when the file cannot be made, or exists and may not be written.
    Result Open(const std::string& path);

    /// The open temporary file, for callers that write and seek themselves.
    HANDLE Handle() const { return m_file; }
    Result Write(std::span<const BYTE> bytes);

    /// Closes the file and gives it its name.
    Result Commit();

private:
    using Path = std::array<char, MAX_PATH>;

    Path m_target{};
    Path m_temporary{};
    qel::FileHandle m_file;
    bool m_replaces = false;
};

/// Writes a whole file through a `SafeFile`.
Result WriteSafely(const std::string& path, std::span<const BYTE> bytes);

} // namespace kit
