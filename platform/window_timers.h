// The window-timer seam: the timers of the system's windows (WM_TIMER) go through here. The
// system form is SetTimer/KillTimer; with the emulated platform loaded (emulated_forms.h) a
// timer set while the emulated clock is stepped runs on that clock, so a test moves time past
// it instead of waiting it out, and the test can read which timers a window has running.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace kv::platform {

// Starts (or restarts) timer `id` of the window with a period of elapseMs; WM_TIMER with the id
// arrives at the window each period. The id, or 0 when the timer could not be set.
UINT_PTR SetWindowTimer(HWND window, UINT_PTR id, UINT elapseMs);
// Stops it; false when the window had no such timer.
bool KillWindowTimer(HWND window, UINT_PTR id);

}  // namespace kv::platform
#endif
