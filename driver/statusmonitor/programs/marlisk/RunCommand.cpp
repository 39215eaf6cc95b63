#include "driver/statusmonitor/programs/marlisk/RunCommand.h"

#include "driver/statusmonitor/interface/StatusValues.h"
#include "driver/statusmonitor/programs/common/CommandChoice.h"
#include "driver/statusmonitor/programs/common/ParamBlock.h"
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/marlisk/CloseWindows.h"
#include "driver/statusmonitor/programs/marlisk/Dispatch.h"
#include "driver/statusmonitor/programs/marlisk/IconCommands.h"
#include "driver/statusmonitor/programs/marlisk/Monitor.h"
#include "driver/statusmonitor/programs/marlisk/StatusEmulation.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include "platform/clock.h"
#include "platform/handles.h"

#include <commctrl.h>

#include <vector>

namespace {

DWORD ReadAccept(int layer) {
    HKEY raw = nullptr;
    LONG r = layer == 1 ? VantryRegOpenKeyEx(kStmUsageKey, KEY_READ, &raw)
                        : RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStmUsageKey, 0, KEY_READ, &raw);
    if (r != ERROR_SUCCESS || raw == nullptr) return 0;
    kv::platform::UniqueHKey key(raw);
    DWORD value = 0, type = 0, size = sizeof value;
    r = layer == 1 ? VantryRegQueryValueEx(key.get(), L"Accept", &type, reinterpret_cast<BYTE*>(&value), &size)
                   : RegQueryValueExW(key.get(), L"Accept", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    return r == ERROR_SUCCESS && type == REG_DWORD ? value : 0;
}

int g_usageLayer = -2;  // not brought up

// 1 on (through the module), 0 plain registry, -1 failure.
int BringUpUsageLayer(const wchar_t* driver) {
    if (driver == nullptr || *driver == 0) return -1;
    g_usageLayer = VantryRegistry::Initialize(2, driver);
    return g_usageLayer;
}

void SetDword(HKEY key, const wchar_t* name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Asks a language-module text, again with the reported size when it answers -6.
template <class Ask>
std::wstring AskText(Ask ask, DWORD first) {
    std::vector<wchar_t> buffer(first + 1, 0);
    DWORD size = first;
    int r = ask(buffer.data(), &size);
    if (r == -6 && size > 0 && size < 1024) {
        buffer.assign(size + 1, 0);
        r = ask(buffer.data(), &size);
    }
    return r == 1 ? std::wstring(buffer.data()) : std::wstring();
}

}  // namespace

void ShowInvalidParameter() { StmMessageBox(nullptr, kInvalidParameterText, StmProductCaption(), MB_OK | MB_ICONWARNING); }

void CheckUsageInformationAccept(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model) {
    CRunLog& log = StmRunLog();
    if (port == nullptr || *port == 0) {
        log.Text(L"PortName is None");
        return;
    }
    wchar_t path[kStmPathChars] = {};
    bool network = false, created = false;
    if (RegisterTargetPrinter(printer, port, model, &network, path, &created) != 0 || path[0] == 0) return;
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) return;
    kv::platform::UniqueHKey key(raw);
    DWORD first = 0, type = 0, size = sizeof first;
    if (RegQueryValueExW(key.get(), L"FirstRUN", nullptr, &type, reinterpret_cast<BYTE*>(&first), &size) == ERROR_SUCCESS)
        return;
    SetDword(key.get(), L"FirstRUN", 1);
    const DWORD accept = ReadAccept(g_usageLayer);
    if (accept != 1) {
        for (const wchar_t* name : {L"SO_ShowPromotionDlg", L"SO_GetBanner", L"First_time_start"})
            RegDeleteValueW(key.get(), name);
        return;
    }
    SetDword(key.get(), L"SO_ShowPromotionDlg", 1);
    wchar_t profile[kStmPathChars] = {};
    GetProfilePath(profile, driver, model, printer);
    CMultiLangCtrl language(printer, driver, model);
    const std::wstring rid = AskText([&](wchar_t* out, DWORD* n) { return language.GetRID(out, n); }, 3);
    const std::wstring region = AskText([&](wchar_t* out, DWORD* n) { return language.GetREGION(out, n); }, 2);
    const std::wstring modelId = model != nullptr ? model : L"";
    const std::wstring section = !region.empty() ? modelId + L":" + region : !rid.empty() ? modelId + L":" + rid : modelId;
    UINT promotion = profile[0] != 0 ? GetPrivateProfileIntW(section.c_str(), L"PromotionDlg", 0, profile) : 0;
    if (promotion == 0 && section != modelId && profile[0] != 0)
        promotion = GetPrivateProfileIntW(modelId.c_str(), L"PromotionDlg", 0, profile);
    SetDword(key.get(), L"SO_SendPrStatistics", 1);
    if (promotion != 1) SetDword(key.get(), L"SO_GetBanner", 1);
}

