#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace kit {

enum class SeekOrigin
{
    Begin = 0,
    Current = 1,
    End = 2,
};

/// Stands in for a file. The kit opens it once for each call, leaves its position just after the image's
/// bytes and closes it. A method that throws counts as one that failed.
class Redirection
{
public:
    /// Goes to position 0.
    virtual bool Open() = 0;
    /// Answers the bytes read, fewer than asked for at the end.
    virtual std::size_t Read(std::span<BYTE> bytes) = 0;
    /// Answers the bytes written.
    virtual std::size_t Write(std::span<const BYTE> bytes) = 0;
    /// Answers the new position, or -1.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual void Close() {}

protected:
    ~Redirection() = default;
};

/// Sets what the calling thread's loads and saves of an empty path use, null for nothing, and answers the one
/// it replaces. Real paths are never redirected, so a callback may load other files meanwhile.
Redirection* SetRedirection(Redirection* redirection);

Redirection* GetRedirection();

} // namespace kit
