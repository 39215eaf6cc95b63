#include "platform/window_timers.h"

#include "platform/emulated_forms.h"

namespace kv::platform {

UINT_PTR SetWindowTimer(HWND window, UINT_PTR id, UINT elapseMs)
{
    return CurrentForms().SetTimer(window, id, elapseMs, nullptr);
}

bool KillWindowTimer(HWND window, UINT_PTR id) { return CurrentForms().KillTimer(window, id) != FALSE; }

}  // namespace kv::platform
