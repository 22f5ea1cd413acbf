#pragma once

#include <windows.h>

namespace test {

/// The threads of this process besides the calling one.
int OtherThreadsOfThisProcess();

/// Waits up to `milliseconds` until every other thread of this process runs code of its own, and answers
/// whether they all do. Wine 8 kills a process that ends while one of its threads is still starting, with a
/// segmentation fault after its tests have passed; the test framework starts a thread on the first trace.
bool AwaitStartingThreads(DWORD milliseconds);

} // namespace test
