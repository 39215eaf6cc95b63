// Tavisk64.dll / Tavisk32.dll: the driver configuration module. The printer-driver interface
// lives with the driver's entry points (driver/ui/system); this file holds the module's start and
// the driver event, which it does not handle yet (the printer events live with the entry points).
#include <windows.h>
#include <winddiui.h>

#include "driver/ui/system/DriverModule.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        kv::driversystem::SetDriverModule(instance);
    }
    return TRUE;
}

// The driver event of the spooler. The module keeps no driver install-time state of its own yet:
// every event succeeds, so that the spooler completes the install.
extern "C" BOOL WINAPI DrvDriverEvent(DWORD /*event*/, DWORD /*level*/, LPBYTE /*info*/, LPARAM /*param*/) { return TRUE; }
