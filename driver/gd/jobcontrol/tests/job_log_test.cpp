// The module's log client under Wine, in the log channel's own prefix: a line reaches the
// logger's reader in the system's form, and a channel mutex held elsewhere delays a write only
// for the bounded wait (run forward on a manual clock), after which the line is dropped.
#include "driver/gd/jobcontrol/JobLog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "platform/clock.h"
#include "common/ZULLog.h"

namespace kv::jobcontrol {
namespace {

TEST(JobLog, MutexHeldElsewhereBoundsTheWait)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kZULLogMutexName);
    ASSERT_NE(mutex, nullptr);
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr), done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        WaitForSingleObject(mutex, INFINITE);
        SetEvent(taken);
        WaitForSingleObject(done, INFINITE);
        ReleaseMutex(mutex);
    });
    WaitForSingleObject(taken, INFINITE);
    {
        kv::platform::ManualClock clock;
        kv::platform::ScopedClock use(clock);
        DbgLogWriteW(3, L"dropped");
        EXPECT_GE(clock.SleptMs(), kZULLogBufferWaitMs) << "the wait ran out on the clock, not for ever";
        EXPECT_EQ(JcLogPrintf(3, 512, L"%s=%d", L"value", 7), 7);
        EXPECT_EQ(JcLogPrintf(3, 0, L"x"), 0);
        EXPECT_EQ(JcLogPrintf(3, 512, nullptr), 0);
        EXPECT_LT(JcLogPrintf(3, 4, L"%s", L"too long"), 0) << "a cut text";
    }
    SetEvent(done);
    holder.join();
    CloseHandle(taken);
    CloseHandle(done);
    CloseHandle(mutex);
    wchar_t* text = JcLogFormat(L"%d-%s", 5, L"five");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, L"5-five");
    free(text);
    TraceMark("JobCon", "ReplayJob(JobCon)_Start");   // to the debugger output; must not fail
}

}  // namespace
}  // namespace kv::jobcontrol
