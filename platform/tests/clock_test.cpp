#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

using kv::platform::CurrentClock;
using kv::platform::ManualClock;
using kv::platform::ScopedClock;

TEST(Clock, ManualClockRunsTimeForwardWithoutWaiting) {
    ManualClock manual(5000);
    uint64_t realStart = kv::platform::SystemClock().NowMs();
    {
        ScopedClock scope(manual);
        EXPECT_EQ(&CurrentClock(), &manual);
        kv::platform::SleepMs(600000);
        EXPECT_EQ(kv::platform::NowMs(), 605000u);
        manual.Advance(5);
        EXPECT_EQ(kv::platform::NowMs(), 605005u);
        EXPECT_EQ(manual.SleptMs(), 600000u);
    }
    EXPECT_NE(&CurrentClock(), &manual) << "the scope gives the clock back";
    EXPECT_LT(kv::platform::SystemClock().NowMs() - realStart, 60000u);
}

TEST(Clock, ScopesNest) {
    ManualClock a, b;
    ScopedClock sa(a);
    {
        ScopedClock sb(b);
        EXPECT_EQ(&CurrentClock(), &b);
    }
    EXPECT_EQ(&CurrentClock(), &a);
}

#ifdef _WIN32
TEST(Clock, ManualWaitTimesOutAtOnceAndSeesSignalledObjects) {
    ManualClock manual(0);
    ScopedClock scope(manual);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(kv::platform::WaitForObject(event, 10000), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(manual.NowMs(), 10000u);
    SetEvent(event);
    EXPECT_EQ(kv::platform::WaitForObject(event, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(manual.NowMs(), 10000u);
    CloseHandle(event);
}
#endif

}  // namespace