void RunCommand(const wchar_t* commandLine) {
    InitCommonControls();
    CStmParam param;
    param.ParseCommandLine(commandLine);
    if (param.m_strModelId.IsEmpty() && !param.m_strDriver.IsEmpty())
        param.m_strModelId = GetDriverModelID(param.m_strDriver).c_str();
    CRunLog& log = StmRunLog();
    log.Str(L"Prnter", param.m_strPrinter);
    log.Str(L"Port", param.m_strPort);
    log.Str(L"Driver", param.m_strDriver);
    log.Str(L"ModelID", param.m_strModelId);
    log.Int(L"m_fEnviron", param.m_bE);
    log.Str(L"JobID", param.m_strCsicJobId);
    log.Str(L"m_szGenuineJobID", param.m_strJobId);
    log.Int(L"m_fPopup", param.m_bS);
    log.Int(L"m_bTarvo", param.m_bA);
    log.Int(L"m_bZMode", param.m_bZM);
    if (param.m_bI) {
        // Waits while the driver installer runs (it refuses the open).
        for (int attempt = 0; attempt < 10; ++attempt) {
            CQyOpenPrinter guard;
            HANDLE printer = nullptr;
            PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
            const int r = guard.QyOpenPrinter(param.m_strPrinter, &printer, &defaults);
            if (r == 1) guard.QyClosePrinter(printer);
            if (r != -1) break;
            kv::platform::SleepMs(1000);
        }
    }
    std::wstring command = ChooseCommand(param);
    if (command == L"Close") {
        log.Text(L"Close");
        CloseWindows(param);
        return;
    }
    if (BringUpUsageLayer(param.m_strDriver) < 0) {
        log.Text(L"Vantry error");
        return;
    }
    if (!param.m_bI) CheckUsageInformationAccept(param.m_strPrinter, param.m_strDriver, param.m_strPort, param.m_strModelId);
    if (command == L"IconRemove") {
        log.Text(L"IconRemove");
        if (IconRemove(param) != -1) return;
        CStmParam rest = param;
        rest.m_bR = 0;
        command = ChooseCommand(rest);
    }
    log.Text(command.c_str());
    if (command == L"IconRestart") {
        IconRestartCurrentUser();
        IconRestartLocalMachine();
        return;
    }
    if (CommandNeedsModel(command) && param.m_strModelId.IsEmpty()) {
        ShowInvalidParameter();
        return;
    }
    const bool shortcut = param.m_strPrinter.IsEmpty() && param.m_strPort.IsEmpty();
    if (command == L"Environ") ProcExecute(param, 0, nullptr);
    else if (command == L"Monitor") RunMonitor(GetModuleHandleW(nullptr), param);
    else if (command == L"JobProgress") {
        ParamBlock block(kParamBlockJobProgress);
        block.AddJobItems(param.m_strCsicJobId, param.m_strEPM, param.m_strJobId);
        ProcExecute(param, 4, block.Data());
    } else if (command == L"Popup") ProcExecute(param, 2, nullptr);
    else if (command == L"SpoolJob") SpoolJobUI(param);
    else if (command == L"DocumentProperties") ProcExecute2(param, 0);
    else if (command == L"IconInstall") ProcExecute2(param, 1);
    else if (command == L"TrelmoPopUp") shortcut ? ProcExecTrelmShCut(param) : ProcExecute2(param, 2);
    else if (command == L"SmrtTrelmoPopUp") shortcut ? ProcExecTrelmShCut(param) : ProcExecute2(param, 3);
    else if (command == L"Maintenance") ProcExecMaintenance(param);
    else if (command == L"MaintenanceFY11") ProcExecMaintenanceFY11(param);
    else if (command == L"PackagePopUp") ProcExecute3(param);
    else if (command == L"StatusEmulation") StatusEmulation(param);
    else if (command == L"EntryIcon") EntryIconDlg(param);
    else if (command == L"PrintNotify") PrintNotifyDlg(param);
    else if (command == L"FirstPromotion") FirstPromoDlg(param);
    else if (command == L"ZView") ProcExecute(param, 5, nullptr);
    else ProcExecute(param, 1, nullptr);
}
