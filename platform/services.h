// The service seam: the current state of an installed service by its name. With the emulated
// platform loaded (platform/emulated_forms.h) the states come from its module: a service is
// known only once a test has set its state, and a state can change after a number of queries.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace kv::platform {

// Opens the service manager for connecting and the service for status queries, and queries its
// state (SERVICE_STOPPED ... SERVICE_PAUSED into `state`): 1 when queried; 0 when the query
// failed; -1 when there is no such service (or it cannot be opened); -2 when the service manager
// cannot be opened. Handles are closed.
int ServiceCurrentState(const wchar_t* serviceName, DWORD& state);

}  // namespace kv::platform
#endif
