// The emulated platform's forms as the seams serve them: the stepped clock, system state, the
// USB list, the spooler job table with its notifications, and the state shared by processes.
#include "layers/platformemu/platformemu_control.h"
#include "layers/logger/log_channel.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "common/ZULLog.h"
#include "platform/clock.h"
#include "platform/console_session.h"
#include "platform/device_context.h"
#include "platform/handles.h"
#include "platform/launcher.h"
#include "platform/notify_icon.h"
#include "platform/printer_notify.h"
#include "platform/services.h"
#include "platform/user_session.h"
#include "platform/spooler.h"
#include "platform/system_state.h"
#include "platform/usb_devices.h"
#include "platform/window_timers.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

const GUID kUsbPrintClass = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

class SteppedClockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(KvPeClockStep(5000000), KVPE_OK); }
    void TearDown() override { KvPeClockReal(); }
};

// A thread that sleeps 1500 ms a turn, as a status poll does.
class Poller {
public:
    Poller() : m_thread([this] {
        while (!m_stop) {
            ++m_turns;
            kv::platform::SleepMs(1500);
        }
    }) {}
    ~Poller() {
        m_stop = true;
        KvPeClockReal();
        m_thread.join();
    }
    int Turns() const { return m_turns; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_turns{0};
    std::thread m_thread;
};

TEST_F(SteppedClockTest, OneAdvanceOfThePeriodIsOneTurnOfASleepingThread) {
    EXPECT_EQ(kv::platform::NowMs(), 5000000u);
    Poller poller;
    ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
    EXPECT_EQ(poller.Turns(), 1);
    EXPECT_EQ(KvPeClockSleepers(), 1u);
    EXPECT_EQ(KvPeClockAdvance(1499), 0);
    EXPECT_EQ(poller.Turns(), 1) << "a sleep of 1500 ms ended after 1499";
    EXPECT_EQ(KvPeClockAdvance(1), 0);
    EXPECT_EQ(poller.Turns(), 2);
    EXPECT_EQ(KvPeClockAdvance(4500), 0);
    EXPECT_EQ(poller.Turns(), 5) << "each deadline inside one advance is one turn";
    EXPECT_EQ(kv::platform::NowMs(), 5000000u + 6000u);
}

// The clock set again while a thread sleeps (a printer's polling thread started by an open, a
// test choosing a new start time): no time passes, so the sleep keeps what it had left and ends
// after that much advance, whether the clock was set back or forward.
TEST_F(SteppedClockTest, SettingTheClockAgainKeepsTheTimeASleepHasLeft) {
    Poller poller;
    ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
    EXPECT_EQ(KvPeClockAdvance(500), 0);
    EXPECT_EQ(poller.Turns(), 1);
    for (const ULONGLONG start : {1000000ull, 9000000ull}) {
        SCOPED_TRACE(start);
        const int turns = poller.Turns();
        ASSERT_EQ(KvPeClockStep(start), KVPE_OK);
        EXPECT_EQ(kv::platform::NowMs(), start);
        EXPECT_EQ(KvPeClockAdvance(999), 0);
        EXPECT_EQ(poller.Turns(), turns) << "the sleep had 1000 ms left";
        EXPECT_EQ(KvPeClockAdvance(1), 0);
        EXPECT_EQ(poller.Turns(), turns + 1) << "and ended after them";
        EXPECT_EQ(KvPeClockAdvance(500), 0);  // 1000 ms left again before the next set
    }
}

TEST_F(SteppedClockTest, AnAttachedThreadHoldsTimeUntilItWaitsInTheClock) {
    // A thread that works for a while (in real time) before its first sleep: unattached, the
    // clock does not wait for it; attached, the wait for idle threads returns only once it sleeps.
    for (const bool attach : {false, true}) {
        SCOPED_TRACE(attach);
        std::atomic<bool> attached{false}, asleep{false};
        std::thread driver([&] {
            if (attach) KvPeClockAttachThread();
            attached = true;
            ::Sleep(300);  // work that is not a wait of the clock
            asleep = true;
            kv::platform::SleepMs(1000);
        });
        while (!attached) ::Sleep(1);
        const ULONGLONG before = kv::platform::NowMs();
        EXPECT_EQ(KvPeClockWaitIdle(5000), 0);
        EXPECT_EQ(asleep.load(), attach);
        ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
        EXPECT_EQ(KvPeClockAdvance(1000), 0);
        driver.join();
        EXPECT_EQ(kv::platform::NowMs(), before + 1000);
    }
}

TEST_F(SteppedClockTest, ADetachedThreadIsNotWaitedForUntilItSleepsInTheClockAgain) {
    // A window's thread as it comes up: a timed wait of the clock that its object ends, then a
    // wait outside the clock (its message loop), where no advance can make it sleep again.
    HANDLE ready = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE loop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> id{0};
    std::atomic<bool> inLoop{false};
    std::atomic<int> turns{0};
    std::thread window([&] {
        id = GetCurrentThreadId();
        kv::platform::WaitForObject(ready, 10000);  // signalled: the clock knows the thread, awake
        inLoop = true;
        ::WaitForSingleObject(loop, INFINITE);
        // Back in the clock: a turn that each advance waits for again.
        for (int i = 0; i < 2; ++i) {
            kv::platform::SleepMs(1000);
            ++turns;
        }
    });
    while (!inLoop) ::Sleep(1);
    EXPECT_EQ(KvPeClockDetachThread(id), KVPE_OK);
    const ULONGLONG real = GetTickCount64();
    EXPECT_EQ(KvPeClockAdvance(1000), 0) << "the thread in its loop holds no advance";
    EXPECT_EQ(KvPeClockWaitIdle(5000), 0);
    EXPECT_LT(GetTickCount64() - real, 4000u) << "no real-time cap waited out";
    SetEvent(loop);
    ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
    EXPECT_EQ(KvPeClockAdvance(1000), 0);
    EXPECT_EQ(turns.load(), 1) << "asleep in the clock again, it is woken and waited for";
    EXPECT_EQ(KvPeClockAdvance(1000), 0);
    window.join();
    EXPECT_EQ(turns.load(), 2);
    EXPECT_EQ(KvPeClockDetachThread(GetCurrentThreadId() + 1000000), KVPE_NOT_FOUND);
    CloseHandle(loop);
    CloseHandle(ready);
}

TEST_F(SteppedClockTest, AThreadDetachedOnWakeHoldsTheAdvanceThatWakesItOnlyUntilItLeavesTheClock) {
    // A window's thread that sleeps in the clock inside a message handler, then goes back to its
    // message loop, outside the clock, and later sleeps in the clock again.
    HANDLE loop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> id{0};
    std::atomic<int> turns{0};
    std::atomic<bool> inLoop{false};
    std::thread window([&] {
        id = GetCurrentThreadId();
        kv::platform::SleepMs(1000);  // the handler's wait
        ++turns;
        inLoop = true;
        ::WaitForSingleObject(loop, INFINITE);
        kv::platform::SleepMs(1000);
        ++turns;
    });
    ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
    EXPECT_EQ(KvPeClockThreadAsleep(id), 1) << "its handler waits on the clock";
    EXPECT_EQ(KvPeClockThreadAsleep(GetCurrentThreadId()), 0) << "a thread the clock does not know";
    EXPECT_EQ(KvPeClockDetachThreadOnWake(id), KVPE_OK);
    EXPECT_EQ(KvPeClockSleepers(), 1u) << "asleep, it stays asleep";
    const ULONGLONG real = GetTickCount64();
    EXPECT_EQ(KvPeClockAdvance(1000), 0) << "woken, it left the clock: no cap was reached";
    EXPECT_LT(GetTickCount64() - real, 4000u) << "no real-time cap waited out";
    while (!inLoop) ::Sleep(1);
    EXPECT_EQ(turns.load(), 1);
    EXPECT_EQ(KvPeClockThreadAsleep(id), 0) << "back in its loop";
    EXPECT_EQ(KvPeClockAdvance(1000), 0) << "in its loop it holds no advance";
    EXPECT_EQ(KvPeClockWaitIdle(5000), 0);
    SetEvent(loop);
    ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
    EXPECT_EQ(KvPeClockAdvance(1000), 0);
    window.join();
    EXPECT_EQ(turns.load(), 2) << "asleep in the clock again, it was woken and waited for as any thread";
    EXPECT_EQ(KvPeClockDetachThreadOnWake(GetCurrentThreadId() + 1000000), KVPE_NOT_FOUND);
    CloseHandle(loop);
}

TEST_F(SteppedClockTest, TimedWaitEndsByItsObjectOrOnlyWhenTimePassesItsDeadline) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> result{0xFFFFFFFF};
    std::thread waiter([&] { result = kv::platform::WaitForObject(event, 150000); });
    ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
    EXPECT_EQ(KvPeClockAdvance(149999), 0);
    EXPECT_EQ(result.load(), 0xFFFFFFFFu);
    EXPECT_EQ(KvPeClockAdvance(1), 0);
    waiter.join();
    EXPECT_EQ(result.load(), static_cast<DWORD>(WAIT_TIMEOUT));

