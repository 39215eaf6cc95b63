// A test clock for the print manager's threads, for tests that write job folders while its watch
// runs (the window's and the controller's).
#pragma once

#include "platform/clock.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace pmtest {

// Time moves only when the test moves it. A sleep returns at once and leaves the time alone,
// except while the test holds the time (it writes a job folder): a sleep begun then (the watch's settle after a change it was told of) lasts until the test
// moves the time past its end, so the watch looks at the folder only once the writer is done, as
// a writer done within the settle is seen. A timed wait looks at its objects once and counts as
// that long a sleep. It also knows which threads wait without a time limit (a printer job's thread
// waiting for its next wake).
class TestClock : public kv::platform::ManualClock {
public:
    uint64_t NowMs() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_now;
    }
    void SleepMs(uint32_t ms) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_slept += ms;
        if (!m_held) return;
        const uint64_t end = m_now + ms;
        m_latestEnd = std::max(m_latestEnd, end);
        ++m_sleepers;
        m_moved.wait(lock, [&] { return m_now >= end; });
        --m_sleepers;
    }
    DWORD WaitForObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs) override
    {
        if (timeoutMs != INFINITE) {
            const DWORD r = ::WaitForMultipleObjects(count, handles, waitAll, 0);
            if (r == WAIT_TIMEOUT) SleepMs(timeoutMs);
            return r;
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_waiting.insert(::GetCurrentThreadId());
        }
        const DWORD result = ::WaitForMultipleObjects(count, handles, waitAll, INFINITE);
        std::lock_guard<std::mutex> lock(m_lock);
        m_waiting.erase(::GetCurrentThreadId());
        return result;
    }
    DWORD WaitForObject(HANDLE handle, DWORD timeoutMs) override { return WaitForObjects(1, &handle, TRUE, timeoutMs); }

    void Advance(uint64_t ms)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_now += ms;
        }
        m_moved.notify_all();
    }
    // Sleeps begun from now on last until the time has moved past their end.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_held = true;
    }
    // The time moves on to the end of the latest sleep begun while held: every such sleep ends.
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_held = false;
            m_now = std::max(m_now, m_latestEnd);
        }
        m_moved.notify_all();
    }
    // Threads asleep now in a held sleep.
    int Sleepers()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sleepers;
    }
    // The time slept in this clock's sleeps (and the timed waits counted as sleeps).
    uint64_t Slept()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_slept;
    }
    bool Waiting(DWORD thread)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_waiting.count(thread) != 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_moved;
    uint64_t m_now = 5000000;
    uint64_t m_latestEnd = 0;
    uint64_t m_slept = 0;
    bool m_held = false;
    int m_sleepers = 0;
    std::set<DWORD> m_waiting;
};

}  // namespace pmtest
