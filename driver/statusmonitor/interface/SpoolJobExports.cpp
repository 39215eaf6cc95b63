// The printer's job queue window, asked of the shell.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include <shellapi.h>

int WINAPI PrDisplaySpoolJob(LPCWSTR printer, HWND owner) {
    const bool opened = !VantryRegistry::IsInitialized() && printer != nullptr && *printer != 0 &&
                        VantryRegistry::Initialize(1, printer) >= 0;
    int result = -1;
    if (printer != nullptr && *printer != 0) {
        CreatePrinterDependInfoManager(printer, nullptr);
        SHInvokePrinterCommandW(owner, PRINTACTION_OPEN, printer, nullptr, TRUE);
        result = 0;
    }
    if (opened) VantryRegistry::Close();
    return result;
}
