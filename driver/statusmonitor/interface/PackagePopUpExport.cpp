// PrPackagePopUp: the ink-package pop-up of one ink of a printer, as the launcher starts it for
// the ink monitor ("/PPOP": printer, driver, port, model id, the ink number "/X" and the ink
// state "/PS"), inside the usage-information registry layer of the driver.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/ordering/PackagePopUp.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

int WINAPI PrPackagePopUp(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, LPCWSTR inkNumber,
                          LPCWSTR inkState) {
    CStmTrace trace(L"PrPackagePopUp");
    trace.Trace(L"PrPackagePopUp\n");
    const bool opened = !VantryRegistry::IsInitialized() && VantryRegistry::Initialize(2, driver) >= 0;
    CallPackagePopUp(printer, driver, port, modelId, inkNumber, inkState);
    if (opened) VantryRegistry::Close();
    return 1;
}
