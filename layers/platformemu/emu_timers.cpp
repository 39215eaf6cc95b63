#include "layers/platformemu/emu_timers.h"

#include "layers/platformemu/emu_clock.h"
#include "layers/platformemu/platformemu_control.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace kvpe {
namespace {

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT period;
    uint64_t due;     // clock ms of the next WM_TIMER
    bool stepped;     // runs on the stepped clock (else the system's timer)
    DWORD fired;      // WM_TIMER messages the stepped clock posted
};

std::mutex g_lock;
std::vector<Timer>& Timers()
{
    static auto* timers = new std::vector<Timer>();  // kept for the life of the process
    return *timers;
}
// Under g_lock: the timers of windows that no longer exist are forgotten.
void Prune()
{
    auto& t = Timers();
    t.erase(std::remove_if(t.begin(), t.end(), [](const Timer& x) { return !IsWindow(x.window); }), t.end());
}

}  // namespace

uint64_t NextTimerDue()
{
    std::lock_guard<std::mutex> lock(g_lock);
    uint64_t next = UINT64_MAX;
    for (const Timer& t : Timers())
        if (t.stepped) next = std::min(next, t.due);
    return next;
}

std::vector<DWORD> TimerThreadsDue(uint64_t now)
{
    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<DWORD> threads;
    for (const Timer& t : Timers()) {
        if (!t.stepped || t.due > now) continue;
        const DWORD thread = GetWindowThreadProcessId(t.window, nullptr);
        if (thread != 0 && std::find(threads.begin(), threads.end(), thread) == threads.end()) threads.push_back(thread);
    }
    return threads;
}

bool FireTimers(uint64_t now)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Prune();
    bool fired = false;
    for (Timer& t : Timers()) {
        if (!t.stepped || t.due > now) continue;
        // One message per expiry; the next expiry is a whole period on.
        PostMessageW(t.window, WM_TIMER, t.id, 0);
        ++t.fired;
        t.due = now + t.period;
        fired = true;
    }
    return fired;
}

void MoveStepTimers(uint64_t from, uint64_t to)
{
    std::lock_guard<std::mutex> lock(g_lock);
    for (Timer& t : Timers()) {
        if (!t.stepped) continue;
        const uint64_t left = t.due > from ? t.due - from : 0;
        t.due = to + left;
    }
}

void TimersToSystem()
{
    std::lock_guard<std::mutex> lock(g_lock);
    Prune();
    for (Timer& t : Timers()) {
        if (!t.stepped) continue;
        ::SetTimer(t.window, t.id, t.period, nullptr);
        t.stepped = false;
    }
}

UINT_PTR WINAPI EmuSetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    SteppedClock& clock = SteppedClock::Instance();
    // Timers without a window or with a callback stay the system's, unlisted.
    if (window == nullptr || proc != nullptr) return ::SetTimer(window, id, elapseMs, proc);
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const UINT period = std::max<UINT>(elapseMs, USER_TIMER_MINIMUM);
    // The clock is asked before the table is locked: the clock's advance locks the two the
    // other way round.
    const bool stepped = clock.Stepped();
    const uint64_t now = clock.Now();
    std::lock_guard<std::mutex> lock(g_lock);
    auto& t = Timers();
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.window == window && x.id == id; }), t.end());
    if (stepped) {
        ::KillTimer(window, id);  // a system timer of the same id set before the clock was stepped
    } else if (!clock.HeldTimers() && ::SetTimer(window, id, period, nullptr) == 0) {
        return 0;
    }
    t.push_back(Timer{window, id, period, now + period, stepped, 0});
    return id;
}

BOOL WINAPI EmuKillTimer(HWND window, UINT_PTR id)
{
    bool found = false, stepped = false;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto& t = Timers();
        for (auto it = t.begin(); it != t.end(); ++it) {
            if (it->window != window || it->id != id) continue;
            found = true;
            stepped = it->stepped;
            t.erase(it);
            break;
        }
    }
    if (found && stepped) return TRUE;
    return ::KillTimer(window, id) || found;
}

}  // namespace kvpe

using namespace kvpe;

extern "C" {

int KvPeWindowTimerCount(HWND window)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Prune();
    int n = 0;
    for (const Timer& t : Timers())
        if (window == nullptr || t.window == window) ++n;
    return n;
}

int KvPeGetWindowTimer(HWND window, UINT_PTR id, DWORD* periodMs, ULONGLONG* dueMs, DWORD* fired)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Prune();
    for (const Timer& t : Timers()) {
        if (t.window != window || t.id != id) continue;
        if (periodMs != nullptr) *periodMs = t.period;
        if (dueMs != nullptr) *dueMs = t.due;
        if (fired != nullptr) *fired = t.fired;
        return KVPE_OK;
    }
    return KVPE_NOT_FOUND;
}

}  // extern "C"
