// The emulated platform's window timers: a timer set while the clock is stepped runs on the
// clock (the clock's advance posts WM_TIMER at each of its expiries, deadline by deadline), every
// other timer is the system's. Both kinds are listed for the control interface.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace kvpe {

UINT_PTR WINAPI EmuSetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL WINAPI EmuKillTimer(HWND window, UINT_PTR id);

// For the stepped clock: the earliest expiry of the stepped timers (UINT64_MAX: none), called
// under the clock's lock; posting WM_TIMER for every stepped timer due at `now` (true when one
// was), called outside it; and handing the stepped timers to the system when the clock goes real.
uint64_t NextTimerDue();
// The threads of the windows whose stepped timers are due at `now`, called under the clock's lock
// before FireTimers posts their messages.
std::vector<DWORD> TimerThreadsDue(uint64_t now);
bool FireTimers(uint64_t now);
void TimersToSystem();
// The clock was set from `from` to `to` without time passing: each stepped timer keeps the time
// left until its next expiry.
void MoveStepTimers(uint64_t from, uint64_t to);

}  // namespace kvpe