    result = 0xFFFFFFFF;
    std::thread signalled([&] { result = kv::platform::WaitForObject(event, 600000); });
    ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
    SetEvent(event);
    signalled.join();
    EXPECT_EQ(result.load(), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(kv::platform::NowMs(), 5000000u + 150000u) << "a signalled wait takes no stepped time";
    CloseHandle(event);
}

// A thread asleep in a timed wait of the clock whose object another thread signals (a status
// poll waking the maintenance waiter, then sleeping again itself) runs next, in real time. The
// wait for idle threads, and so every advance, holds until it has had its turn, also while the
// system has not scheduled it yet (here: suspended); it read the printer's state only after the
// next poll had changed it again when the clock counted it asleep until it ran.
TEST_F(SteppedClockTest, AThreadWhoseWaitWasSignalledHasItsTurnBeforeTimeMovesOn) {
    // A thread's own handle, by its id (std::thread gives none).
    const auto handleOf = [](DWORD id) { return OpenThread(SYNCHRONIZE | THREAD_SUSPEND_RESUME, FALSE, id); };
    HANDLE endNow = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread ending;  // the last row's object: a thread that ends when told
    // Objects a wait does not take, so they read signalled until the woken thread has run. (An
    // auto-reset event, a semaphore or a mutex is taken by the system for the thread as it is
    // resumed, before the thread is back to mark itself leaving: that gap is not closed here.)
    struct Row {
        const char* name;
        std::function<HANDLE()> make;
        std::function<void(HANDLE)> signal;
        bool mutex;  // the waiter holds it after its wait and gives it back
    };
    const Row rows[] = {
        {"manual-reset event", [] { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }, [](HANDLE h) { SetEvent(h); },
         false},
        {"thread that ends",
         [&] {
             std::atomic<DWORD> id{0};
             ending = std::thread([&] {
                 id = GetCurrentThreadId();
                 WaitForSingleObject(endNow, INFINITE);
             });
             while (id == 0) ::Sleep(1);
             return handleOf(id);
         },
         [&](HANDLE) {
             SetEvent(endNow);
             ending.join();
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HANDLE object = row.make();
        ASSERT_NE(object, nullptr);
        HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<DWORD> id{0}, woke{0xFFFFFFFF};
        std::atomic<int> turns{0};
        std::thread waiter([&] {
            id = GetCurrentThreadId();
            woke = kv::platform::WaitForObject(object, 600000);
            ++turns;
            if (row.mutex) ReleaseMutex(object);
            kv::platform::WaitForObject(stop, INFINITE);  // asleep in the clock again
        });
        ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
        HANDLE thread = handleOf(id);
        ASSERT_NE(thread, nullptr);
        ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
        row.signal(object);

        // The wait for idle threads, asked on a thread of its own while the woken one cannot run.
        HANDLE idleDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::atomic<int> idle{-1}, turnsAtIdle{-1};
        std::thread asking([&] {
            idle = KvPeClockWaitIdle(10000);
            turnsAtIdle = turns.load();
            SetEvent(idleDone);
        });
        EXPECT_EQ(WaitForSingleObject(idleDone, 200), static_cast<DWORD>(WAIT_TIMEOUT))
            << "the wait for idle threads ended while the signalled thread had not run";
        ResumeThread(thread);
        asking.join();
        EXPECT_EQ(idle.load(), 0);
        EXPECT_EQ(turnsAtIdle.load(), 1) << "its turn came before the wait for idle threads ended";
        EXPECT_EQ(woke.load(), static_cast<DWORD>(WAIT_OBJECT_0));
        EXPECT_EQ(kv::platform::NowMs(), 5000000u) << "no stepped time passed";
        SetEvent(stop);
        waiter.join();
        for (HANDLE h : {thread, stop, idleDone, object}) CloseHandle(h);
    }
    CloseHandle(endNow);
}

// A writer of the debug log waits for the reader, a program of its own that runs in real time,
// to take the record out of the channel's buffer. That wait is no sleep of the clock: the advance
// that woke the writer waits until the reader has freed the buffer and the writer is back asleep,
// and the line takes none of the printer's time. Nor does a line make its thread one the clock
// waits for: a thread that wrote one and then waits outside the clock holds no advance.
TEST_F(SteppedClockTest, AWaitForTheDebugLogReaderHoldsTheAdvanceAndTakesNoTime) {
    const std::wstring channel = kvlayers::kLogBufferReadyName;
    const std::wstring name = L"Local\\kvtest-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              channel.substr(channel.find(L'\\') + 1);
    HANDLE buffer = CreateEventW(nullptr, FALSE, TRUE, name.c_str());  // free, as the reader leaves it
    ASSERT_NE(buffer, nullptr);
    HANDLE hold = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> heldLine{false};
    std::thread holder([&] {
        // A line, then a wait outside the clock for good (as a keep-awake thread's).
        heldLine = kv::platform::WaitForObject(buffer, kZULLogBufferWaitMs) == WAIT_OBJECT_0;
        ::WaitForSingleObject(hold, INFINITE);
    });
    while (!heldLine) ::Sleep(1);
    std::atomic<DWORD> result{0xFFFFFFFF};
    std::atomic<bool> written{false};
    std::thread writer([&] {
        kv::platform::SleepMs(1000);  // a turn of a polling thread, then its line
        result = kv::platform::WaitForObject(buffer, kZULLogBufferWaitMs);
        written = true;
        kv::platform::SleepMs(1000);
    });
    ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
    std::thread reader([&] {
        ::Sleep(300);  // a busy reader's turn
        SetEvent(buffer);
    });
    const ULONGLONG before = kv::platform::NowMs();
    const ULONGLONG real = GetTickCount64();
    EXPECT_EQ(KvPeClockAdvance(1000), 0);
    EXPECT_TRUE(written.load()) << "the advance ended while the line was still waiting for the reader";
    EXPECT_EQ(result.load(), static_cast<DWORD>(WAIT_OBJECT_0)) << "the line reached the reader";
    EXPECT_EQ(kv::platform::NowMs(), before + 1000) << "the wait for the reader took stepped time";
    EXPECT_EQ(KvPeClockSleepers(), 1u) << "the writer sleeps its next turn";
    EXPECT_EQ(KvPeClockAdvance(1000), 0);
    EXPECT_LT(GetTickCount64() - real, 4000u) << "the thread that only wrote a line held an advance";
    KvPeClockReal();  // a writer that missed its turn ends all the same
    SetEvent(hold);
    holder.join();
    reader.join();
    writer.join();
    CloseHandle(hold);
    CloseHandle(buffer);
}

TEST_F(SteppedClockTest, TimedConditionWaitEndsByNotifyOrByTime) {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
    bool flag = false;
    std::atomic<int> outcome{-1};
    auto wait = [&] {
        AcquireSRWLockExclusive(&lock);
        outcome = kv::platform::WaitCondition(condition, lock, 600000, [&] { return flag; }) ? 1 : 0;
        ReleaseSRWLockExclusive(&lock);
    };
    std::thread timedOut(wait);
    ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
    EXPECT_EQ(KvPeClockAdvance(599999), 0);
    EXPECT_EQ(outcome.load(), -1);
    EXPECT_EQ(KvPeClockAdvance(1), 0);
    timedOut.join();
    EXPECT_EQ(outcome.load(), 0);

    outcome = -1;
    std::thread notified(wait);
    ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
    AcquireSRWLockExclusive(&lock);
    flag = true;
    WakeAllConditionVariable(&condition);
    ReleaseSRWLockExclusive(&lock);
    notified.join();
    EXPECT_EQ(outcome.load(), 1);
}

TEST_F(SteppedClockTest, WallTimeRunsWithTheClockAndLocalTimeInTheFixedZone) {
    SYSTEMTIME set{2026, 12, 6, 19, 23, 30, 0, 0};
    FILETIME utc{};
    SystemTimeToFileTime(&set, &utc);
    ASSERT_EQ(KvPeClockSetWallTime(&utc), KVPE_OK);
    ASSERT_EQ(KvPeClockSetTimeZone(-540), KVPE_OK);  // UTC+9
    EXPECT_EQ(KvPeClockAdvance(90 * 60 * 1000), KVPE_OK);
    const SYSTEMTIME local = kv::platform::LocalTimeNow();
    EXPECT_EQ(local.wDay, 20);
    EXPECT_EQ(local.wHour, 10);
    EXPECT_EQ(local.wMinute, 0);
    // The wall time may be set back; the tick count goes on.
    const uint64_t before = kv::platform::NowMs();
    SYSTEMTIME earlier{2026, 12, 6, 19, 0, 0, 0, 0};
    SystemTimeToFileTime(&earlier, &utc);
    ASSERT_EQ(KvPeClockSetWallTime(&utc), KVPE_OK);
    EXPECT_EQ(kv::platform::LocalTimeNow().wHour, 9);
    EXPECT_EQ(kv::platform::NowMs(), before);
    EXPECT_EQ(kv::platform::UnixTimeNow() % 86400, 0);
}

// WM_TIMER messages of one timer waiting in this thread's queue, taken out.
int TakeTimerMessages(HWND window, UINT_PTR id) {
    int n = 0;
    MSG msg;
    while (PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE))
        if (msg.wParam == id) ++n;
    return n;
}

struct TimerWindow {
    TimerWindow() : hwnd(CreateWindowExW(0, L"STATIC", L"timers", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) {}
    ~TimerWindow() { DestroyWindow(hwnd); }
    HWND hwnd;
};

TEST_F(SteppedClockTest, WindowTimersRunOnTheSteppedClockUntilKilled) {
    using kv::platform::KillWindowTimer;
    using kv::platform::SetWindowTimer;
    TimerWindow w;
    ASSERT_NE(w.hwnd, nullptr);
    ASSERT_EQ(SetWindowTimer(w.hwnd, 11, 5000), 11u);
    DWORD period = 0, fired = 0;
    ULONGLONG due = 0;
    ASSERT_EQ(KvPeGetWindowTimer(w.hwnd, 11, &period, &due, &fired), KVPE_OK);
    EXPECT_EQ(period, 5000u);
    EXPECT_EQ(due, 5000000u + 5000u);
    EXPECT_EQ(KvPeGetWindowTimer(w.hwnd, 12, nullptr, nullptr, nullptr), KVPE_NOT_FOUND);
    EXPECT_EQ(KvPeClockAdvance(4999), 0);
    EXPECT_EQ(TakeTimerMessages(w.hwnd, 11), 0) << "not before its time";
    EXPECT_EQ(KvPeClockAdvance(1), 0);
    EXPECT_EQ(TakeTimerMessages(w.hwnd, 11), 1);
    EXPECT_EQ(KvPeClockAdvance(10000), 0);
    EXPECT_EQ(TakeTimerMessages(w.hwnd, 11), 2) << "a periodic timer: one message per period";
    // Setting the same id again restarts it with the new period (one timer, not two).
    ASSERT_EQ(SetWindowTimer(w.hwnd, 11, 100), 11u);
    EXPECT_EQ(KvPeWindowTimerCount(w.hwnd), 1);
    EXPECT_EQ(KvPeClockAdvance(100), 0);
    EXPECT_EQ(TakeTimerMessages(w.hwnd, 11), 1);
    // A period below the system's minimum is the minimum, so time moves on.
    ASSERT_EQ(SetWindowTimer(w.hwnd, 9, 0), 9u);
    ASSERT_EQ(KvPeGetWindowTimer(w.hwnd, 9, &period, nullptr, nullptr), KVPE_OK);
    EXPECT_EQ(period, static_cast<DWORD>(USER_TIMER_MINIMUM));
    EXPECT_TRUE(KillWindowTimer(w.hwnd, 9));
    EXPECT_TRUE(KillWindowTimer(w.hwnd, 11));
    EXPECT_FALSE(KillWindowTimer(w.hwnd, 11)) << "killed already";
    EXPECT_EQ(KvPeWindowTimerCount(w.hwnd), 0);
    EXPECT_EQ(KvPeClockAdvance(20000), 0);
    EXPECT_EQ(TakeTimerMessages(w.hwnd, 11), 0) << "a killed timer stays quiet";
    // A timer of a window that is gone is forgotten; a timer of no window is refused.
    {
        TimerWindow gone;
        ASSERT_EQ(SetWindowTimer(gone.hwnd, 1, 1000), 1u);
    }
    EXPECT_EQ(KvPeWindowTimerCount(nullptr), 0);
    EXPECT_EQ(SetWindowTimer(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7ff0)), 1, 1000), 0u);
}

// A window's thread that kills or sets a timer again while time moves (a dialog's short timer
// handled while a longer one waits) never ends a step early: each step reaches its target and the
// longer timer fires at it. The step once looked at the short timer's expiry, found it gone by
// the time it came to fire it, and returned with time short of the target and the longer timer
// not yet fired.
TEST_F(SteppedClockTest, ATimerKilledWhileTimeMovesEndsNoStepEarly) {
    using kv::platform::KillWindowTimer;
    using kv::platform::SetWindowTimer;
    TimerWindow w;
    ASSERT_NE(w.hwnd, nullptr);
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop) {
            SetWindowTimer(w.hwnd, 21, USER_TIMER_MINIMUM);
            SwitchToThread();
            KillWindowTimer(w.hwnd, 21);
        }
    });
    ASSERT_EQ(SetWindowTimer(w.hwnd, 22, 100), 22u);
    constexpr int kSteps = 1000;  // the race takes a few hundred steps to meet
    int shortSteps = 0, missed = 0;
    DWORD firedBefore = 0;
    for (int step = 0; step < kSteps; ++step) {
        const ULONGLONG target = KvPeClockNow() + 100;
        EXPECT_EQ(KvPeClockAdvance(100), 0);
        DWORD fired = 0;
        ASSERT_EQ(KvPeGetWindowTimer(w.hwnd, 22, nullptr, nullptr, &fired), KVPE_OK);
        if (KvPeClockNow() != target) ++shortSteps;
        if (fired != firedBefore + 1) ++missed;
        firedBefore = fired;
    }
    stop = true;
    churn.join();
    EXPECT_EQ(shortSteps, 0) << "steps that ended short of their target";
    EXPECT_EQ(missed, 0) << "steps after which the 100 ms timer had not fired once more";
    EXPECT_EQ(TakeTimerMessages(w.hwnd, 22), kSteps) << "one message per step";
}

// Waits (real time, bounded) for a system WM_TIMER of the id.
bool RealTimerArrives(HWND window, UINT_PTR id, ULONGLONG waitMs = 10000) {
    const ULONGLONG end = GetTickCount64() + waitMs;
    while (GetTickCount64() < end) {
        if (TakeTimerMessages(window, id) > 0) return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_TIMER);
    }
    return false;
}

