// Tavisk64.dll / Tavisk32.dll: the driver configuration module. The printer-driver interface
// lives with the driver's entry points (driver/ui/system); this file holds the module's start.
#include <windows.h>
#include <winddiui.h>

#include "driver/ui/sheets/EditionPolicy.h"
#include "driver/ui/system/DriverModule.h"
#include "driver/ui/system/StatusRefresh.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        kv::driversystem::SetDriverModule(instance);
        const kv::driverui::CEditionPolicy& edition = kv::driverui::LinkedEdition();
        kv::driverui::SetModuleEdition(edition);
        kv::driversystem::SetStatusRefreshChecksPrintSetting(edition.ChecksPrintSettingOnStatusRefresh());
    }
    return TRUE;
}
