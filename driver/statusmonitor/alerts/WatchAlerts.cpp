#include "driver/statusmonitor/alerts/WatchAlerts.h"

#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/window/StatusWindow.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"

#include <cwchar>
#include <string>

namespace {

constexpr UINT kDefaultLocalPeriodString = 1340;
constexpr int kUsageAsfTrayAlert = 33;
constexpr int kUsageCdDvdTrayAlert = 32;

CStmString LoadText(UINT id, HMODULE module) {
    CStmString text;
    text.LoadString(id, module);
    return text;
}

void SetText(HWND dialog, int control, UINT stringId, HMODULE module) {
    const CStmString text = LoadText(stringId, module);
    if (!text.IsEmpty()) SetDlgItemTextW(dialog, control, text);
}

int32_t Decimal(const CStmString& text) { return static_cast<int32_t>(std::wcstol(text, nullptr, 10)); }

}  // namespace

CWatchAlertDlg::~CWatchAlertDlg() { CWatchAlertDlg::DeleteObj(); }

INT_PTR CWatchAlertDlg::DoModal(const wchar_t* printer, const wchar_t* port, const wchar_t* modelId,
                                CProgressMeter* meter, DWORD jobId) {
    const bool hasPrinter = printer != nullptr && *printer != 0;
    const bool hasPort = port != nullptr && *port != 0;
    if (meter == nullptr || (!hasPrinter && !hasPort) || jobId == 0) return kAlertWaitOver;
    m_strPrinter = hasPrinter ? printer : L"";
    m_strPort = hasPort ? port : L"";
    m_strModel = modelId != nullptr ? modelId : L"";
    const uint32_t kind = hasPrinter ? 1 : 0;
    const wchar_t* name = hasPrinter ? printer : port;
    m_pDetail = std::make_unique<CDetailRyxStatus>(kind, name);
    m_pDetail->Initialize(m_strPrinter, m_strPort, m_strModel, name);
    if (!m_pDetail->Enabled()) {
        DeleteObj();
        return kAlertWaitOver;
    }
    return CAlertDlgBase::DoModal(m_dwReason, meter, kind, name, jobId);
}

void CWatchAlertDlg::DeleteObj() {
    if (m_pDetail != nullptr) {
        // A poll inside the library is cancelled out of its receive before the thread is joined.
        if (m_pDetail->Running() && m_pDetail->Handle() >= 0) m_pDetail->RyxReceiveCancel(m_pDetail->Handle());
        m_pDetail->EndStatusThread(true);
        if (m_pDetail->Handle() >= 0) {
            m_pDetail->RyxReceiveCancel(m_pDetail->Handle());
            m_pDetail->CloseChannel();
        }
        m_pDetail.reset();
    }
    CAlertDlgBase::DeleteObj();
}

BOOL CWatchAlertDlg::OnInitDialog() {
    if (CAlertDlgBase::OnInitDialog() == FALSE) return FALSE;
    // The polling intervals, from the driver key or the printer's registry template.
    const CStmString driver = TellvaneApp().m_BaseInfo.DriverName();
    const std::wstring key = std::wstring(L"Software\\Norda\\Ulvex\\Driver\\") + driver.c_str();
    wchar_t profile[MAX_PATH] = {};
    GetProfilePath(profile, driver, m_strModel, m_strPrinter);
    const int registryBase = static_cast<int>(GetPrivateProfileIntW(m_strModel, L"RegistryBaseSTM", 0, profile));
    const CStmString localDefault = LoadText(kDefaultLocalPeriodString, m_hResource);
    if (registryBase == 1) {
        CStmRegKey driverKey(HKEY_LOCAL_MACHINE, key.c_str(), false, KEY_READ);
        if (driverKey.IsOpen()) {
            CStmString local = driverKey.GetString(L"LocalMonitoringTimer", L"");
            CStmString remote = driverKey.GetString(L"NetworkMonitoringTimer", L"");
            m_nLocalPeriod = Decimal(local.IsEmpty() ? localDefault : local);
            m_nNetworkPeriod = remote.IsEmpty() ? 30 : Decimal(remote);
        } else {
            m_nLocalPeriod = DefaultAlertPeriod();
            m_nNetworkPeriod = 30;
        }
    } else {
        CDatReader reader;
        const CStmString local = reader.GetPrivateRegString(m_strPrinter, key.c_str(), L"LocalMonitoringTimer");
        const CStmString remote = reader.GetPrivateRegString(m_strPrinter, key.c_str(), L"NetworkMonitoringTimer");
        m_nLocalPeriod = Decimal(local.IsEmpty() ? localDefault : local);
        m_nNetworkPeriod = remote.IsEmpty() ? 30 : Decimal(remote);
    }
    if (m_nLocalPeriod != 0) m_pDetail->m_nPollPeriod = m_nLocalPeriod;
    if (m_nNetworkPeriod != 0) m_pDetail->m_nSlowPollPeriod = m_nNetworkPeriod;
    m_pDetail->m_bWaitAlertMode = 1;
    if (!m_pDetail->StartStatusThread(m_hWnd, nullptr, nullptr)) {
        EndDialog(kAlertWaitOver);
        return TRUE;
    }
    OnStart();
    ShowWindow(m_hWnd, SW_HIDE);
    return TRUE;
}

bool CWatchAlertDlg::EndsOnFailure() {
    if (m_nRetryCount <= 2) {
        ++m_nRetryCount;
        return false;
    }
    return true;
}

