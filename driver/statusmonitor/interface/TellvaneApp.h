// The status module's application object: the one process-wide CTellvaneApp with the model's
// profile values and module handles, and CBaseInfo, the current printer's identification and the
// paths derived from it. The first complete printer identification and the first profile read
// are final for the life of the object (a caller serving another printer loads the module
// afresh). The object also fills the acquisition's context (StmContext.h).
#pragma once

#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/utilities/UsageLog.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdint>
#include <mutex>

class CPrinterDependInfoManager;

class CBaseInfo : public CStmObject {
public:
    CBaseInfo() = default;
    ~CBaseInfo() override;
    CBaseInfo(const CBaseInfo&) = delete;
    CBaseInfo& operator=(const CBaseInfo&) = delete;

    // -1 (a required name missing or the usage-data registry layer failing), 0 (names and maybe
    // the profile known, no UI resource path) or 1 (complete; later calls return 1 at once).
    // `created` is set to 1 only when the printer's target key had to be made.
    int SetPrinterInformation(const wchar_t* printerName, const wchar_t* driverName, const wchar_t* portName,
                              const wchar_t* modelId, const wchar_t* profile, const wchar_t* resourcePath,
                              int32_t* created);
    int IsEnablePrnInfo() const { return m_nState; }

    const CStmString& PrinterName() const { return m_strPrinter; }
    const CStmString& DriverName() const { return m_strDriver; }
    const CStmString& PortName() const { return m_strPort; }
    const CStmString& ModelId() const { return m_strModel; }
    const CStmString& ProfileName() const { return m_strProfile; }
    const CStmString& UiResourcePath() const { return m_strUiResource; }
    const CStmString& BmpResName() const { return m_strBmpRes; }
    const CStmString& CurrentUserKey() const { return m_strCurrentUserKey; }
    const CStmString& InstallPath() const { return m_strInstallPath; }
    const CStmString& StmDriverKey() const { return m_strStmDriverKey; }
    const CStmString& UtilityDllName() const { return m_strUtility; }
    // The shared map of open status windows (the status window sets it; closed at the latest
    // with this object).
    kv::platform::UniqueHandle m_hMapFile;

private:
    CStmString m_strPrinter, m_strDriver, m_strPort, m_strModel, m_strProfile, m_strUiResource, m_strBmpRes,
        m_strCurrentUserKey, m_strInstallPath, m_strStmDriverKey, m_strUtility;
    int32_t m_nState = -1;
};

class CTellvaneApp {
public:
    CTellvaneApp();
    ~CTellvaneApp();
    CTellvaneApp(const CTellvaneApp&) = delete;
    CTellvaneApp& operator=(const CTellvaneApp&) = delete;

    // The resource module in force; with no table manager yet, makes one from the printer's
    // bitmap-and-table module. Null when the manager cannot be made.
    HMODULE SetResourceModule(HMODULE module);
    // Reads the model's profile values once per object.
    void ReadProfileValue(const wchar_t* modelId, const wchar_t* profile);
    // The acquisition's context from the printer information and the profile values.
    void FillContext(CStmContext& context) const;

    // The wrong-printer name, replaced and copied under its own lock.
    void SetWrongPrinterName(const CStmString& name);
    CStmString WrongPrinterName();

    int32_t m_nLastRealStatus = -1;
    int32_t m_nInkColorNum = 4;
    int32_t m_nSetupUtility = 0;
    int32_t m_nLanguage = 0;
    int32_t m_nSendRScommand = 0;
    int32_t m_nCommErrDisableTime = 0;
    int32_t m_nMaintenanceTankNum = 0;
    int32_t m_bWinNT = 1;
    int32_t m_nInkTankViewCtrl = 0;
    CStmString m_strSerialData;
    int32_t m_nLoadingLanguage = 0;
    int32_t m_nCsicKind = 0;
    CStmString m_strMaintenanceBox1, m_strMaintenanceBox2;
    int32_t m_nDisableCdCmd = 0;
    int32_t m_nGetStrFromYot = 0;  // 1: the loaded paper's name comes from the driver's settings
    int32_t m_nModelYear = 0;
    CStmString m_strRID, m_strREGION;
    CStmString m_strInkChangeProgram;
    CStmUsageLog m_StmLog, m_PrefLog;
    int32_t m_bRegDefaults = 0;
    CBaseInfo m_BaseInfo;
    void* m_pMonitorBuffer = nullptr;
    CPrinterDependInfoManager* m_pPrinterDependInfoManager = nullptr;
    HMODULE m_hInstance = nullptr;
    HMODULE m_hResource = nullptr;  // the UI resource module of the call in progress, freed by that call
    HMODULE m_hBitmap = nullptr;    // the bitmap module of the call in progress, freed by that call
    int32_t m_bProfileRead = 0;

private:
    std::mutex m_wrongPrinterLock;
    CStmString m_strWrongPrinter;
};

// The module's one application object (static: nothing is freed or joined at process exit).
CTellvaneApp& TellvaneApp();
// The driver key of the printer being served ("software\Norda\Ulvex\Driver\<driver>").
CStmString& CommonKey();
