#include "driver/statusmonitor/ordering/SharedPrinter.h"

#include "driver/statusmonitor/acquisition/CheckBid.h"
#include "driver/statusmonitor/ordering/SharedServices.h"
#include "driver/statusmonitor/ordering/StmEnvDlg.h"
#include "driver/statusmonitor/ordering/WaitDlg.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"

#include "platform/launcher.h"

CSharedService CStmEnvDlg::Service(bool ryx) const {
    CSharedService s;
    s.driver = m_strDriver.c_str();
    s.model = m_strModel.c_str();
    s.printer = m_strPrinter.c_str();
    s.internalName = (ryx ? m_strRyxSrvName : m_strStmSrvName).c_str();
    s.ryx = ryx;
    return s;
}

int CStmEnvDlg::ChkSRP() { return Service(false).Check(); }
int CStmEnvDlg::ChkRyxSrp() { return Service(true).Check(); }
int CStmEnvDlg::SetSRP(int install) { return Service(false).Set(install); }
int CStmEnvDlg::SetRyxSrp(int install) { return Service(true).Set(install); }
int CStmEnvDlg::UpdateSRP() { return Service(false).Update(); }
int CStmEnvDlg::UpdateRyxSrp() { return Service(true).Update(); }
int CStmEnvDlg::GetSRPDestination(const wchar_t* source, wchar_t* destination) {
    return Service(false).GetDestination(source, destination);
}
int CStmEnvDlg::GetRyxSrpDestination(const wchar_t* source, wchar_t* destination) {
    return Service(true).GetDestination(source, destination);
}

bool CStmEnvDlg::IsEnableSharedCheck() {
    CStmTrace trace(L"CStmEnvDlg::IsEnableSharedCheck");
    const std::wstring key = std::wstring(kStmDriverKeyPrefix) + m_strDriver.c_str();
    if (key.size() > 260) return false;
    CDatReader reader;
    if (reader.GetPrivateRegInt(m_strPrinter, key.c_str(), L"SAgentType") == 0) {
        trace.Trace(L"0 == SAgentType\n");
        return false;
    }
    return true;
}

void CStmEnvDlg::SetSAgent7(int on) {
    CStmTrace trace(L"CStmEnvDlg::SetSAgent7");
    wchar_t program[MAX_PATH] = {};
    if (!GetDriverFilePath(program, kStmReceiverProgramValue, nullptr, m_strDriver, m_strModel, m_strPrinter) ||
        program[0] == 0)
        return;
    kv::platform::LaunchRequest request;
    request.verb = L"open";
    request.file = program;
    request.parameters = std::wstring(on ? L"/SI" : L"/SU") + L" /P:\"" + m_strPrinter.c_str() + L"\" /D:\"" +
                         m_strDriver.c_str() + L"\"";
    request.owner = m_hWnd;
    request.mask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    DWORD error = 0;
    const bool started = static_cast<bool>(kv::platform::Launch(request, &error));
    trace.Trace(L"ShellExecuteEx %d %lu\n", started ? 1 : 0, error);
}

void CStmEnvDlg::InitSharedCheck() {
    if (!m_bSharedInUse) return;
    HWND box = GetDlgItem(m_hWnd, 208);
    auto disable = [box] {
        if (box != nullptr) SetWindowLongPtrW(box, GWL_STYLE, GetWindowLongPtrW(box, GWL_STYLE) | WS_DISABLED);
    };
    CCheckBid bid(m_strDriver, m_strPrinter);
    m_nAgentKind = bid.Kind();
    switch (m_nAgentKind) {
    case 5: break;
    case 4: {
        CStmRegKey share;
        if (!share.Open(HKEY_LOCAL_MACHINE, L"Software\\Norda\\RyxPrinter4\\SHARE4", KEY_READ)) return;
        break;
    }
    case 3: disable(); return;
    default:
        if (!CCheckBid::IsSharedPort()) return;
        break;
    }
    if (m_bSmartType && !IsEnableSharedCheck()) {
        disable();
        return;
    }
    if (!IsUserAdmin()) disable();
    const bool allowed = bid.IsAllowMonitoring();
    for (bool ryx : {false, true}) {
        const int step = ServiceStepAtStart(ryx ? ChkRyxSrp() : ChkSRP(), allowed);
        if (step == 1 || step == 0) ryx ? SetRyxSrp(step) : SetSRP(step);
        if (step == 2) ryx ? UpdateRyxSrp() : UpdateSRP();
    }
}

void CStmEnvDlg::OnSharedCheck() {
    GetCheckStates(1);
    SendDlgItemMessageW(m_hWnd, IDOK, BCM_SETSHIELD, 0, m_nShared != m_nSharedStart ? TRUE : FALSE);
}

void CStmEnvDlg::ApplySharedCheck() {
    if (!m_bSharedInUse) return;
    CStmTrace trace(L"CStmEnvDlg::OnOK shared");
    m_log.SetValue(2, 13, m_nShared, m_strPrinter);
    if (m_nShared == m_nSharedStart) return;
    const int mode = m_nShared == 1 ? 1 : 0;
    int agentResult = 0;
    if (GetRyxApiVersion(m_strDriver, m_strPrinter) >= 7) {
        SetSAgent7(mode);
    } else {
        CWaitDlg wait(m_strDriver, m_strPrinter, m_strResourcePath, m_hWnd);
        if (wait.IsResourceLoaded()) {
            wait.SetMode(mode);
            if (wait.HasTemplate()) {
                wait.DoModal();
                agentResult = wait.Result();
            } else {
                agentResult = wait.SetSAgentEx(mode);
            }
        }
    }
    CCheckBid bid(m_strDriver, m_strPrinter);
    const bool allowed = bid.IsAllowMonitoring();
    for (bool ryx : {false, true}) {
        const int step = ServiceStepAfterOk(ryx ? ChkRyxSrp() : ChkSRP(), mode, agentResult, allowed);
        if (step >= 0) ryx ? SetRyxSrp(step) : SetSRP(step);
    }
}
