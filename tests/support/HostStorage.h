#pragma once

#include "support/Host.h"

#include <vector>

namespace test {

/// The calls of a storage and its streams that a disk can fail.
enum class Call
{
    Read,
    Write,
    Seek,
    SetSize,
    Stat,
    Create,
    Open,
    Rename,
    Destroy,
    Commit,
    SetClass,
    CopyTo,
    Enumerate,
};

/// Counts the calls that need room on a disk, and fails one of them. Or, when it `sweeps`, counts every call
/// and fails them all from the failing one on, as a disk that has gone does; `calls` then names each.
struct Disk
{
    bool IsFull() { return ++calls == failingCall; }
    bool HasFailed() const { return calls >= failingCall; }
    /// Whether the disk fails a call of this kind now.
    bool Fails(Call call);

    int failingCall = 0;
    int calls = 0;
    bool sweeps = false;
    std::vector<Call> trace;
};

/// A storage of the host's own over `inner`. It and all that is opened through it write to `disk`, and it
/// answers for a colour-space table if it is given one.
ComPtr<IStorage> HostStorage(const ComPtr<IStorage>& inner, Disk& disk, IQelColorSpaceTable* table = nullptr);
/// A stream of the host's own, which answers for a table as those of an image archive do.
ComPtr<IStream> StreamWithTable(const ComPtr<IStream>& inner, const ComPtr<IQelColorSpaceTable>& table);

} // namespace test
