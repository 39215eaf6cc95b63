#include "platform/system_state.h"

#include "platform/emulated_forms.h"

namespace kv::platform {

GEOID UserGeoId(GEOCLASS geoClass) { return CurrentForms().GetUserGeoID(geoClass); }

EXECUTION_STATE SetExecutionState(EXECUTION_STATE flags) { return CurrentForms().SetThreadExecutionState(flags); }

BOOL RequestSystemExit(UINT flags, DWORD reason) { return CurrentForms().ExitWindowsEx(flags, reason); }

BOOL WindowsVersion(OSVERSIONINFOW& info)
{
    info.dwOSVersionInfoSize = sizeof(info);
    return CurrentForms().GetVersionExW(&info);
}

bool InternetConnected(DWORD* flags)
{
    DWORD kind = 0;
    const BOOL connected = CurrentForms().InternetGetConnectedState(&kind, 0);
    if (flags != nullptr) *flags = kind;
    return connected != FALSE;
}

}  // namespace kv::platform