LRESULT CWatchAlertDlg::OnResultRyxStatus(WPARAM wParam, LPARAM) {
    if (RunEnded()) return 0;
    const intptr_t r = static_cast<intptr_t>(wParam);
    if (r < 0) {
        if (!IsWindowVisible(m_hWnd) && EndsOnFailure()) EndDialog(kAlertWaitOver);
        return 0;
    }
    if (r != 1 || m_pStatusInfo == nullptr || m_pDetail == nullptr) return 0;
    // The stored status of the printer's target key.
    const bool network = m_strPrinter.IsEmpty() && !m_strPort.IsEmpty();
    wchar_t path[MAX_PATH] = {};
    if (GetTargetPrnKey(network ? m_strPort : m_strPrinter, network, path, MAX_PATH) != 0) return 0;
    CStmRegKey key(HKEY_CURRENT_USER, path, false, KEY_READ);
    if (!key.IsOpen()) return 0;
    const std::vector<uint8_t> status = key.GetBinary(L"Status");
    if (status.empty()) return 0;
    uint32_t channel = key.GetDWORD(L"Channel", 0);
    const bool selected = m_pDetail->Selected();
    if (channel == 0) channel = selected ? m_pDetail->SelectedEntry().dwChannel : 0;
    const int32_t networkBit = selected ? (m_pDetail->SelectedEntry().wMode & 0x8000) : 0;
    const std::unique_ptr<CPrinterStatus> object =
        m_pStatusInfo->CreateStatusObject(channel, status.data(), static_cast<int32_t>(status.size()), 0, networkBit, 0);
    if (object == nullptr || !object->HasReply()) return 0;
    const CStatusReply reply = object->Reply();
    const int decision = Decide(reply);
    if (decision == 0) {
        EndDialog(kAlertWaitOver);
    } else if (decision == 1) {
        Show(reply);
    }
    return 0;
}

void CWatchAlertDlg::Show(const CStatusReply& reply) {
    if (IsWindowVisible(m_hWnd)) return;
    if (!OnShowing(reply)) {
        EndDialog(kAlertWaitOver);
        return;
    }
    ShowAlert();
}

void CWatchAlertDlg::Stop(std::initializer_list<int> buttons, DWORD cancelReason) {
    DisableControls(buttons);
    if (m_pProgressMeter != nullptr) m_pProgressMeter->CancelJob(m_dwJobId, cancelReason);
    EndDialog(kAlertStopped);
}

INT_PTR CWatchAlertDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        return OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
    case WM_STM_MODEL_ERROR:
        EndDialog(kAlertWaitOver);
        return TRUE;
    default:
        return CAlertDlgBase::DialogProc(hwnd, message, wParam, lParam);
    }
}

// ---- Power ---------------------------------------------------------------------------------------

int CPwAlertDlg::Decide(const CStatusReply& reply) { return (reply.ReelFlags & 0x08) != 0 ? 0 : 1; }

bool CPwAlertDlg::OnShowing(const CStatusReply&) {
    SetText(m_hWnd, 153, 152, m_hResource);
    return true;
}

bool CPwAlertDlg::OnCommand(int id) {
    if (id != 151) return false;
    Stop({151}, 0x800000);
    return true;
}

// ---- Trays ---------------------------------------------------------------------------------------

bool CTrayAlertDlg::OnCommand(int id) {
    if (id == IDCANCEL) {
        Stop({IDCANCEL, IDOK}, 0x400000);
        return true;
    }
    if (id == IDOK) {
        DisableControls({IDCANCEL, IDOK});
        EndDialog(kAlertWaitOver);
        return true;
    }
    return false;
}

void CAsfTrayAlertDlg2::OnStart() {
    SetText(m_hWnd, 31354, 31350, m_hResource);
    SetText(m_hWnd, 31355, 31351, m_hResource);
    TellvaneApp().m_StmLog.Increment(1, kUsageAsfTrayAlert, m_strPrinter);
}

int CAsfTrayAlertDlg2::Decide(const CStatusReply& reply) { return reply.Data06Is1 != 0 ? 1 : 0; }

void CCdDvdTrayAlertDlg2::OnStart() {
    SetText(m_hWnd, 31344, 31340, m_hResource);
    SetText(m_hWnd, 31345, 31341, m_hResource);
    TellvaneApp().m_StmLog.Increment(1, kUsageCdDvdTrayAlert, m_strPrinter);
}

int CCdDvdTrayAlertDlg2::Decide(const CStatusReply& reply) { return reply.Data06Is2 != 0 ? 1 : 0; }

// ---- Ink set -------------------------------------------------------------------------------------

int CInkSetDlg2::Decide(const CStatusReply& reply) {
    const uint8_t state = reply.Code27;
    if (m_byInkSet == 0) {
        if (state != 0x31 && state != 0x51) return 0;
        m_byInkSet = state;
    } else if (state != m_byInkSet) {
        return 0;
    }
    return 1;
}

bool CInkSetDlg2::OnShowing(const CStatusReply& reply) {
    CPrnInkInfoEx ink(m_strPrinter, m_hResource);
    CStmString message;
    if (!ink.GetInkSetMessage(reply, message) || message.IsEmpty()) return false;
    SetWindowTextW(m_hWnd, m_strPrinter);
    const CStmString format = LoadText(30588, m_hResource);
    std::wstring text(format.c_str());
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, message.c_str());
    SetDlgItemTextW(m_hWnd, 30588, text.c_str());
    SetText(m_hWnd, 30589, 30589, m_hResource);
    return true;
}

bool CInkSetDlg2::OnCommand(int id) {
    // The alert's own buttons are disabled (Resume 341, Stop 342).
    if (id == 342) {
        Stop({341, 342}, 0x40000);
        return true;
    }
    if (id == 341) {
        DisableControls({341, 342});
        EndDialog(kAlertWaitOver);
        return true;
    }
    return false;
}