// A window's thread as the framework runs it: a wait of the clock makes it known (a lock taken
// in a handler), then its message loop waits for the next message through the clock. There it
// counts as waiting, not at work: no advance waits for it (it used to hold each one until the
// real-time cap), yet a message's handler that sleeps in the clock is woken and waited for, and a
// window timer of the stepped clock has its handler run before the advance that fires it ends.
class WindowThread {
public:
    // onTimer runs on the window's thread for each WM_TIMER; onApp for each WM_APP posted to it.
    WindowThread(std::function<void(HWND)> start, std::function<void()> onTimer, std::function<void()> onApp)
        : m_thread([this, start, onTimer, onApp] {
              m_id = GetCurrentThreadId();
              m_window = CreateWindowExW(0, L"STATIC", L"loop", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
              const kv::platform::UniqueHandle known(CreateEventW(nullptr, TRUE, TRUE, nullptr));
              kv::platform::WaitForObject(known.get(), 10000);  // signalled: known to the clock, awake
              if (start) start(m_window);
              m_up = true;
              MSG msg;
              while (kv::platform::GetMessageThroughClock(&msg)) {
                  if (msg.message == WM_TIMER && onTimer) onTimer();
                  else if (msg.message == WM_APP && onApp) onApp();
                  else DispatchMessageW(&msg);
              }
              DestroyWindow(m_window);
          })
    {
        while (!m_up) ::Sleep(1);
    }
    ~WindowThread()
    {
        PostThreadMessageW(m_id, WM_QUIT, 0, 0);
        m_thread.join();
    }
    DWORD Id() const { return m_id; }
    HWND Window() const { return m_window; }

private:
    std::atomic<DWORD> m_id{0};
    std::atomic<HWND> m_window{nullptr};
    std::atomic<bool> m_up{false};
    std::thread m_thread;
};

TEST_F(SteppedClockTest, AThreadWaitingForItsMessagesThroughTheClockHoldsNoAdvance) {
    std::atomic<int> handled{0};
    WindowThread window(nullptr, nullptr, [&] {
        kv::platform::SleepMs(500);  // the handler's wait
        ++handled;
    });
    const ULONGLONG real = GetTickCount64();
    EXPECT_EQ(KvPeClockWaitIdle(5000), 0) << "waiting for its messages, the thread is not at work";
    EXPECT_EQ(KvPeClockAdvance(1000), 0);
    EXPECT_LT(GetTickCount64() - real, 4000u) << "no real-time cap waited out";
    EXPECT_EQ(KvPeClockThreadAsleep(window.Id()), 0) << "it takes what is posted to it";
    EXPECT_EQ(KvPeClockSleepers(), 0u) << "no sleep the controls count";
    // A posted message whose handler sleeps in the clock: the advance wakes it and waits until the
    // thread waits for its messages again.
    ASSERT_TRUE(PostThreadMessageW(window.Id(), WM_APP, 0, 0));
    ASSERT_EQ(KvPeClockWaitSleepers(1, 5000), 0);
    EXPECT_EQ(KvPeClockThreadAsleep(window.Id()), 1) << "its handler sleeps in the clock";
    const ULONGLONG again = GetTickCount64();
    EXPECT_EQ(KvPeClockAdvance(500), 0);
    EXPECT_EQ(handled.load(), 1);
    EXPECT_EQ(KvPeClockAdvance(1000), 0);
    EXPECT_LT(GetTickCount64() - again, 4000u) << "back in its loop it holds no advance";
}

TEST_F(SteppedClockTest, AWindowTimerHasItsHandlerRunBeforeTheAdvanceThatFiresItEnds) {
    std::atomic<int> ticks{0};
    WindowThread window([](HWND hwnd) { kv::platform::SetWindowTimer(hwnd, 7, 1000); },
                        [&] {
                            ::Sleep(10);  // the handler's work, in real time
                            ++ticks;
                        },
                        nullptr);
    ASSERT_EQ(KvPeClockWaitIdle(5000), 0);
    const ULONGLONG real = GetTickCount64();
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(KvPeClockAdvance(1000), 0);
        EXPECT_EQ(ticks.load(), i) << "the timer's " << i << "th message was handled before the advance ended";
    }
    EXPECT_LT(GetTickCount64() - real, 10000u) << "no real-time cap waited out";
}

// A window's thread in a message loop the clock does not see (a message box of the system, after a
// lock taken through the clock): it takes a message sent to it at once, so the clock leaves it out
// instead of waiting the real-time cap for it. A window's thread at work, which takes no message
// meanwhile, is waited for until it sleeps in the clock.
TEST_F(SteppedClockTest, AWindowThreadInALoopOutsideTheClockHoldsNoAdvanceButOneAtWorkDoes) {
    std::atomic<DWORD> id{0};
    std::atomic<bool> inLoop{false}, working{false}, slept{false};
    std::thread window([&] {
        id = GetCurrentThreadId();
        const HWND hwnd = CreateWindowExW(0, L"STATIC", L"loop", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        const kv::platform::UniqueHandle known(CreateEventW(nullptr, TRUE, TRUE, nullptr));
        kv::platform::WaitForObject(known.get(), 10000);  // signalled: known to the clock, awake
        inLoop = true;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_APP) {
                kv::platform::WaitForObject(known.get(), 10000);  // a lock of the handler: known again
                working = true;
                ::Sleep(400);  // work in the handler, taking no message
                slept = true;
                kv::platform::SleepMs(1000);
                continue;
            }
            DispatchMessageW(&msg);
        }
        DestroyWindow(hwnd);
    });
    while (!inLoop) ::Sleep(1);
    const ULONGLONG real = GetTickCount64();
    EXPECT_EQ(KvPeClockAdvance(1000), 0) << "the thread in its loop is no thread at work";
    EXPECT_LT(GetTickCount64() - real, 4000u) << "no real-time cap waited out";
    ASSERT_TRUE(PostThreadMessageW(id, WM_APP, 0, 0));
    while (!working) ::Sleep(1);
    EXPECT_EQ(KvPeClockWaitIdle(5000), 0);
    EXPECT_TRUE(slept.load()) << "at work, it held the wait until it slept in the clock";
    EXPECT_EQ(KvPeClockAdvance(1000), 0);
    PostThreadMessageW(id, WM_QUIT, 0, 0);
    window.join();
}

TEST(PlatformEmuTimers, TimersOfTheRealClockAreTheSystemsAndSteppedOnesBecomeSoWhenTheClockGoesReal) {
    TimerWindow w;
    ASSERT_EQ(kv::platform::SetWindowTimer(w.hwnd, 3, 20), 3u);
    EXPECT_EQ(KvPeWindowTimerCount(w.hwnd), 1) << "listed also when the system runs it";
    EXPECT_TRUE(RealTimerArrives(w.hwnd, 3));
    EXPECT_TRUE(kv::platform::KillWindowTimer(w.hwnd, 3));
    ASSERT_EQ(KvPeClockStep(100), KVPE_OK);
    ASSERT_EQ(kv::platform::SetWindowTimer(w.hwnd, 4, 20), 4u);
    EXPECT_FALSE(RealTimerArrives(w.hwnd, 4, 200)) << "stepped time does not move by itself";
    KvPeClockReal();
    EXPECT_TRUE(RealTimerArrives(w.hwnd, 4)) << "the stepped timer runs on in real time";
    EXPECT_TRUE(kv::platform::KillWindowTimer(w.hwnd, 4));
}

TEST(PlatformEmuSystem, ExecutionStatesAreRecordedPerThreadAndRegionIsSet) {
    kv::platform::SetExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    DWORD otherId = 0;
    std::thread other([&] {
        otherId = GetCurrentThreadId();
        kv::platform::SetExecutionState(ES_SYSTEM_REQUIRED);
    });
    other.join();
    KvPeExecutionState mine{}, theirs{};
    ASSERT_EQ(KvPeGetExecutionState(GetCurrentThreadId(), &mine), KVPE_OK);
    EXPECT_EQ(mine.current, static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED));
    ASSERT_EQ(KvPeGetExecutionState(otherId, &theirs), KVPE_OK);
    EXPECT_EQ(theirs.current, 0u) << "a call without ES_CONTINUOUS sets no lasting state";
    EXPECT_EQ(theirs.last, static_cast<EXECUTION_STATE>(ES_SYSTEM_REQUIRED));
    EXPECT_EQ(kv::platform::SetExecutionState(ES_CONTINUOUS), static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED))
        << "the previous state comes back";
    ASSERT_EQ(KvPeGetExecutionState(GetCurrentThreadId(), &mine), KVPE_OK);
    EXPECT_EQ(mine.current, static_cast<EXECUTION_STATE>(ES_CONTINUOUS));
    EXPECT_EQ(mine.calls, 2u);

    ASSERT_EQ(KvPeSetUserGeoId(122), KVPE_OK);  // Japan
    EXPECT_EQ(kv::platform::UserGeoId(), 122);
    ASSERT_EQ(KvPeSetUserGeoId(GEOID_NOT_AVAILABLE), KVPE_OK);
    EXPECT_EQ(kv::platform::UserGeoId(), GetUserGeoID(GEOCLASS_NATION));
}

// Services: a name no test set does not exist; a set service answers its first state for the
// given number of queries, then the other, and counts its queries; setting it again starts over.
TEST(PlatformEmuSystem, ServiceStatesChangeAfterTheirQueries) {
    ASSERT_EQ(KvPeReset(), KVPE_OK);
    DWORD state = 99;
    EXPECT_EQ(kv::platform::ServiceCurrentState(L"KvNeverSetService", state), -1);
    EXPECT_EQ(kv::platform::ServiceCurrentState(L"", state), -1);
    EXPECT_EQ(KvPeServiceQueryCount(L"KvNeverSetService"), KVPE_NOT_FOUND);
    ASSERT_EQ(KvPeSetServiceState(L"KvStopsService", SERVICE_RUNNING, 2, SERVICE_STOPPED), KVPE_OK);
    const DWORD expected[] = {SERVICE_RUNNING, SERVICE_RUNNING, SERVICE_STOPPED, SERVICE_STOPPED};
    for (DWORD want : expected) {
        ASSERT_EQ(kv::platform::ServiceCurrentState(L"kvstopsservice", state), 1) << "names without regard to case";
        EXPECT_EQ(state, want);
    }
    EXPECT_EQ(KvPeServiceQueryCount(L"KvStopsService"), 4);
    ASSERT_EQ(KvPeSetServiceState(L"KvStopsService", SERVICE_PAUSED, INFINITE, SERVICE_STOPPED), KVPE_OK);
    EXPECT_EQ(KvPeServiceQueryCount(L"KvStopsService"), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(kv::platform::ServiceCurrentState(L"KvStopsService", state), 1);
        EXPECT_EQ(state, static_cast<DWORD>(SERVICE_PAUSED)) << "INFINITE: it never changes";
    }
    EXPECT_EQ(KvPeSetServiceState(nullptr, SERVICE_RUNNING, 0, SERVICE_RUNNING), KVPE_BAD_ARGUMENT);
    EXPECT_EQ(KvPeSetServiceState(std::wstring(256, L'x').c_str(), SERVICE_RUNNING, 0, SERVICE_RUNNING), KVPE_BAD_ARGUMENT);
    for (int i = 1; i < 16; ++i) {
        ASSERT_EQ(KvPeSetServiceState((L"KvManyService" + std::to_wstring(i)).c_str(), SERVICE_RUNNING, 0, SERVICE_RUNNING), KVPE_OK);
    }
    EXPECT_EQ(KvPeSetServiceState(L"KvOneTooMany", SERVICE_RUNNING, 0, SERVICE_RUNNING), KVPE_FULL);
    ASSERT_EQ(KvPeReset(), KVPE_OK);
    EXPECT_EQ(kv::platform::ServiceCurrentState(L"KvStopsService", state), -1) << "a reset forgets the services";
}

