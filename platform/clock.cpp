#include "platform/clock.h"

#ifdef _WIN32
#include "platform/emulated_forms.h"
#include "platform/system_library.h"
#endif

#include <chrono>
#include <thread>

namespace kv::platform {

namespace {

#ifdef _WIN32
// A window thread's message wait and look, bound on first use (platform/system_library.h): a
// module that links the clock (every module of the suite) imports nothing of user32, so a
// process that never opens a window never loads it (under Wine user32 brings the window
// system, FreeType and fontconfig: 4.1 MiB of kvchain.exe's peak working set).
SystemLibrary g_user32{L"user32.dll"};
constexpr char k_MsgWaitForMultipleObjectsEx[] = "MsgWaitForMultipleObjectsEx";
constexpr char k_PeekMessageW[] = "PeekMessageW";
using BoundMsgWait = BoundFunction<decltype(&::MsgWaitForMultipleObjectsEx), g_user32, k_MsgWaitForMultipleObjectsEx,
                                   BindFailure::MinusOne>;
using BoundPeekMessage = BoundFunction<decltype(&::PeekMessageW), g_user32, k_PeekMessageW, BindFailure::Zero>;
#endif

class RealClock : public Clock {
public:
    uint64_t NowMs() override {
#ifdef _WIN32
        return GetTickCount64();
#else
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
#endif
    }
    void SleepMs(uint32_t ms) override {
#ifdef _WIN32
        Sleep(ms);
#else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
#endif
    }
#ifdef _WIN32
    DWORD WaitForObject(HANDLE handle, DWORD timeoutMs) override { return WaitForSingleObject(handle, timeoutMs); }
    DWORD WaitForObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs) override {
        return WaitForMultipleObjects(count, handles, waitAll, timeoutMs);
    }
#endif
};

#ifdef _WIN32
// A clock served by a forms record (the emulated platform's).
class FormsClock : public Clock {
public:
    explicit FormsClock(const KvPlatformForms& forms) : m_forms(forms) {}
    uint64_t NowMs() override { return m_forms.GetTickCount64(); }
    void SleepMs(uint32_t ms) override { m_forms.Sleep(ms); }
    DWORD WaitForObject(HANDLE handle, DWORD timeoutMs) override
    {
        return m_forms.WaitForMultipleObjects(1, &handle, TRUE, timeoutMs);
    }
    DWORD WaitForObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs) override
    {
        return m_forms.WaitForMultipleObjects(count, handles, waitAll, timeoutMs);
    }
    BOOL SleepCondition(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD timeoutMs, ULONG flags) override
    {
        return m_forms.SleepConditionVariableSRW(condition, lock, timeoutMs, flags);
    }
    DWORD WaitForMessages(DWORD count, const HANDLE* handles, DWORD timeoutMs, DWORD wakeMask, DWORD flags) override
    {
        return m_forms.MsgWaitForMultipleObjectsEx(count, handles, timeoutMs, wakeMask, flags);
    }
    void WallTime(FILETIME* utc) override { m_forms.GetSystemTimeAsFileTime(utc); }
    DWORD TimeZone(TIME_ZONE_INFORMATION* zone) override { return m_forms.GetTimeZoneInformation(zone); }

private:
    const KvPlatformForms& m_forms;
};
#endif

std::atomic<Clock*> g_current{nullptr};

}  // namespace

Clock& SystemClock() {
    static RealClock clock;
    return clock;
}

Clock& CurrentClock() {
    Clock* c = g_current.load();
    if (c != nullptr) return *c;
#ifdef _WIN32
    if (EmulatedForms() != nullptr) {
        static FormsClock emulated(CurrentForms());
        return emulated;
    }
#endif
    return SystemClock();
}

ScopedClock::ScopedClock(Clock& clock) : m_previous(g_current.exchange(&clock)) {}
ScopedClock::~ScopedClock() { g_current.store(m_previous); }

void ManualClock::SleepMs(uint32_t ms) {
    m_now += ms;
    m_slept += ms;
    std::this_thread::yield();
}

#ifdef _WIN32
BOOL Clock::SleepCondition(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD timeoutMs, ULONG flags)
{
    return SleepConditionVariableSRW(condition, lock, timeoutMs, flags);
}

DWORD Clock::WaitForMessages(DWORD count, const HANDLE* handles, DWORD timeoutMs, DWORD wakeMask, DWORD flags)
{
    return BoundMsgWait::Call(count, handles, timeoutMs, wakeMask, flags);
}

BOOL GetMessageThroughClock(MSG* msg)
{
    Clock& clock = CurrentClock();
    // Peek takes what was sent to the thread and the next posted message; the wait then wakes for
    // any input that came after that look.
    while (!BoundPeekMessage::Call(msg, nullptr, 0, 0, PM_REMOVE))
        clock.WaitForMessages(0, nullptr, INFINITE, QS_ALLINPUT, 0);
    return msg->message != WM_QUIT;
}

void Clock::WallTime(FILETIME* utc) { GetSystemTimeAsFileTime(utc); }

DWORD Clock::TimeZone(TIME_ZONE_INFORMATION* zone) { return GetTimeZoneInformation(zone); }

FILETIME WallTimeUtc()
{
    FILETIME utc{};
    CurrentClock().WallTime(&utc);
    return utc;
}

SYSTEMTIME LocalTimeNow()
{
    Clock& clock = CurrentClock();
    FILETIME utc{};
    clock.WallTime(&utc);
    TIME_ZONE_INFORMATION zone{};
    clock.TimeZone(&zone);
    SYSTEMTIME universal{}, local{};
    FileTimeToSystemTime(&utc, &universal);
    if (!SystemTimeToTzSpecificLocalTime(&zone, &universal, &local)) local = universal;
    return local;
}

int64_t UnixTimeNow()
{
    const FILETIME utc = WallTimeUtc();
    const uint64_t ticks = (static_cast<uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
    return static_cast<int64_t>(ticks / 10000000ull) - 11644473600ll;
}

BOOL ManualClock::SleepCondition(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD timeoutMs, ULONG flags)
{
    if (timeoutMs == INFINITE) return SleepConditionVariableSRW(condition, lock, INFINITE, flags);
    if (SleepConditionVariableSRW(condition, lock, 0, flags)) return TRUE;
    m_now += timeoutMs;
    m_slept += timeoutMs;
    SetLastError(ERROR_TIMEOUT);
    return FALSE;
}

DWORD ManualClock::WaitForMessages(DWORD count, const HANDLE* handles, DWORD timeoutMs, DWORD wakeMask, DWORD flags)
{
    if (timeoutMs == INFINITE) return BoundMsgWait::Call(count, handles, INFINITE, wakeMask, flags);
    const DWORD r = BoundMsgWait::Call(count, handles, 0, wakeMask, flags);
    if (r == WAIT_TIMEOUT) {
        m_now += timeoutMs;
        m_slept += timeoutMs;
    }
    return r;
}

DWORD ManualClock::WaitForObject(HANDLE handle, DWORD timeoutMs) {
    return WaitForObjects(1, &handle, TRUE, timeoutMs);
}

DWORD ManualClock::WaitForObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs) {
    if (timeoutMs == INFINITE) return WaitForMultipleObjects(count, handles, waitAll, INFINITE);
    DWORD r = WaitForMultipleObjects(count, handles, waitAll, 0);
    if (r == WAIT_TIMEOUT) {
        m_now += timeoutMs;
        m_slept += timeoutMs;
    }
    return r;
}
#endif

}  // namespace kv::platform
