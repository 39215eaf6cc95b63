// The set-up program's part in the fourth-generation sharing agent: the drivers that still use
// it, its removal with the last of them (through its control module, else its set-up program),
// and the agent operations "/SI", "/SU" and "/SS" ask for.
#include "driver/statusmonitor/acquisition/CheckBid.h"
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/SetupRules.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/ostrel/MainFrame.h"
#include "driver/statusmonitor/programs/ostrel/SetupLog.h"
#include "driver/statusmonitor/programs/ostrel/UserProc.h"
#include "driver/statusmonitor/utilities/StmPaths.h"

#include "platform/handles.h"

#include <winspool.h>

#include <cwctype>
#include <vector>

namespace {

std::wstring W(const CStmString& s) { return s.c_str(); }

constexpr wchar_t kAgentRoot[] = L"Software\\Norda\\RyxPrinter4";
constexpr wchar_t kAgentListName[] = L"InstalledENSAgentModels";

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

std::wstring ShareModuleOfVif(const std::wstring& vif) {
    if (vif.empty()) return std::wstring();
    wchar_t value[260] = {};
    GetPrivateProfileStringW(L"CommonDrvInfo", L"RyxPShareDLL", L"", value, 260, vif.c_str());
    return value;
}

}  // namespace

int CMainFrame::GetCountRYXAPI4() {
    DWORD needed = 0, count = 0;
    EnumPrinterDriversW(nullptr, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed > 0 ? needed : 1);
    if (needed == 0 || !EnumPrinterDriversW(nullptr, nullptr, 2, buffer.data(), needed, &needed, &count)) {
        SetSetupResult(7, 2, GetLastError());
        return 0;
    }
    int users = 0;
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (drivers[i].pName == nullptr || drivers[i].pDataFile == nullptr) continue;
        if (std::wstring(drivers[i].pName) == m_csDriverName.c_str()) continue;
        const std::wstring vif = drivers[i].pDataFile;
        if (Upper(vif).find(L".VIF") == std::wstring::npos) continue;
        const std::wstring library = TemplateValueOfDriver(vif, drivers[i].pName, L"RYXAPI32");
        std::wstring module = TemplateValueOfDriver(vif, drivers[i].pName, L"SAgentControlDll");
        // The other driver's own data file says whether it names the agent (not this one's,
        // which made every other driver without a module count).
        if (module.empty()) module = ShareModuleOfVif(vif);
        const int32_t version = TemplateDwordOfDriver(vif, drivers[i].pName, L"RYXAPI_VERSION");
        if (UsesSharingAgent4(module, version, library)) {
            SetupLog(L"CMainFrame::GetCountRYXAPI4() %s uses the sharing agent\n", drivers[i].pName);
            ++users;
        }
    }
    return users;
}

bool CMainFrame::DeleteRegSAgentModels(int view) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAgentRoot, 0, KEY_ALL_ACCESS | SetupView(view), &raw) != ERROR_SUCCESS) return false;
    kv::platform::UniqueHKey root(raw);
    RegDeleteTreeW(raw, kAgentListName);
    return RegDeleteKeyExW(raw, kAgentListName, SetupView(view), 0) == ERROR_SUCCESS;
}

bool CMainFrame::UninstallSAgent4() {
    const int users = GetCountRYXAPI4();
    SetupLog(L"CMainFrame::UninstallSAgent4() GetCountRYXAPI4 : %d\n", users);
    // Another driver that still uses the agent keeps it (the count used to allow one).
    if (!MayRemoveSharingAgent(users)) return false;
    std::wstring module = TemplateValue(L"SAgentControlDll", true);
    const std::wstring key = std::wstring(kStmDriverKeyPrefix) + m_csDriverName.c_str();
    bool keyOpens = false;
    {
        kv::platform::UniqueHKey probe;
        keyOpens = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, probe.put()) == ERROR_SUCCESS;
    }
    if (keyOpens) module = DriverKeyValue(L"SAgentControlDll", false);
    if (module.empty()) module = ShareModuleOfVif(m_cParam.m_csVifFileName.c_str());
    int result = -100;
    if (!module.empty()) {
        // A bare module name lies in the driver's directory, never on the search path.
        const std::wstring path =
            module.find_first_of(L"\\/:") == std::wstring::npos && GetDriverDir() ? W(m_csDriverDir) + L"\\" + module : module;
        if (const kv::platform::UniqueModule control{LoadLibraryW(path.c_str())}) {
            using Uninstall = int(WINAPI*)(const wchar_t*);
            if (auto uninstall =
                    reinterpret_cast<Uninstall>(reinterpret_cast<void*>(GetProcAddress(control.get(), "UninstallSAgent"))))
                result = uninstall(m_csDriverName.c_str());
        }
    }
    SetupLog(L"CMainFrame::UninstallSAgent4() UninstallSAgent : %d\n", result);
    if (result == 0) {
        DeleteRegSAgentModels(0);
        if (m_b64) DeleteRegSAgentModels(1);
        return true;
    }
    std::wstring setup = keyOpens ? DriverKeyValue(L"ADDNET_SET_Path", false) : TemplateValue(L"ADDNET_SET_Path", true);
    if (setup.empty() && GetDriverDir()) setup = W(m_csDriverDir) + L"\\" + kSetupAgentProgram;
    if (setup.empty()) return false;
    const std::wstring command = StmQuoted(setup) + L" /SU /V \"" + W(m_cParam.m_csVifFileName) + L"\" /D \"" +
                                 W(m_csDriverName) + L"\"";
    CQYUserProc user;
    return user.WinExec(command.c_str(), true) != FALSE;
}

void CMainFrame::ControlSAgent7(int mode) {
    if (m_cParam.m_csPrinterName.IsEmpty() || m_cParam.m_csDriverName.IsEmpty()) return;
    CAgentControl agent;
    agent.Load(m_cParam.m_csDriverName.c_str(), m_cParam.m_csPrinterName.c_str());
    SetSAgentEx(mode, agent);
}

void CMainFrame::SetSAgentEx(int mode, CAgentControl& agent) {
    if (!agent.IsLoaded()) {
        SetupLog(L"CMainFrame::SetSAgentEx() no agent control module\n");
        return;
    }
    const int result = agent.Execute(SharingAgentRequestOfMode(mode), nullptr, 0);
    if (mode == 4)
        SetupLog(L"ControlSAgent7(SAGENT_CONTROL_START_WITH_FWEXP) bRet=: %d\n", result);
    else
        SetupLog(L"CMainFrame::ControlSAgent7(%d) bRet=: %d\n", mode, result);
}
