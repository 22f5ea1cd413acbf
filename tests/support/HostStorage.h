#pragma once

#include "support/Host.h"

namespace test {

/// Counts the calls that need room on a disk, and fails one of them.
struct Disk
{
    bool IsFull() { return ++calls == failingCall; }
    bool HasFailed() const { return calls >= failingCall; }

    int failingCall = 0;
    int calls = 0;
};

/// A storage of the host's own over `inner`. It and all that is opened through it write to `disk`, and it
/// answers for a colour-space table if it is given one.
ComPtr<IStorage> HostStorage(const ComPtr<IStorage>& inner, Disk& disk, IQelColorSpaceTable* table = nullptr);
/// A stream of the host's own, which answers for a table as those of an image archive do.
ComPtr<IStream> StreamWithTable(const ComPtr<IStream>& inner, const ComPtr<IQelColorSpaceTable>& table);

} // namespace test
