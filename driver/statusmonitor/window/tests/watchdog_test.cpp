// The watchdog on the emulated platform's stepped clock: one emergency per period without a
// sign of life, none while the reads come, an early end of the wait at shutdown, the event name
// of a shared printer, and the one-second sleeps without an event.
#include "driver/statusmonitor/window/Watchdog.h"
#include "layers/platformemu/platformemu_control.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>

namespace {

constexpr DWORD kCapMs = 10000;  // real-time guard of the clock's waits; never waited out
std::atomic<int> g_emergencies{0};
void Emergency() { ++g_emergencies; }

struct Stepped {
    Stepped() { KvPeClockStep(1000); }
    ~Stepped() { KvPeClockReal(); }
};

// A sign of life, returned once the watch thread has taken it and sleeps in the clock again (it
// resets the period event before its next wait).
void SignOfLife(CWatchDog& dog, const std::wstring& name) {
    dog.IncrementCounter();
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, CWatchDog::EventName(name.c_str()));
    ASSERT_NE(event, nullptr);
    while (WaitForSingleObject(event, 0) == WAIT_OBJECT_0) SwitchToThread();
    CloseHandle(event);
    ASSERT_EQ(KvPeClockWaitIdle(kCapMs), 0);
}

std::wstring Name(const wchar_t* tag) { return std::wstring(L"KV470 wd ") + tag + L" " + std::to_wstring(GetCurrentProcessId()); }

TEST(WatchDog, OneEmergencyPerPeriodWithoutASignOfLife) {
    Stepped clock;
    g_emergencies = 0;
    CWatchDog dog;
    EXPECT_EQ(dog.Period(), 180);
    dog.SetPeriodSecond(45);
    const std::wstring name = Name(L"a");
    dog.Wakeup(name.c_str(), &Emergency);
    ASSERT_TRUE(dog.Running());
    ASSERT_TRUE(dog.HasPeriodEvent());
    ASSERT_EQ(KvPeClockWaitSleepers(1, kCapMs), 0);
    ASSERT_EQ(KvPeClockAdvance(44000), 0);
    EXPECT_EQ(g_emergencies, 0);
    ASSERT_EQ(KvPeClockAdvance(1000), 0);  // 45 s without a read
    EXPECT_EQ(g_emergencies, 1);
    ASSERT_EQ(KvPeClockAdvance(45000), 0);
    EXPECT_EQ(g_emergencies, 2);
    // A read every few seconds: each ends the wait, no emergency.
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(KvPeClockAdvance(10000), 0);
        ASSERT_NO_FATAL_FAILURE(SignOfLife(dog, name));
    }
    EXPECT_EQ(g_emergencies, 2);
    // The reads stop: one a period again.
    ASSERT_EQ(KvPeClockAdvance(45000), 0);
    EXPECT_EQ(g_emergencies, 3);
    // Shutdown during a wait returns at once and resets the watchdog.
    dog.Shutdown();
    EXPECT_FALSE(dog.Running());
    EXPECT_FALSE(dog.HasPeriodEvent());
    EXPECT_EQ(dog.Period(), 180);
    EXPECT_EQ(g_emergencies, 3);
}

TEST(WatchDog, TheEventNameOfASharedPrinterHasSlashes) {
    EXPECT_STREQ(CWatchDog::EventName(L"\\\\server\\KV470").c_str(), L"WatchDogPeriodEvent_//server/KV470");
    Stepped clock;
    CWatchDog dog;
    const std::wstring printer = L"\\\\server" + std::to_wstring(GetCurrentProcessId()) + L"\\KV470";
    dog.Wakeup(printer.c_str(), &Emergency);
    ASSERT_TRUE(dog.Running());
    HANDLE opened = OpenEventW(SYNCHRONIZE, FALSE, CWatchDog::EventName(printer.c_str()));
    EXPECT_NE(opened, nullptr);
    if (opened != nullptr) CloseHandle(opened);
    dog.Wakeup(L"another", &Emergency);  // a second start does nothing
    HANDLE other = OpenEventW(SYNCHRONIZE, FALSE, CWatchDog::EventName(L"another"));
    EXPECT_EQ(other, nullptr);
    if (other != nullptr) CloseHandle(other);
}

TEST(WatchDog, WithoutAnEventItSleepsSecondBySecond) {
    Stepped clock;
    g_emergencies = 0;
    CWatchDog dog;
    dog.SetPeriodSecond(3);
    // The name is taken by an object of another kind: no event can be made.
    const std::wstring name = Name(L"noevent");
    HANDLE taken = CreateMutexW(nullptr, FALSE, CWatchDog::EventName(name.c_str()));
    ASSERT_NE(taken, nullptr);
    dog.Wakeup(name.c_str(), &Emergency);
    ASSERT_TRUE(dog.Running());
    ASSERT_FALSE(dog.HasPeriodEvent());
    ASSERT_EQ(KvPeClockWaitSleepers(1, kCapMs), 0);
    ASSERT_EQ(KvPeClockAdvance(2000), 0);
    EXPECT_EQ(g_emergencies, 0);
    ASSERT_EQ(KvPeClockAdvance(1000), 0);
    EXPECT_EQ(g_emergencies, 1);
    // A sign of life is seen at the period's end only.
    dog.IncrementCounter();
    ASSERT_EQ(KvPeClockAdvance(3000), 0);
    EXPECT_EQ(g_emergencies, 1);
    ASSERT_EQ(KvPeClockAdvance(3000), 0);
    EXPECT_EQ(g_emergencies, 2);
    // Shutdown: the thread sees running 0 at its next second.
    std::thread stop([&] { dog.Shutdown(); });
    while (dog.Running()) SwitchToThread();
    KvPeClockAdvance(1000);
    stop.join();
    EXPECT_FALSE(dog.Running());
    CloseHandle(taken);
}

}  // namespace
