// A stand-in of the driver-side utility library for the sheets' tests: GetMaintenanceToolPath
// answers the path in the variable KV_TEST_MAINTENANCE_TOOL, or fails (1) without it.
#include <windows.h>

extern "C" int GetMaintenanceToolPath(wchar_t* path) {
    if (!path) return 1;
    const DWORD n = GetEnvironmentVariableW(L"KV_TEST_MAINTENANCE_TOOL", path, 1024);
    return n > 0 && n < 1024 ? 0 : 1;
}
