#include "driver/statusmonitor/alerts/CsicGenuine.h"

#include "driver/statusmonitor/alerts/CsicLogo.h"
#include "driver/statusmonitor/alerts/CsicStatusCheck.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"

int32_t CsicInkCount() {
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    if (tables == nullptr || tables->inkCount < 0) return 0;
    return tables->inkCount < kCsicCartridgeMax ? tables->inkCount : kCsicCartridgeMax;
}

bool CsicReplyLogoResults(const wchar_t* printer, uint32_t channelKind, uint16_t channelMode, const uint8_t* reply,
                          int32_t length, int32_t results[kCsicCartridgeMax]) {
    CStmTrace trace(L"CsicReplyLogoResults");
    for (int i = 0; i < kCsicCartridgeMax; ++i) results[i] = 0;
    CsicStatusCheck status;
    status.m_bCreateWindow = 0;
    if (status.CheckPrnStatus(channelKind, channelMode, reply, length) != 0) return false;
    const int32_t flags = status.GetCartridgeLogoFlags();
    if (flags != -1) {
        CsicWrDlg::CheckLOGOflagErr(static_cast<uint32_t>(flags), static_cast<uint32_t>(GetRcAllColor()), results);
        return true;
    }
    if (TellvaneApp().m_nModelYear >= 12) return true;
    // The printer named, when the module has no printer information yet: its driver gives the
    // bidirectional library and the model data file.
    const CBaseInfo& info = TellvaneApp().m_BaseInfo;
    CStmString driver = info.DriverName();
    CStmString model = info.ModelId();
    if (driver.IsEmpty()) {
        wchar_t name[MAX_PATH] = {};
        if (!GetPrinterDriverName(printer, name, MAX_PATH)) return true;
        driver = name;
        CDatReader reader;
        model = reader.GetPrivateRegString(printer, CStmString(kStmDriverKeyPrefix) + driver, L"ModelID");
    }
    if (StmContext().printerName.IsEmpty()) {
        StmContext().printerName = printer;
        StmContext().driverName = driver;
    }
    wchar_t dat[MAX_PATH] = {};
    GetProfilePath(dat, driver, model, printer);
    CsicIIStatusCheck chips(dat);
    chips.m_bCreateWindow = 0;
    const int32_t checked = chips.CheckComInkStatus(printer, channelKind, channelMode, reply, length);
    trace.Trace(L"Format II check : %d\n", checked);
    if (checked == 0) chips.GetLogoResult(results);
    return true;
}

BYTE CsicGenuineFlag(const int32_t results[kCsicCartridgeMax]) { return CsicGenuineMask(results) != 0 ? 1 : 2; }

uint32_t CsicGenuineMask(const int32_t results[kCsicCartridgeMax]) {
    uint32_t mask = 0;
    const int32_t count = CsicInkCount();
    for (int32_t i = 0; i < count; ++i)
        if (results[i] == 1) mask |= 1u << i;
    return mask;
}
