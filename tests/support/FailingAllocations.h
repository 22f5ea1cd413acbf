#pragma once

// Fails one allocation of a module, to show what a host meets when memory runs out at that moment.

#include <windows.h>

#include <cstddef>
#include <string>

namespace test {

/// While it lives, every allocation that `module` asks of the C library or of the system (the malloc family,
/// which its operator new uses too, and the heap, global, local, virtual, task and string memory) is counted,
/// and the one chosen by `Fail` answers that there is no memory. It works on the module's import table, so
/// the module runs unchanged, the released build as well, and the allocations of the process's other modules
/// are neither counted nor failed.
class FailingAllocations
{
public:
    explicit FailingAllocations(HMODULE module);
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
    ~FailingAllocations();

    /// Counts from 0 again, and fails the `n`th allocation from now; with 0, none.
    void Fail(long n);
    /// The allocations counted since the last `Fail`.
    long Count() const;
    /// What was failed, as "HeapAlloc of 20000 bytes"; empty while nothing was.
    std::string Failed() const;
};

} // namespace test
