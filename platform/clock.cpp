#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace kv::platform {

namespace {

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

std::atomic<Clock*> g_current{nullptr};

}  // namespace

Clock& SystemClock() {
    static RealClock clock;
    return clock;
}

Clock& CurrentClock() {
    Clock* c = g_current.load();
    return c ? *c : SystemClock();
}

ScopedClock::ScopedClock(Clock& clock) : m_previous(g_current.exchange(&clock)) {}
ScopedClock::~ScopedClock() { g_current.store(m_previous); }

void ManualClock::SleepMs(uint32_t ms) {
    m_now += ms;
    m_slept += ms;
    std::this_thread::yield();
}

#ifdef _WIN32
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