// The console session: no console user until a test names one, locale texts only as that user,
// and the caller's default printer recorded in order, never the prefix's.
TEST(PlatformEmuSystem, ConsoleUserAndDefaultPrinters) {
    std::wstring sid = L"unchanged";
    EXPECT_FALSE(kv::platform::ConsoleUserSid(sid));
    wchar_t text[8] = {};
    EXPECT_EQ(kv::platform::ConsoleUserLocaleInfo(LOCALE_IMEASURE, text, 8), 0);
    ASSERT_EQ(KvPeSetConsoleUser(L"S-1-5-21-470-1"), KVPE_OK);
    ASSERT_TRUE(kv::platform::ConsoleUserSid(sid));
    EXPECT_EQ(sid, L"S-1-5-21-470-1");
    EXPECT_GT(kv::platform::ConsoleUserLocaleInfo(LOCALE_IMEASURE, text, 8), 0);
    EXPECT_EQ(kv::platform::ConsoleUserLocaleInfo(LOCALE_IMEASURE, nullptr, 8), 0);
    ASSERT_EQ(KvPeSetConsoleUser(nullptr), KVPE_OK);
    EXPECT_FALSE(kv::platform::ConsoleUserSid(sid));

    ASSERT_EQ(KvPeClearDefaultPrinters(), KVPE_OK);
    wchar_t before[300] = {};
    DWORD size = 300;
    const BOOL hadDefault = GetDefaultPrinterW(before, &size);
    EXPECT_TRUE(kv::platform::SetCallerDefaultPrinter(L"KV470 first"));
    EXPECT_TRUE(kv::platform::SetCallerDefaultPrinter(L"KV470 second"));
    ASSERT_EQ(KvPeDefaultPrinterCount(), 2);
    wchar_t name[32] = {};
    ASSERT_EQ(KvPeGetDefaultPrinter(1, name, 32), KVPE_OK);
    EXPECT_STREQ(name, L"KV470 second");
    EXPECT_EQ(KvPeGetDefaultPrinter(2, name, 32), KVPE_NOT_FOUND);
    EXPECT_EQ(KvPeGetDefaultPrinter(0, name, 5), KVPE_BAD_ARGUMENT) << "a name that does not fit";
    wchar_t after[300] = {};
    size = 300;
    EXPECT_EQ(GetDefaultPrinterW(after, &size), hadDefault);
    if (hadDefault) {
        EXPECT_STREQ(after, before) << "the prefix's default printer stays";
    }
    ASSERT_EQ(KvPeClearDefaultPrinters(), KVPE_OK);
    EXPECT_EQ(KvPeDefaultPrinterCount(), 0);
}

// The internet connection answers the chosen list in turn, the last one again; no list: connected.
TEST(PlatformEmuSystem, InternetConnectionAnswersTheChosenListInTurn) {
    const struct {
        std::vector<BOOL> answers;
        std::vector<bool> expected;  // four questions
    } cases[] = {
        {{}, {true, true, true, true}},
        {{FALSE}, {false, false, false, false}},
        {{FALSE, TRUE}, {false, true, true, true}},
        {{TRUE, FALSE, TRUE}, {true, false, true, true}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(KvPeSetInternetAnswers(c.answers.empty() ? nullptr : c.answers.data(), static_cast<DWORD>(c.answers.size())),
                  KVPE_OK);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            DWORD flags = 0xFF;
            EXPECT_EQ(kv::platform::InternetConnected(&flags), c.expected[i]) << c.answers.size() << " " << i;
            EXPECT_EQ(flags, c.expected[i] ? 0x02u : 0u);
        }
        EXPECT_EQ(KvPeInternetQueryCount(), 4);
    }
    EXPECT_EQ(KvPeSetInternetAnswers(nullptr, 2), KVPE_BAD_ARGUMENT);
    ASSERT_EQ(KvPeSetInternetAnswers(nullptr, 0), KVPE_OK);
}

TEST(PlatformEmuUsb, PluggedPrintersAreListedUntilUnplugged) {
    ASSERT_EQ(KvPeReset(), KVPE_OK);
    ASSERT_EQ(KvPePlugPrinter(L"KV470 A", 0x04b8, 0x1234, L"SN0001"), KVPE_OK);
    ASSERT_EQ(KvPePlugPrinter(L"KV470 B", 0x04b8, 0x1234, L"SN0002"), KVPE_OK);
    std::vector<kv::platform::UsbDeviceInterface> found;
    ASSERT_TRUE(kv::platform::CurrentUsbDeviceList().Enumerate(kUsbPrintClass, found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].devicePath, L"\\\\?\\usb#vid_04b8&pid_1234#SN0001#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
    EXPECT_EQ(found[0].hardwareId, L"USB\\VID_04B8&PID_1234");
    EXPECT_EQ(found[0].instanceId, L"USB\\VID_04B8&PID_1234\\SN0001");
    EXPECT_EQ(found[1].serialNumber, L"SN0002");
    const GUID otherClass = {0xa5dcbf10, 0x6530, 0x11d2, {0x90, 0x1f, 0x00, 0xc0, 0x4f, 0xb9, 0x51, 0xed}};
    ASSERT_TRUE(kv::platform::CurrentUsbDeviceList().Enumerate(otherClass, found));
    EXPECT_TRUE(found.empty());
    // The emulated printers behind the queues go off their cables with their devices.
    EXPECT_EQ(KvEmuConnected("KV470 A"), 1);
    ASSERT_EQ(KvPeUnplug(L"KV470 A"), KVPE_OK);
    EXPECT_EQ(KvPeUnplug(L"KV470 A"), KVPE_NOT_FOUND);
    EXPECT_EQ(KvEmuConnected("KV470 A"), 0) << "the unplugged printer's library no longer reaches it";
    EXPECT_EQ(KvEmuConnected("KV470 B"), 1) << "the other printer stays";
    ASSERT_TRUE(kv::platform::CurrentUsbDeviceList().Enumerate(kUsbPrintClass, found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].serialNumber, L"SN0002");
    EXPECT_EQ(KvPePlugPrinter(L"x", 1, 2, L""), KVPE_BAD_ARGUMENT);
    // By its device path as well; plugged in again, the printer is back on its cable.
    ASSERT_EQ(KvPeUnplug(found[0].devicePath.c_str()), KVPE_OK);
    EXPECT_EQ(KvEmuConnected("KV470 B"), 0);
    ASSERT_EQ(KvPePlugPrinter(L"KV470 A", 0x04b8, 0x1234, L"SN0001"), KVPE_OK);
    ASSERT_EQ(KvPePlugPrinter(L"KV470 B", 0x04b8, 0x1234, L"SN0002"), KVPE_OK);
    EXPECT_EQ(KvEmuConnected("KV470 A"), 1);
    EXPECT_EQ(KvEmuConnected("KV470 B"), 1);
}

class PlatformEmuSpooler : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KvPeReset(), KVPE_OK);
        ASSERT_TRUE(m_queue.Ok()) << std::string(m_queue.Error().begin(), m_queue.Error().end());
        KvEmuReset(m_queue.AnsiName().c_str());
        std::wstring name = m_queue.Name();
        ASSERT_TRUE(spooler().OpenPrinter(&name[0], &m_printer, nullptr));
    }
    void TearDown() override {
        if (m_printer) spooler().ClosePrinter(m_printer);
    }
    static kv::platform::Spooler& spooler() { return kv::platform::CurrentSpooler(); }
    DWORD Print(const wchar_t* document, const std::string& bytes) {
        DOC_INFO_1W info{const_cast<LPWSTR>(document), nullptr, const_cast<LPWSTR>(L"RAW")};
        const DWORD job = spooler().StartDocPrinter(m_printer, 1, reinterpret_cast<LPBYTE>(&info));
        if (job == 0) return 0;
        spooler().StartPagePrinter(m_printer);
        DWORD written = 0;
        spooler().WritePrinter(m_printer, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written);
        spooler().EndPagePrinter(m_printer);
        spooler().EndDocPrinter(m_printer);
        return job;
    }

    kv470emu::EmuQueue m_queue{kv470emu::EmuQueue::UniqueName(L"KV470 PlatformEmu")};
    HANDLE m_printer = nullptr;
};

