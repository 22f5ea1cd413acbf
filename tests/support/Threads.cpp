#include "support/Threads.h"

#include <tlhelp32.h>

#include <atomic>

namespace {

/// The threads besides the main one that have begun to run, as the loader tells: it calls a program's TLS
/// callbacks in each new thread once the thread is set up, before its own code.
std::atomic<int> runningThreads = 0;

void NTAPI CountThreads(void*, DWORD reason, void*)
{
    if (reason == DLL_THREAD_ATTACH)
        ++runningThreads;
    else if (reason == DLL_THREAD_DETACH)
        --runningThreads;
}

} // namespace

// The runtime's TLS directory calls everything between its sections .CRT$XLA and .CRT$XLZ.
extern "C" {
__attribute__((section(".CRT$XLY"), used)) PIMAGE_TLS_CALLBACK qelCountThreads = CountThreads;
}

namespace test {

int OtherThreadsOfThisProcess()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{.dwSize = sizeof entry};
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count - 1;
}

bool AwaitStartingThreads(DWORD milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (OtherThreadsOfThisProcess() > runningThreads) {
        if (GetTickCount64() >= end)
            return false;
        Sleep(1);
    }
    return true;
}

} // namespace test
