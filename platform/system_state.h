// The system-state seam: the user's region, the thread's execution state and restarting
// Windows. With the emulated platform loaded (platform/emulated_forms.h) they come from its
// module: the region is the one a test sets, execution states are recorded per thread instead
// of reaching the power manager (whose Wine form is a stub), and a restart is recorded and
// never happens.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace kv::platform {

GEOID UserGeoId(GEOCLASS geoClass = GEOCLASS_NATION);
EXECUTION_STATE SetExecutionState(EXECUTION_STATE flags);
// ExitWindowsEx: the caller holds the shutdown privilege.
BOOL RequestSystemExit(UINT flags, DWORD reason);
// GetVersionExW: the Windows version (the emulated module answers the one a test sets).
BOOL WindowsVersion(OSVERSIONINFOW& info);
// InternetGetConnectedState (the emulated module answers what a test chose, connected by
// default): true when connected; flags receives the connection's kind.
bool InternetConnected(DWORD* flags = nullptr);

}  // namespace kv::platform
#endif