TEST_F(PlatformEmuSpooler, RawJobsReachTheEmulatedPrinterAndLeaveTheSpoolerOnceEnded) {
    // While it is written the job is the spooler's: listed, read and counted at both levels.
    DOC_INFO_1W info{const_cast<LPWSTR>(L"Nozzle Check"), nullptr, const_cast<LPWSTR>(L"RAW")};
    const DWORD job = spooler().StartDocPrinter(m_printer, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(job, 0u);
    ASSERT_TRUE(spooler().StartPagePrinter(m_printer));
    DWORD written = 0;
    ASSERT_TRUE(spooler().WritePrinter(m_printer, const_cast<char*>("\x1b@nozzle"), 8, &written));
    ASSERT_TRUE(spooler().EndPagePrinter(m_printer));
    for (DWORD level : {1u, 2u}) {
        DWORD needed = 0, returned = 0;
        EXPECT_FALSE(spooler().EnumJobs(m_printer, 0, 10, level, nullptr, 0, &needed, &returned));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(spooler().EnumJobs(m_printer, 0, 10, level, buffer.data(), needed, &needed, &returned));
        ASSERT_EQ(returned, 1u);
        if (level == 1) {
            const auto* listed = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
            EXPECT_EQ(listed->JobId, job);
            EXPECT_STREQ(listed->pDocument, L"Nozzle Check");
            EXPECT_EQ(listed->Status & JOB_STATUS_SPOOLING, static_cast<DWORD>(JOB_STATUS_SPOOLING));
        } else {
            const auto* listed = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
            EXPECT_EQ(listed->Size, 8u);
            EXPECT_EQ(m_queue.Name(), listed->pPrinterName);
        }
    }
    DWORD needed = 0;
    EXPECT_FALSE(spooler().GetJob(m_printer, job, 1, nullptr, 0, &needed));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(spooler().GetJob(m_printer, job, 1, buffer.data(), needed, &needed));
    EXPECT_STREQ(reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->pDocument, L"Nozzle Check");
    ASSERT_TRUE(spooler().EndDocPrinter(m_printer));
    uint8_t bytes[16] = {};
    EXPECT_EQ(KvEmuJobBytes(m_queue.AnsiName().c_str(), bytes, sizeof(bytes)), 8u);
    EXPECT_EQ(std::memcmp(bytes, "\x1b@nozzle", 8), 0);

    // The printer reports the job it printed with the spooler's id: the 0x19 field holds kind 1,
    // the id little-endian and the document's name.
    uint8_t reply[1024] = {};
    const int32_t n = KvEmuStatusReply(m_queue.AnsiName().c_str(), reply, sizeof(reply));
    ASSERT_GT(n, 12);
    std::vector<uint8_t> jobField;
    for (int32_t at = 12; at + 2 <= n - 2;) {  // "@BDC ST2\r\n", the body's length, the fields
        const uint8_t header = reply[at], length = reply[at + 1];
        if (header == 0x19) jobField.assign(reply + at + 2, reply + std::min<int32_t>(at + 2 + length, n));
        at += 2 + length;
    }
    const std::vector<uint8_t> expected = {0x01,
                                           static_cast<uint8_t>(job),
                                           static_cast<uint8_t>(job >> 8),
                                           static_cast<uint8_t>(job >> 16),
                                           static_cast<uint8_t>(job >> 24),
                                           'N', 'o', 'z', 'z', 'l', 'e', ' ', 'C', 'h', 'e', 'c', 'k'};
    EXPECT_EQ(jobField, expected);

    KvPeJob seen{};
    ASSERT_EQ(KvPeGetJob(m_queue.Name().c_str(), 0, &seen), KVPE_OK);
    EXPECT_EQ(seen.id, job);
    EXPECT_STREQ(seen.document, L"Nozzle Check");
    EXPECT_EQ(seen.totalBytes, 8u);
    EXPECT_EQ(seen.pages, 1u);
    EXPECT_EQ(seen.ended, 1u);

    // Printed, it is gone from the spooler as a printed job is from Windows': nothing listed,
    // read or deleted by the spooler's calls, no job left for a queue-empty check.
    for (DWORD level : {1u, 2u}) {
        DWORD returned = 7;
        needed = 7;
        BYTE none[sizeof(JOB_INFO_2W)] = {};
        EXPECT_TRUE(spooler().EnumJobs(m_printer, 0, 10, level, none, sizeof(none), &needed, &returned));
        EXPECT_EQ(returned, 0u);
        EXPECT_EQ(needed, 0u);
    }
    DWORD returned = 7;
    spooler().EnumJobs(m_printer, 0, 1, 1, nullptr, 0, &needed, &returned);  // a queue-empty check's question
    EXPECT_EQ(needed, 0u);
    EXPECT_FALSE(spooler().GetJob(m_printer, job, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed));
    EXPECT_FALSE(spooler().SetJob(m_printer, job, 0, nullptr, JOB_CONTROL_DELETE));
    // The control functions still read it, ended, until a test removes it.
    ASSERT_EQ(KvPeRemoveJob(job), KVPE_OK);
    EXPECT_EQ(KvPeJobCount(m_queue.Name().c_str()), 0u);
}

TEST_F(PlatformEmuSpooler, AWatchSeesAnEndedJobPrintedThenDeleted) {
    auto watch = kv::platform::CurrentPrinterChangeNotifier().Watch(m_printer, PRINTER_CHANGE_JOB);
    ASSERT_NE(watch, nullptr);
    const DWORD job = Print(L"Pattern", "\x1b@pattern");
    ASSERT_NE(job, 0u);
    ASSERT_EQ(WaitForSingleObject(watch->Handle(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD changes = 0;
    std::vector<kv::platform::PrinterJobItem> items;
    ASSERT_TRUE(watch->Next(&changes, items));
    EXPECT_EQ(changes & PRINTER_CHANGE_DELETE_JOB, static_cast<DWORD>(PRINTER_CHANGE_DELETE_JOB));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].jobId, job);
    ASSERT_TRUE(items[0].hasStatus);
    EXPECT_EQ(items[0].status & (JOB_STATUS_PRINTED | JOB_STATUS_DELETED),
              static_cast<DWORD>(JOB_STATUS_PRINTED | JOB_STATUS_DELETED));
}

TEST_F(PlatformEmuSpooler, PrintedJobsNeverFillTheTable) {
    // More documents than the table holds, one after the other: each new one takes the place of
    // the oldest printed one, as a spooler that forgets printed jobs never runs full.
    ASSERT_EQ(KvPeSetFeedPrinter(FALSE), KVPE_OK);
    DWORD last = 0;
    for (int i = 0; i < 300; ++i) {
        last = Print(L"Page", "x");
        ASSERT_NE(last, 0u) << "document " << i;
    }
    KvPeSetFeedPrinter(TRUE);
    KvPeJob newest{};
    ASSERT_EQ(KvPeFindJob(last, &newest), KVPE_OK);
    EXPECT_EQ(newest.ended, 1u);
    // Jobs the spooler still holds are never given up: a full table of them refuses the next.
    KvPeReset();
    DWORD held = 0;
    for (DWORD added = 0; KvPeAddJob(m_queue.Name().c_str(), L"waiting", 1, &held) == KVPE_OK; ++added)
        ASSERT_LT(added, 1000u);
    DOC_INFO_1W info{const_cast<LPWSTR>(L"one more"), nullptr, const_cast<LPWSTR>(L"RAW")};
    EXPECT_EQ(spooler().StartDocPrinter(m_printer, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    KvPeReset();
}

TEST_F(PlatformEmuSpooler, ChangeWatchCarriesJobItems) {
    auto watch = kv::platform::CurrentPrinterChangeNotifier().Watch(m_printer, PRINTER_CHANGE_JOB);
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(WaitForSingleObject(watch->Handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD job = 0;
    ASSERT_EQ(KvPeAddJob(m_queue.Name().c_str(), L"Photo 1", 4096, &job), KVPE_OK);
    ASSERT_EQ(KvPeSetJobTotalBytes(job, 0x7FFFFFFF), KVPE_OK);
    ASSERT_EQ(WaitForSingleObject(watch->Handle(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD changes = 0;
    std::vector<kv::platform::PrinterJobItem> items;
    ASSERT_TRUE(watch->Next(&changes, items));
    EXPECT_EQ(changes, static_cast<DWORD>(PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_WRITE_JOB));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].jobId, job);
    EXPECT_TRUE(items[0].hasTotalBytes);
    EXPECT_EQ(items[0].totalBytes, 0x7FFFFFFFu) << "the latest size of the job";
    EXPECT_EQ(items[0].document, L"Photo 1");

    ASSERT_EQ(KvPeRemoveJob(job), KVPE_OK);
    ASSERT_TRUE(watch->Next(&changes, items));
    EXPECT_EQ(changes, static_cast<DWORD>(PRINTER_CHANGE_DELETE_JOB));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(items[0].status & JOB_STATUS_DELETED, 0u);
    // A change of another printer does not reach the watch.
    ASSERT_EQ(KvPeAddJob(L"Another printer", L"x", 1, &job), KVPE_OK);
    EXPECT_EQ(WaitForSingleObject(watch->Handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(PlatformEmuSpooler, PrinterDataPassesThroughToTheQueue) {
    ASSERT_TRUE(m_queue.SetData(L"KvPlatformEmuProbe", L"value one"));
    wchar_t text[64] = {};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(spooler().GetPrinterDataEx(m_printer, L"PrinterDriverData", L"KvPlatformEmuProbe", &type,
                                         reinterpret_cast<LPBYTE>(text), sizeof(text), &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_STREQ(text, L"value one");
    DWORD value = 7;
    ASSERT_EQ(spooler().SetPrinterDataEx(m_printer, L"PrinterDriverData", L"STMSetting", REG_DWORD,
                                         reinterpret_cast<LPBYTE>(&value), sizeof(value)),
              static_cast<DWORD>(ERROR_SUCCESS));
    // The system's own spooler holds the value.
    HANDLE system = nullptr;
    std::wstring name = m_queue.Name();
    ASSERT_TRUE(OpenPrinterW(&name[0], &system, nullptr));
    DWORD back = 0;
    EXPECT_EQ(GetPrinterDataExW(system, L"PrinterDriverData", L"STMSetting", &type, reinterpret_cast<LPBYTE>(&back),
                                sizeof(back), &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(system);
    EXPECT_EQ(back, 7u);
}

// What Wine's spooler lacks: a queue's descriptor through level 3, and renaming a queue.
TEST(PlatformEmuQueues, DescriptorsAndRenamingAQueue) {
    auto& spooler = kv::platform::CurrentSpooler();
    const std::wstring from = kv470emu::EmuQueue::UniqueName(L"KV470 Rename From");
    const std::wstring to = kv470emu::EmuQueue::UniqueName(L"KV470 Rename To");
    kv470emu::EmuQueue queue(from);
    kv470emu::EmuQueue other(kv470emu::EmuQueue::UniqueName(L"KV470 Rename Taken"));
    ASSERT_TRUE(queue.Ok() && other.Ok());
    ASSERT_TRUE(queue.SetData(L"ZULDriverExLinkId", L"{link}"));
    std::wstring name = from;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(spooler.OpenPrinter(&name[0], &printer, &all));

    // Level 3: a fresh queue's descriptor, then the one set.
    DWORD needed = 0;
    EXPECT_FALSE(spooler.GetPrinter(printer, 3, nullptr, 0, &needed));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), spooler.GetLastError());
    ASSERT_GT(needed, static_cast<DWORD>(sizeof(PRINTER_INFO_3)));
    PSECURITY_DESCRIPTOR made = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00020008;;;WD)", SDDL_REVISION_1, &made, nullptr));
    PRINTER_INFO_3 set{made};
    ASSERT_TRUE(spooler.SetPrinter(printer, 3, reinterpret_cast<LPBYTE>(&set), 0));
    LocalFree(made);
    auto readSddl = [&](HANDLE h) {
        DWORD size = 0;
        spooler.GetPrinter(h, 3, nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        if (!spooler.GetPrinter(h, 3, buffer.data(), size, &size)) return std::wstring(L"<failed>");
        LPWSTR text = nullptr;
        ConvertSecurityDescriptorToStringSecurityDescriptorW(reinterpret_cast<PRINTER_INFO_3*>(buffer.data())->pSecurityDescriptor,
                                                             SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr);
        std::wstring out = text ? text : L"";
        LocalFree(text);
        return out;
    };
    EXPECT_EQ(L"D:(A;;SWRC;;;WD)", readSddl(printer));

    // Renaming onto a taken name fails; onto a free one moves data and descriptor.
    auto level2 = [&](std::vector<BYTE>& buffer) {
        DWORD size = 0;
        spooler.GetPrinter(printer, 2, nullptr, 0, &size);
        buffer.assign(size, 0);
        EXPECT_TRUE(spooler.GetPrinter(printer, 2, buffer.data(), size, &size));
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        info->pSecurityDescriptor = nullptr;
        return info;
    };
    std::vector<BYTE> buffer;
    auto* info = level2(buffer);
    std::wstring taken = other.Name();
    info->pPrinterName = &taken[0];
    EXPECT_FALSE(spooler.SetPrinter(printer, 2, buffer.data(), 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS), spooler.GetLastError());
    info = level2(buffer);
    std::wstring target = to;
    info->pPrinterName = &target[0];
    ASSERT_TRUE(spooler.SetPrinter(printer, 2, buffer.data(), 0));
    spooler.ClosePrinter(printer);

    HANDLE renamed = nullptr;
    ASSERT_TRUE(spooler.OpenPrinter(&target[0], &renamed, &all)) << "the new name opens";
    HANDLE old = nullptr;
    EXPECT_FALSE(OpenPrinterW(&name[0], &old, nullptr)) << "the old name is gone";
    wchar_t link[64] = {};
    DWORD type = 0;
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
              spooler.GetPrinterDataEx(renamed, L"PrinterDriverData", L"ZULDriverExLinkId", &type,
                                       reinterpret_cast<LPBYTE>(link), sizeof(link), &needed));
    EXPECT_STREQ(L"{link}", link);
    EXPECT_EQ(L"D:(A;;SWRC;;;WD)", readSddl(renamed));
    DeletePrinter(renamed);
    spooler.ClosePrinter(renamed);
}

// Handles open on a queue follow its rename (the old queue can go while they are open), and the
// emulated printer behind the queue and its USB device go with it. A handle opened afterwards
// never bears the value of a handle that followed.
TEST(PlatformEmuQueues, OpenHandlesThePrinterAndItsDeviceFollowARename) {
    auto& spooler = kv::platform::CurrentSpooler();
    const std::wstring from = kv470emu::EmuQueue::UniqueName(L"KV470 Follow From");
    const std::wstring to = kv470emu::EmuQueue::UniqueName(L"KV470 Follow To");
    kv470emu::EmuQueue queue(from);
    ASSERT_TRUE(queue.Ok());
    ASSERT_TRUE(queue.SetData(L"ZULDriverExLinkId", L"{follow}"));
    const std::string fromA(from.begin(), from.end()), toA(to.begin(), to.end());
    KvEmuReset(fromA.c_str());
    KvEmuReset(toA.c_str());
    ASSERT_EQ(0, KvEmuSetFirmwareVersion(fromA.c_str(), "KV10.42"));
    ASSERT_EQ(KVPE_OK, KvPePlugPrinter(from.c_str(), 0x04B8, 0x0ABC, L"FOLLOWSERIAL01"));

    std::wstring name = from;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE held = nullptr, renamer = nullptr;
    ASSERT_TRUE(spooler.OpenPrinter(&name[0], &held, nullptr));
    ASSERT_TRUE(spooler.OpenPrinter(&name[0], &renamer, &all));
    DWORD size = 0;
    spooler.GetPrinter(renamer, 2, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    ASSERT_TRUE(spooler.GetPrinter(renamer, 2, buffer.data(), size, &size));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    info->pSecurityDescriptor = nullptr;
    std::wstring target = to;
    info->pPrinterName = &target[0];
    ASSERT_TRUE(spooler.SetPrinter(renamer, 2, buffer.data(), 0));

    HANDLE probe = nullptr;
    EXPECT_FALSE(OpenPrinterW(&name[0], &probe, nullptr)) << "the old queue went though handles were open on it";
    if (probe) ClosePrinter(probe);
    for (HANDLE h : {held, renamer}) {
        DWORD needed = 0;
        spooler.GetPrinter(h, 2, nullptr, 0, &needed);
        std::vector<BYTE> now(needed + 2);
        ASSERT_TRUE(spooler.GetPrinter(h, 2, now.data(), needed, &needed));
        EXPECT_EQ(to, reinterpret_cast<PRINTER_INFO_2W*>(now.data())->pPrinterName);
        wchar_t link[64] = {};
        DWORD type = 0;
        EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS),
                  spooler.GetPrinterDataEx(h, L"PrinterDriverData", L"ZULDriverExLinkId", &type,
                                           reinterpret_cast<LPBYTE>(link), sizeof(link), &needed));
        EXPECT_STREQ(L"{follow}", link);
    }
    // Fresh handles (several: the system hands freed values out again) are all distinct.
    std::vector<HANDLE> fresh(4, nullptr);
    for (HANDLE& h : fresh) {
        ASSERT_TRUE(spooler.OpenPrinter(&target[0], &h, nullptr));
        EXPECT_NE(h, held);
        EXPECT_NE(h, renamer);
    }
    for (size_t i = 0; i < fresh.size(); ++i)
        for (size_t j = i + 1; j < fresh.size(); ++j) EXPECT_NE(fresh[i], fresh[j]);
    for (HANDLE h : fresh) EXPECT_TRUE(spooler.ClosePrinter(h));
    EXPECT_TRUE(spooler.ClosePrinter(held));

    // The printer and its device: under the new name now.
    KvEmuFirmwareInfo firmware{};
    ASSERT_EQ(0, KvEmuGetFirmware(toA.c_str(), &firmware));
    EXPECT_STREQ("KV10.42", firmware.version);
    ASSERT_EQ(0, KvEmuGetFirmware(fromA.c_str(), &firmware));
    EXPECT_STREQ("KV10.00", firmware.version) << "the old name's printer is made anew";
    EXPECT_EQ(KVPE_NOT_FOUND, KvPeUnplug(from.c_str()));
    EXPECT_EQ(KVPE_OK, KvPeUnplug(to.c_str()));

    EXPECT_TRUE(spooler.DeletePrinter(renamer));
    EXPECT_TRUE(spooler.ClosePrinter(renamer));
    EXPECT_FALSE(OpenPrinterW(&target[0], &probe, nullptr)) << "deleted";
}

// The launcher form: every start recorded with its verb; nothing elevated; answered programs
// end at once with their answer, others run as ordinary children.
TEST(PlatformEmuLauncher, StartsAreRecordedAnsweredOrRunUnelevated) {
    ASSERT_EQ(KVPE_OK, KvPeClearLaunches());
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunch(L"Maddox.exe", 7));
    DWORD exitCode = 0;
    kv::platform::LaunchRequest elevated{L"runas", L"C:\\Program Files (x86)\\Quintara\\KV470\\maddox.EXE", L"/auto \"a b\"", L"",
                                         SW_HIDE};
    ASSERT_TRUE(kv::platform::LaunchAndWait(elevated, exitCode, 20000));
    EXPECT_EQ(7u, exitCode) << "the answer, without running the program";

    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    kv::platform::LaunchRequest child{L"", std::wstring(system) + L"\\cmd.exe", L"/c exit 3", L"", SW_HIDE};
    ASSERT_TRUE(kv::platform::LaunchAndWait(child, exitCode, 20000));
    EXPECT_EQ(3u, exitCode) << "an unanswered program runs";

    DWORD error = 0;
    kv::platform::LaunchRequest missing{L"open", L"C:\\no\\such\\program.exe", L"", L"", SW_SHOWNORMAL};
    EXPECT_FALSE(kv::platform::Launch(missing, &error));
    EXPECT_NE(0u, error);

    ASSERT_EQ(3, KvPeLaunchCount());
    KvPeLaunch first{};
    ASSERT_EQ(KVPE_OK, KvPeGetLaunch(0, &first));
    EXPECT_STREQ(L"runas", first.verb);
    EXPECT_STREQ(L"/auto \"a b\"", first.parameters);
    EXPECT_EQ(SW_HIDE, first.show);
    EXPECT_TRUE(first.answered);
    KvPeLaunch second{};
    ASSERT_EQ(KVPE_OK, KvPeGetLaunch(1, &second));
    EXPECT_STREQ(L"", second.verb);
    EXPECT_FALSE(second.answered);
    EXPECT_EQ(KVPE_NOT_FOUND, KvPeGetLaunch(3, &second));
    EXPECT_EQ(KVPE_BAD_ARGUMENT, KvPeAnswerLaunch(L"", 1));
    KvPeClearLaunches();
    EXPECT_EQ(0, KvPeLaunchCount());
}

// Help files opened at a topic are journalled beside the program starts; no viewer opens.
TEST(PlatformEmuLauncher, HelpOpeningsAreRecordedWithTheirViewerAndTopic) {
    ASSERT_EQ(KVPE_OK, KvPeClearLaunches());
    const struct {
        const wchar_t* file;
        DWORD topic;
        bool html;
        const wchar_t* verb;
    } cases[] = {{L"C:\\Help\\KV470.chm", 26, true, L"htmlhelp"}, {L"C:\\Help\\KV470.hlp", 0, false, L"winhelp"},
                 {L"C:\\Help\\KV470.chm", 0x7FFFFFFF, true, L"htmlhelp"}};
    for (const auto& c : cases) EXPECT_EQ(kv::platform::OpenHelpTopic(nullptr, c.file, c.topic, c.html), nullptr);
    ASSERT_EQ(static_cast<int>(std::size(cases)), KvPeLaunchCount());
    for (DWORD i = 0; i < std::size(cases); ++i) {
        KvPeLaunch launch{};
        ASSERT_EQ(KVPE_OK, KvPeGetLaunch(i, &launch));
        EXPECT_STREQ(cases[i].verb, launch.verb);
        EXPECT_STREQ(cases[i].file, launch.file);
        EXPECT_EQ(std::to_wstring(cases[i].topic), std::wstring(launch.parameters));
    }
    KvPeClearLaunches();
}

// Runs one test of this program in a child process with the flag variable set (the child's side
// of the test runs); its exit code once it has ended (0: its checks passed).
struct ChildRun {
    bool started = false;
    DWORD pid = 0;
    DWORD code = 99;
};
ChildRun RunInAChild(const wchar_t* flag, const wchar_t* test) {
    ChildRun run;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + test;
    SetEnvironmentVariableW(flag, L"1");
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    run.started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != FALSE;
    SetEnvironmentVariableW(flag, nullptr);
    if (!run.started) return run;
    run.pid = pi.dwProcessId;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &run.code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return run;
}

// A second process that names the same control folder sees the same devices and jobs.
TEST(PlatformEmuShared, ProcessesOfOneFolderShareDevicesAndJobs) {
    wchar_t flag[8] = {};
    if (GetEnvironmentVariableW(L"KVPE_TEST_CHILD", flag, 8) > 0) {
        // The child: sees the parent's device, adds a job for the parent to see.
        KvUsbDeviceRecord devices[4];
        DWORD count = 0;
        ASSERT_TRUE(kv::platform::CurrentForms().EnumUsbInterfaces(&kUsbPrintClass, devices, 4, &count));
        ASSERT_EQ(count, 1u);
        ASSERT_STREQ(devices[0].printerName, L"KV470 Parent");
        DWORD job = 0;
        ASSERT_EQ(KvPeAddJob(L"KV470 Child", L"from the child", 10, &job), KVPE_OK);
        return;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kvpe_shared_" + std::to_wstring(GetCurrentProcessId());
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, folder.c_str());
    ASSERT_EQ(KvPeReset(), KVPE_OK);
    ASSERT_EQ(KvPePlugPrinter(L"KV470 Parent", 0x04b8, 0x4700, L"PARENT1"), KVPE_OK);

    const ChildRun child = RunInAChild(L"KVPE_TEST_CHILD", L"PlatformEmuShared.ProcessesOfOneFolderShareDevicesAndJobs");
    ASSERT_TRUE(child.started);
    EXPECT_EQ(child.code, 0u) << "the child saw the parent's device";
    EXPECT_EQ(KvPeJobCount(L"KV470 Child"), 1u);

    // Back to this process's private state, which holds neither.
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
    EXPECT_EQ(KvPeJobCount(L"KV470 Child"), 0u);
    DeleteFileW((folder + L"\\platformemu.state").c_str());
    RemoveDirectoryW(folder.c_str());
}

// Two programs that run at the same time, each in an emulated platform of its own (its own
// control folder, or none: the process's private state), do not see each other's printers or
// jobs: each plugs a printer and queues a job, waits until the other has done the same, and
// then finds only its own.
TEST(PlatformEmuShared, ProgramsOfTheirOwnNamespacesDoNotSeeEachOthersPrinters) {
    const std::wstring parent = std::to_wstring(GetCurrentProcessId());
    wchar_t tag[8] = {}, parentId[16] = {};
    if (GetEnvironmentVariableW(L"KVPE_TEST_OWN", tag, 8) > 0 &&
        GetEnvironmentVariableW(L"KVPE_TEST_PARENT", parentId, 16) > 0) {
        // A child: plugs "KV470 <tag>" and queues a job on it, tells the parent, waits for the go.
        const std::wstring mine = std::wstring(L"KV470 ") + tag;
        ASSERT_EQ(KvPeReset(), KVPE_OK);
        ASSERT_EQ(KvPePlugPrinter(mine.c_str(), 0x04b8, 0x4700, (std::wstring(L"SER") + tag).c_str()), KVPE_OK);
        DWORD job = 0;
        ASSERT_EQ(KvPeAddJob(mine.c_str(), L"own page", 10, &job), KVPE_OK);
        kv::platform::UniqueHandle plugged(
            OpenEventW(EVENT_MODIFY_STATE, FALSE, (std::wstring(L"kvpe_own_") + parentId + L"_" + tag).c_str()));
        kv::platform::UniqueHandle go(OpenEventW(SYNCHRONIZE, FALSE, (std::wstring(L"kvpe_own_") + parentId + L"_go").c_str()));
        ASSERT_TRUE(plugged && go);
        SetEvent(plugged.get());
        ASSERT_EQ(WaitForSingleObject(go.get(), 60000), WAIT_OBJECT_0);
        std::vector<kv::platform::UsbDeviceInterface> devices;
        ASSERT_TRUE(kv::platform::CurrentUsbDeviceList().Enumerate(kUsbPrintClass, devices));
        ASSERT_EQ(devices.size(), 1u) << "only this program's printer";
        EXPECT_EQ(devices[0].serialNumber, std::wstring(L"SER") + tag);
        const std::wstring other = std::wstring(L"KV470 ") + (tag[0] == L'A' ? L"B" : L"A");
        EXPECT_EQ(KvPeJobCount(mine.c_str()), 1u);
        EXPECT_EQ(KvPeJobCount(other.c_str()), 0u) << "the other program's job";
        return;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const struct {
        const char* what;
        bool folders;  // a control folder each, else none (private state)
    } cases[] = {{"a control folder each", true}, {"no control folder", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kv::platform::UniqueHandle go(CreateEventW(nullptr, TRUE, FALSE, (L"kvpe_own_" + parent + L"_go").c_str()));
        ASSERT_TRUE(go);
        struct Child {
            const wchar_t* tag;
            std::wstring folder;
            kv::platform::UniqueHandle plugged, process;
        } children[] = {{L"A", {}, {}, {}}, {L"B", {}, {}, {}}};
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        SetEnvironmentVariableW(L"KVPE_TEST_PARENT", parent.c_str());
        for (Child& child : children) {
            child.plugged.reset(CreateEventW(nullptr, TRUE, FALSE, (L"kvpe_own_" + parent + L"_" + child.tag).c_str()));
            ASSERT_TRUE(child.plugged);
            if (c.folders) {
                child.folder = std::wstring(temp) + L"kvpe_own_" + parent + L"_" + child.tag;
                CreateDirectoryW(child.folder.c_str(), nullptr);
            }
            SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, c.folders ? child.folder.c_str() : nullptr);
            SetEnvironmentVariableW(L"KVPE_TEST_OWN", child.tag);
            std::wstring command = L"\"" + std::wstring(self) +
                                   L"\" --gtest_filter=PlatformEmuShared.ProgramsOfTheirOwnNamespacesDoNotSeeEachOthersPrinters";
            STARTUPINFOW si{};
            si.cb = sizeof(si);
            PROCESS_INFORMATION pi{};
            const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
            SetEnvironmentVariableW(L"KVPE_TEST_OWN", nullptr);
            SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
            ASSERT_TRUE(started) << GetLastError();
            CloseHandle(pi.hThread);
            child.process.reset(pi.hProcess);
        }
        SetEnvironmentVariableW(L"KVPE_TEST_PARENT", nullptr);
        // Both have plugged their printer before either looks.
        for (Child& child : children) {
            const HANDLE either[2] = {child.plugged.get(), child.process.get()};
            EXPECT_EQ(WaitForMultipleObjects(2, either, FALSE, 60000), WAIT_OBJECT_0) << "child " << child.tag[0] << " plugged";
        }
        SetEvent(go.get());
        for (Child& child : children) {
            ASSERT_EQ(WaitForSingleObject(child.process.get(), 60000), WAIT_OBJECT_0);
            DWORD code = 99;
            GetExitCodeProcess(child.process.get(), &code);
            EXPECT_EQ(code, 0u) << "child " << static_cast<char>(child.tag[0]) << " saw only its own printer and job";
            if (c.folders) {
                DeleteFileW((child.folder + L"\\platformemu.state").c_str());
                RemoveDirectoryW(child.folder.c_str());
            }
        }
        // Nor does this program see either.
        EXPECT_EQ(KvPeJobCount(L"KV470 A"), 0u);
        EXPECT_EQ(KvPeJobCount(L"KV470 B"), 0u);
    }
}

// The shell's answers to notification-icon calls: one icon per window and id, no change or
// removal of an icon not there, no record of a size the shell does not know, and adds that
// fail while a test says the shell is not there yet. Every call is journaled with its answer.
TEST(PlatformEmuNotifyIcons, TheIconsAreKeptAsTheShellKeepsThem) {
    ASSERT_EQ(KVPE_OK, KvPeClearNotifyIcons());
    const HWND window = CreateWindowExW(0, L"STATIC", L"icons", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    struct Case {
        const char* what;
        DWORD message;
        UINT id;
        UINT flags;
        const wchar_t* tip;
        DWORD size;  // 0: the whole record
        BOOL answer;
        int iconsAfter;
    } cases[] = {
        {"add", NIM_ADD, 1, NIF_MESSAGE | NIF_ICON | NIF_TIP, L"KV470 one", 0, TRUE, 1},
        {"the same icon again", NIM_ADD, 1, NIF_TIP, L"again", 0, FALSE, 1},
        {"another id of the window", NIM_ADD, 2, NIF_TIP, L"KV470 two", NOTIFYICONDATAW_V1_SIZE, TRUE, 2},
        {"a new tip", NIM_MODIFY, 1, NIF_TIP, L"KV470 one, printing", 0, TRUE, 2},
        {"a change of an icon not there", NIM_MODIFY, 9, NIF_TIP, L"none", 0, FALSE, 2},
        {"a record too small", NIM_ADD, 3, NIF_TIP, L"small", NOTIFYICONDATAW_V1_SIZE - 4, FALSE, 2},
        {"a record too large", NIM_ADD, 3, NIF_TIP, L"large", sizeof(NOTIFYICONDATAW) + 4, FALSE, 2},
        {"the version", NIM_SETVERSION, 1, 0, L"", 0, TRUE, 2},
        {"focus on an icon not there", NIM_SETFOCUS, 9, 0, L"", 0, FALSE, 2},
        {"a message the shell does not know", 0x77, 1, 0, L"", 0, FALSE, 2},
        {"remove", NIM_DELETE, 2, 0, L"", 0, TRUE, 1},
        {"remove again", NIM_DELETE, 2, 0, L"", 0, FALSE, 1},
    };
    for (const Case& c : cases) {
        NOTIFYICONDATAW data{};
        data.cbSize = c.size != 0 ? c.size : sizeof data;
        data.hWnd = window;
        data.uID = c.id;
        data.uFlags = c.flags;
        data.uCallbackMessage = WM_APP + 5;
        data.hIcon = icon;
        data.uVersion = NOTIFYICON_VERSION_4;
        lstrcpynW(data.szTip, c.tip, 128);
        EXPECT_EQ(c.answer, kv::platform::NotifyIcon(c.message, data)) << c.what;
        EXPECT_EQ(c.iconsAfter, KvPeNotifyIconCount()) << c.what;
    }
    KvPeNotifyIcon shown{};
    ASSERT_EQ(KVPE_OK, KvPeFindNotifyIcon(window, 1, &shown));
    EXPECT_EQ(GetCurrentProcessId(), shown.processId);
    EXPECT_STREQ(L"KV470 one, printing", shown.tip) << "the last tip set";
    EXPECT_EQ(static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP), shown.flags);
    EXPECT_EQ(static_cast<UINT>(WM_APP + 5), shown.callbackMessage);
    EXPECT_TRUE(shown.hasIcon);
    EXPECT_EQ(static_cast<UINT>(NOTIFYICON_VERSION_4), shown.version);
    EXPECT_EQ(KVPE_NOT_FOUND, KvPeFindNotifyIcon(window, 2, &shown));
    ASSERT_EQ(static_cast<int>(std::size(cases)), KvPeNotifyIconCallCount());
    for (DWORD i = 0; i < std::size(cases); ++i) {
        KvPeNotifyIconCall call{};
        ASSERT_EQ(KVPE_OK, KvPeGetNotifyIconCall(i, &call));
        EXPECT_EQ(cases[i].message, call.message) << cases[i].what;
        EXPECT_EQ(cases[i].answer, call.result) << cases[i].what;
        EXPECT_EQ(cases[i].size != 0 ? cases[i].size : static_cast<DWORD>(sizeof(NOTIFYICONDATAW)), call.size) << cases[i].what;
        if (call.size < NOTIFYICONDATAW_V1_SIZE || call.size > sizeof(NOTIFYICONDATAW)) continue;  // not a record: its size only
        EXPECT_EQ(cases[i].id, call.id) << cases[i].what;
        EXPECT_EQ(reinterpret_cast<ULONG_PTR>(window), call.window) << cases[i].what;
        EXPECT_STREQ((cases[i].flags & NIF_TIP) ? cases[i].tip : L"", call.tip) << cases[i].what;
    }
    // While the shell is not there yet an add fails, and only as often as asked.
    ASSERT_EQ(KVPE_OK, KvPeFailNotifyIconAdds(1));
    NOTIFYICONDATAW late{};
    late.cbSize = sizeof late;
    late.hWnd = window;
    late.uID = 5;
    EXPECT_FALSE(kv::platform::NotifyIcon(NIM_ADD, late)) << "the shell is not there yet";
    EXPECT_TRUE(kv::platform::NotifyIcon(NIM_ADD, late)) << "the next try";
    EXPECT_EQ(2, KvPeNotifyIconCount());
    ASSERT_EQ(KVPE_OK, KvPeClearNotifyIcons());
    EXPECT_EQ(0, KvPeNotifyIconCount());
    EXPECT_EQ(0, KvPeNotifyIconCallCount());
    DestroyWindow(window);
}

// What a child process of the same control folder starts, opens and shows is read here: each
// start with the child's process id, answered by the folder's answers (one for the parameters
// before one for the file alone, the process's own before both) or run for real.
TEST(PlatformEmuShared, AChildsStartsOpeningsAndIconsAreReadByTheTest) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring cmd = std::wstring(system) + L"\\cmd.exe";
    wchar_t flag[8] = {};
    if (GetEnvironmentVariableW(L"KVPE_TEST_JOURNAL_CHILD", flag, 8) > 0) {
        DWORD exitCode = 0;
        kv::platform::LaunchRequest byParameters{L"", L"C:\\Tools\\MADDOX.exe", L"/x", L"", SW_HIDE};
        ASSERT_TRUE(kv::platform::LaunchAndWait(byParameters, exitCode, 20000));
        EXPECT_EQ(5u, exitCode);
        kv::platform::LaunchRequest byFile{L"runas", L"D:\\maddox.exe", L"/other", L"", SW_HIDE};
        ASSERT_TRUE(kv::platform::LaunchAndWait(byFile, exitCode, 20000));
        EXPECT_EQ(6u, exitCode);
        ASSERT_EQ(KVPE_OK, KvPeAnswerLaunch(L"cmd.exe", 9));
        kv::platform::LaunchRequest own{L"open", cmd, L"/c exit 4", L"", SW_HIDE};
        ASSERT_TRUE(kv::platform::LaunchAndWait(own, exitCode, 20000));
        EXPECT_EQ(9u, exitCode) << "the process's own answer";
        KvPeClearLaunches();
        kv::platform::LaunchRequest real{L"open", cmd, L"/c exit 3", L"", SW_HIDE};
        ASSERT_TRUE(kv::platform::LaunchAndWait(real, exitCode, 20000));
        EXPECT_EQ(3u, exitCode) << "no answer for these parameters: it ran";
        kv::platform::OpenHelpTopic(nullptr, L"C:\\Help\\KV470.chm", 31, true);
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = GetDesktopWindow();
        data.uID = 0x4b56;
        data.uFlags = NIF_TIP;
        lstrcpynW(data.szTip, L"from the child", 128);
        ASSERT_TRUE(kv::platform::NotifyIcon(NIM_ADD, data));
        return;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kvpe_journal_" + std::to_wstring(GetCurrentProcessId());
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, folder.c_str());
    struct Private {  // the process's own state again, also when a check stops the test
        ~Private() { SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr); }
    } back;
    ASSERT_EQ(KvPeReset(), KVPE_OK);
    ASSERT_EQ(KVPE_OK, KvPeAnswerSharedLaunch(L"maddox.exe", nullptr, 6));
    ASSERT_EQ(KVPE_OK, KvPeAnswerSharedLaunch(L"C:\\Elsewhere\\Maddox.EXE", L"/x", 5));
    ASSERT_EQ(KVPE_OK, KvPeAnswerSharedLaunch(L"cmd.exe", L"/c exit 4", 2)) << "the child's own answer goes first";
    EXPECT_EQ(KVPE_BAD_ARGUMENT, KvPeAnswerSharedLaunch(L"", nullptr, 1));

    const ChildRun child =
        RunInAChild(L"KVPE_TEST_JOURNAL_CHILD", L"PlatformEmuShared.AChildsStartsOpeningsAndIconsAreReadByTheTest");
    ASSERT_TRUE(child.started);
    EXPECT_EQ(child.code, 0u) << "the child's starts had the answers expected";
    const struct {
        const wchar_t* verb;
        const wchar_t* file;
        const wchar_t* parameters;
        BOOL answered;
    } expected[] = {
        {L"", L"C:\\Tools\\MADDOX.exe", L"/x", TRUE},
        {L"runas", L"D:\\maddox.exe", L"/other", TRUE},
        {L"open", cmd.c_str(), L"/c exit 4", TRUE},
        {L"open", cmd.c_str(), L"/c exit 3", FALSE},
        {L"htmlhelp", L"C:\\Help\\KV470.chm", L"31", TRUE},
    };
    ASSERT_EQ(static_cast<int>(std::size(expected)), KvPeSharedLaunchCount());
    for (DWORD i = 0; i < std::size(expected); ++i) {
        KvPeSharedLaunch entry{};
        ASSERT_EQ(KVPE_OK, KvPeGetSharedLaunch(i, &entry));
        EXPECT_EQ(child.pid, entry.processId) << i;
        EXPECT_STREQ(expected[i].verb, entry.launch.verb) << i;
        EXPECT_STREQ(expected[i].file, entry.launch.file) << i;
        EXPECT_STREQ(expected[i].parameters, entry.launch.parameters) << i;
        EXPECT_EQ(expected[i].answered, entry.launch.answered) << i;
    }
    KvPeSharedLaunch none{};
    EXPECT_EQ(KVPE_NOT_FOUND, KvPeGetSharedLaunch(static_cast<DWORD>(std::size(expected)), &none));
    EXPECT_EQ(0, KvPeLaunchCount()) << "this process started nothing";
    KvPeNotifyIcon icon{};
    ASSERT_EQ(KVPE_OK, KvPeFindNotifyIcon(GetDesktopWindow(), 0x4b56, &icon)) << "the child's icon";
    EXPECT_EQ(child.pid, icon.processId);
    EXPECT_STREQ(L"from the child", icon.tip);
    ASSERT_EQ(KVPE_OK, KvPeClearSharedLaunches());
    EXPECT_EQ(0, KvPeSharedLaunchCount());

    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
    EXPECT_EQ(0, KvPeNotifyIconCount()) << "this process's private state holds none";
    DeleteFileW((folder + L"\\platformemu.state").c_str());
    RemoveDirectoryW(folder.c_str());
}

// The session form: the active session and its user, a session only listed processes belong to
// (its user, no token), the process list with each token's user, starts refused with a token that
// refuses them, and both kinds of start journaled with who they ran as.
TEST(PlatformEmuSessions, SessionsUsersAndProcessesAreTheOnesSet) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kvpe_session_" + std::to_wstring(GetCurrentProcessId());
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, folder.c_str());
    struct Private {  // the process's own state again, also when a check stops the test
        ~Private() { SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr); }
    } back;
    ASSERT_EQ(KvPeReset(), KVPE_OK);
    EXPECT_EQ(kv::platform::ActiveConsoleSessionId(), 1u) << "the console session, no one logged on";
    HANDLE token = nullptr;
    EXPECT_FALSE(kv::platform::QuerySessionUserToken(1, &token)) << "no user, no token";
    ASSERT_EQ(KvPeSetSessionUser(2, L"Alice", L"KVDOM", L"S-1-5-21-9-1001"), KVPE_OK);
    KvPeUserProcess list[2] = {};
    list[0].processId = 4100;
    list[0].session = 2;
    lstrcpynW(list[0].user, L"alice", 64);
    lstrcpynW(list[0].domain, L"KVDOM", 64);
    lstrcpynW(list[0].sid, L"S-1-5-21-9-1001", 96);
    list[1].processId = 4200;
    list[1].session = 5;
    lstrcpynW(list[1].user, L"bob", 64);
    lstrcpynW(list[1].domain, L"KVDOM", 64);
    list[1].refusesStarts = TRUE;
    ASSERT_EQ(KvPeSetUserProcesses(list, 2), KVPE_OK);
    EXPECT_EQ(KvPeSetUserProcesses(list, 17), KVPE_FULL);
    EXPECT_EQ(kv::platform::ActiveConsoleSessionId(), 2u);

    const struct {
        DWORD session;
        int infoClass;
        bool answers;
        const wchar_t* text;  // null: the session id
    } texts[] = {{2, 5, true, L"Alice"}, {2, 7, true, L"KVDOM"}, {0xFFFFFFFF, 5, true, L"Alice"}, {2, 4, true, nullptr},
                 {5, 5, true, L"bob"},   {9, 5, false, L""},     {2, 6, false, L""}};
    for (const auto& t : texts) {
        wchar_t* text = nullptr;
        DWORD bytes = 0;
        ASSERT_EQ(t.answers, kv::platform::QuerySessionText(t.session, t.infoClass, &text, &bytes) != FALSE)
            << t.session << "/" << t.infoClass;
        if (!t.answers) continue;
        if (t.text == nullptr) {
            ASSERT_EQ(bytes, sizeof(DWORD));
            EXPECT_EQ(*reinterpret_cast<DWORD*>(text), t.session);
        } else {
            EXPECT_STREQ(text, t.text);
            EXPECT_EQ(bytes, (wcslen(t.text) + 1) * sizeof(wchar_t));
        }
        kv::platform::FreeSessionText(text);
    }
    EXPECT_FALSE(kv::platform::QuerySessionUserToken(5, &token)) << "bob's session has no token";
    ASSERT_TRUE(kv::platform::QuerySessionUserToken(2, &token));
    std::wstring name, domain;
    ASSERT_TRUE(kv::platform::TokenAccount(token, name, domain));
    EXPECT_EQ(name, L"Alice");
    EXPECT_EQ(kv::platform::TokenUserSid(token), L"S-1-5-21-9-1001");
    HANDLE primary = nullptr;
    ASSERT_TRUE(kv::platform::DuplicatePrimaryToken(token, &primary));
    CloseHandle(token);

    DWORD ids[8] = {};
    ASSERT_EQ(kv::platform::ListProcessIds(ids, 8), 2);
    EXPECT_EQ(ids[0], 4100u);
    EXPECT_EQ(ids[1], 4200u);
    EXPECT_EQ(kv::platform::ListProcessIds(ids, 1), 1) << "as many as fit";
    DWORD session = 0;
    EXPECT_TRUE(kv::platform::SessionOfProcess(4200, &session));
    EXPECT_EQ(session, 5u);
    EXPECT_FALSE(kv::platform::SessionOfProcess(4300, &session));
    HANDLE bobs = nullptr;
    EXPECT_FALSE(kv::platform::OpenProcessTokenById(4300, TOKEN_QUERY, &bobs)) << "not listed";
    ASSERT_TRUE(kv::platform::OpenProcessTokenById(4200, TOKEN_QUERY, &bobs));
    ASSERT_TRUE(kv::platform::TokenAccount(bobs, name, domain));
    EXPECT_EQ(name, L"bob");

    ASSERT_EQ(KvPeClearSharedLaunches(), KVPE_OK);
    ASSERT_EQ(KvPeAnswerSharedLaunch(L"maddox.exe", nullptr, 7), KVPE_OK);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring refused = L"\"C:\\Tools\\Maddox.exe\" /p";
    EXPECT_FALSE(kv::platform::StartProcessAsUser(bobs, &refused[0], 0, nullptr, &si, &pi)) << "bob's token refuses starts";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(bobs);
    wchar_t desktop[] = L"winsta0\\default";
    si.lpDesktop = desktop;
    std::wstring asUser = L"\"C:\\Tools\\Maddox.exe\"   /p \"a b\"";
    ASSERT_TRUE(kv::platform::StartProcessAsUser(primary, &asUser[0], CREATE_UNICODE_ENVIRONMENT, nullptr, &si, &pi));
    DWORD code = 0;
    WaitForSingleObject(pi.hProcess, 30000);
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 7u) << "answered";
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    si.lpDesktop = nullptr;
    std::wstring plain = std::wstring(system) + L"\\cmd.exe /c exit 5";
    ASSERT_TRUE(kv::platform::StartProcess(&plain[0], CREATE_NO_WINDOW, &si, &pi));
    WaitForSingleObject(pi.hProcess, 30000);
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 5u) << "run for real";
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(primary);

    ASSERT_EQ(KvPeSharedLaunchCount(), 2) << "the refused start is not journaled";
    KvPeSharedLaunch first{}, second{};
    ASSERT_EQ(KvPeGetSharedLaunch(0, &first), KVPE_OK);
    ASSERT_EQ(KvPeGetSharedLaunch(1, &second), KVPE_OK);
    EXPECT_STREQ(first.launch.verb, L"asuser");
    EXPECT_STREQ(first.launch.file, L"C:\\Tools\\Maddox.exe");
    EXPECT_STREQ(first.launch.parameters, L"/p \"a b\"");
    EXPECT_TRUE(first.launch.answered);
    EXPECT_STREQ(first.user, L"Alice");
    EXPECT_STREQ(first.domain, L"KVDOM");
    EXPECT_EQ(first.session, 2u);
    EXPECT_EQ(first.tokenProcess, 0u) << "the session's token";
    EXPECT_STREQ(first.desktop, L"winsta0\\default");
    EXPECT_STREQ(second.launch.verb, L"process");
    EXPECT_EQ(std::wstring(system) + L"\\cmd.exe", std::wstring(second.launch.file));
    EXPECT_STREQ(second.launch.parameters, L"/c exit 5");
    EXPECT_FALSE(second.launch.answered);
    EXPECT_STREQ(second.user, L"");

    ASSERT_EQ(KvPeRefuseSessionToken(TRUE), KVPE_OK);
    EXPECT_FALSE(kv::platform::QuerySessionUserToken(2, &token)) << "refused";
    ASSERT_EQ(KvPeSetSessionUser(2, nullptr, nullptr, nullptr), KVPE_OK);
    wchar_t* text = nullptr;
    DWORD bytes = 0;
    ASSERT_TRUE(kv::platform::QuerySessionText(2, 5, &text, &bytes));
    EXPECT_STREQ(text, L"") << "no one logged on";
    kv::platform::FreeSessionText(text);
    EXPECT_EQ(KvPeSetSessionUser(2, std::wstring(64, L'x').c_str(), nullptr, nullptr), KVPE_BAD_ARGUMENT);
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
    DeleteFileW((folder + L"\\platformemu.state").c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

namespace {

// A recorded page keeps the DEVMODE in force when it ended, private part and all: CreateDC's,
// or the last ResetDC's; so does its copy in a shared control folder.
TEST(PlatformEmuDc, ARecordedPageKeepsTheDevmodeInForceWithItsPrivatePart) {
    ASSERT_EQ(KvPeClearDcPages(), KVPE_OK);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kvpe_dcdevmode_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, folder.c_str());
    KvPeClearSharedDcPages();
    kv470emu::EmuQueue queue(kv470emu::EmuQueue::UniqueName(L"KV devmode check"));
    ASSERT_TRUE(queue.Ok());
    struct Case {
        const char* what;
        bool reset;      // a ResetDC with the second DEVMODE before the page
        BYTE expected;   // the private part's first byte
        SHORT orientation;
    };
    const Case cases[] = {{"CreateDC's", false, 0x11, DMORIENT_PORTRAIT}, {"ResetDC's", true, 0x22, DMORIENT_LANDSCAPE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> first(sizeof(DEVMODEW) + 8, 0), second(sizeof(DEVMODEW) + 8, 0);
        auto* one = reinterpret_cast<DEVMODEW*>(first.data());
        auto* two = reinterpret_cast<DEVMODEW*>(second.data());
        for (DEVMODEW* d : {one, two}) {
            d->dmSize = sizeof(DEVMODEW);
            d->dmDriverExtra = 8;
            d->dmFields = DM_ORIENTATION;
        }
        one->dmOrientation = DMORIENT_PORTRAIT;
        two->dmOrientation = DMORIENT_LANDSCAPE;
        first[sizeof(DEVMODEW)] = 0x11;
        second[sizeof(DEVMODEW)] = 0x22;
        HDC dc = kv::platform::CreatePrinterDC(queue.Name().c_str(), queue.Name().c_str(), one);
        ASSERT_NE(dc, nullptr);
        if (c.reset) {
            ASSERT_NE(kv::platform::ResetPrinterDC(dc, two), nullptr);
        }
        DOCINFOW doc{};
        doc.cbSize = sizeof(doc);
        doc.lpszDocName = L"devmode";
        ASSERT_GT(kv::platform::StartPrinterDoc(dc, &doc), 0);
        ASSERT_GT(kv::platform::StartPrinterPage(dc), 0);
        ASSERT_GT(kv::platform::EndPrinterPage(dc), 0);
        kv::platform::EndPrinterDoc(dc);
        kv::platform::DeletePrinterDC(dc);
        const DWORD index = KvPeDcPageCount() - 1;
        DWORD size = 0;
        ASSERT_EQ(KvPeGetDcPageDevmode(index, nullptr, &size), KVPE_OK);
        ASSERT_EQ(size, sizeof(DEVMODEW) + 8);
        std::vector<BYTE> back(size - 1);
        DWORD small = size - 1;
        EXPECT_EQ(KvPeGetDcPageDevmode(index, back.data(), &small), KVPE_BAD_ARGUMENT);
        EXPECT_EQ(small, size);
        back.assign(size, 0);
        ASSERT_EQ(KvPeGetDcPageDevmode(index, back.data(), &size), KVPE_OK);
        EXPECT_EQ(back[sizeof(DEVMODEW)], c.expected);
        EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(back.data())->dmOrientation, c.orientation);
        // The shared page: the same DEVMODE behind its pixels.
        const DWORD shared = KvPeSharedDcPageCount() - 1;
        DWORD sharedSize = 0;
        ASSERT_EQ(KvPeGetSharedDcPageDevmode(shared, nullptr, &sharedSize), KVPE_OK);
        ASSERT_EQ(sharedSize, size);
        DWORD tooSmall = size - 1;
        EXPECT_EQ(KvPeGetSharedDcPageDevmode(shared, back.data(), &tooSmall), KVPE_BAD_ARGUMENT);
        EXPECT_EQ(tooSmall, size);
        std::vector<BYTE> sharedBack(size, 0);
        ASSERT_EQ(KvPeGetSharedDcPageDevmode(shared, sharedBack.data(), &sharedSize), KVPE_OK);
        EXPECT_EQ(sharedBack, back);
    }
    DWORD size = 0;
    EXPECT_EQ(KvPeGetDcPageDevmode(KvPeDcPageCount(), nullptr, &size), KVPE_NOT_FOUND);
    EXPECT_EQ(KvPeGetDcPageDevmode(0, nullptr, nullptr), KVPE_BAD_ARGUMENT);
    EXPECT_EQ(KvPeGetSharedDcPageDevmode(KvPeSharedDcPageCount(), nullptr, &size), KVPE_NOT_FOUND);
    EXPECT_EQ(KvPeGetSharedDcPageDevmode(0, nullptr, nullptr), KVPE_BAD_ARGUMENT);
    KvPeClearSharedDcPages();
    SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
    RemoveDirectoryW((folder + L"\\dcpages").c_str());
    RemoveDirectoryW(folder.c_str());
    KvPeClearDcPages();
}

}  // namespace
