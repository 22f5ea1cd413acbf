// The test programs themselves.

#include "framework/Handles.h"
#include "support/Threads.h"

#include <gtest/gtest.h>

namespace {

DWORD WINAPI DoNothing(void*)
{
    return 0;
}

TEST(Harness, KnowsAThreadThatHasNotStarted)
{
    constexpr DWORD kWait = 200;
    constexpr DWORD kLongestStart = 30000;
    // Created suspended, the thread exists but has not begun, so the first wait must run out and
    // only the one after ResumeThread may succeed.
    const qel::FileHandle thread(CreateThread(nullptr, 0, DoNothing, nullptr, CREATE_SUSPENDED, nullptr));
    ASSERT_TRUE(thread);
    EXPECT_FALSE(test::AwaitStartingThreads(kWait));
    ResumeThread(thread);
    EXPECT_TRUE(test::AwaitStartingThreads(kLongestStart));
    // Lets the thread finish before the test ends.
    WaitForSingleObject(thread, INFINITE);
}

} // namespace
