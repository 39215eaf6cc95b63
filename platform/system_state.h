// The system-state seam: the user's region and the thread's execution state. With the
// emulated platform loaded (platform/emulated_forms.h) both come from its module: the region
// is the one a test sets, and execution states are recorded per thread instead of reaching
// the power manager (whose Wine form is a stub).
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace kv::platform {

GEOID UserGeoId(GEOCLASS geoClass = GEOCLASS_NATION);
EXECUTION_STATE SetExecutionState(EXECUTION_STATE flags);

}  // namespace kv::platform
#endif
