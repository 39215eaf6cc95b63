// The clock seam: every time-out, polling period and sleep of the system goes through the
// current clock, so tests can run time forward instead of waiting it out.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kv::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic clock.
    virtual uint64_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
#ifdef _WIN32
    // WaitForSingleObject with the clock's idea of the time-out.
    virtual DWORD WaitForObject(HANDLE handle, DWORD timeoutMs) = 0;
    virtual DWORD WaitForObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs) = 0;
    // SleepConditionVariableSRW with the clock's idea of the time-out (FALSE with ERROR_TIMEOUT
    // when it passed; a TRUE return may be spurious, as with the system's).
    virtual BOOL SleepCondition(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD timeoutMs, ULONG flags);
    // MsgWaitForMultipleObjectsEx with the clock's idea of the time-out: the wait of a window's
    // thread for its messages (a message loop between two messages) or for objects while it takes
    // what is sent to it. Through the clock, a thread the clock knows counts as waiting, not at
    // work, while it waits there.
    virtual DWORD WaitForMessages(DWORD count, const HANDLE* handles, DWORD timeoutMs, DWORD wakeMask, DWORD flags);
    // Wall time (UTC) and the time zone that local times are taken in.
    virtual void WallTime(FILETIME* utc);
    virtual DWORD TimeZone(TIME_ZONE_INFORMATION* zone);
#endif
};

// The real clock (GetTickCount64, Sleep, WaitForSingleObject; std::chrono natively).
// With the emulated platform loaded (platform/emulated_forms.h) the current clock is the
// module's, unless a test installed one of its own.
Clock& SystemClock();

// The clock in force: the system clock unless a test installed another.
Clock& CurrentClock();

// Installs a clock for the life of the object (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

// Test clock: time moves only by Advance and by sleeping. A sleep returns at once and moves the
// time forward; a wait looks at the object without blocking and, when it is not signalled,
// counts the whole time-out as passed and reports WAIT_TIMEOUT (an INFINITE wait blocks for
// real, since nothing else could end it).
class ManualClock : public Clock {
public:
    explicit ManualClock(uint64_t startMs = 1000000) : m_now(startMs) {}
    uint64_t NowMs() override { return m_now.load(); }
    void SleepMs(uint32_t ms) override;
#ifdef _WIN32
    DWORD WaitForObject(HANDLE handle, DWORD timeoutMs) override;
    DWORD WaitForObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs) override;
    BOOL SleepCondition(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD timeoutMs, ULONG flags) override;
    DWORD WaitForMessages(DWORD count, const HANDLE* handles, DWORD timeoutMs, DWORD wakeMask, DWORD flags) override;
#endif
    void Advance(uint64_t ms) { m_now += ms; }
    // Total time slept or waited out through this clock.
    uint64_t SleptMs() const { return m_slept.load(); }

private:
    std::atomic<uint64_t> m_now;
    std::atomic<uint64_t> m_slept{0};
};

// Shorthands for the system's code.
inline uint64_t NowMs() { return CurrentClock().NowMs(); }
inline void SleepMs(uint32_t ms) { CurrentClock().SleepMs(ms); }
#ifdef _WIN32
inline DWORD WaitForObject(HANDLE handle, DWORD timeoutMs) { return CurrentClock().WaitForObject(handle, timeoutMs); }
inline DWORD WaitForObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs)
{
    return CurrentClock().WaitForObjects(count, handles, waitAll, timeoutMs);
}
inline DWORD WaitForMessages(DWORD count, const HANDLE* handles, DWORD timeoutMs, DWORD wakeMask, DWORD flags)
{
    return CurrentClock().WaitForMessages(count, handles, timeoutMs, wakeMask, flags);
}

// GetMessageW whose wait between messages goes through the current clock: the next posted
// message (what is sent to the thread meanwhile is handled on the way); FALSE for WM_QUIT.
BOOL GetMessageThroughClock(MSG* msg);

// Waits on a condition (the SRW lock held exclusively) until pred() holds or the time-out has
// passed on the current clock; the result of pred() at the end.
template <class Pred>
bool WaitCondition(CONDITION_VARIABLE& condition, SRWLOCK& lock, DWORD timeoutMs, Pred pred)
{
    Clock& clock = CurrentClock();
    const uint64_t deadline = clock.NowMs() + timeoutMs;
    while (!pred()) {
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            const uint64_t now = clock.NowMs();
            if (now >= deadline) return pred();
            wait = static_cast<DWORD>(deadline - now);
        }
        clock.SleepCondition(&condition, &lock, wait, 0);
    }
    return true;
}

// Wall time: UTC as a FILETIME, and the local time of the clock's time zone.
FILETIME WallTimeUtc();
SYSTEMTIME LocalTimeNow();
// Seconds since 1970-01-01 UTC.
int64_t UnixTimeNow();
#endif

}  // namespace kv::platform
