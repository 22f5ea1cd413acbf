#include "support/Threads.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace {

// Under load a thread can take seconds to start; one that takes longer is left to its fate.
constexpr DWORD kLongestThreadStart = 30000;

// Without a debugger to hand a crash to, Wine may end the process with a code that reads as success.
LONG WINAPI FailOnCrash(EXCEPTION_POINTERS* crash)
{
    std::fprintf(stderr, "crashed with exception %08lX at %p\n", crash->ExceptionRecord->ExceptionCode,
                 crash->ExceptionRecord->ExceptionAddress);
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), EXIT_FAILURE);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

int main(int argc, char** argv)
{
    SetUnhandledExceptionFilter(FailOnCrash);
    testing::InitGoogleTest(&argc, argv);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    test::AwaitStartingThreads(kLongestThreadStart);
    return result;
}
