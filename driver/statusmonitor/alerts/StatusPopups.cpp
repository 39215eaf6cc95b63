#include "driver/statusmonitor/alerts/StatusPopups.h"

#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/clock.h"
#include "platform/handles.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr uint32_t kLocalCommandKind = 0x10000005;
constexpr int32_t kResetAttempts = 3;

void Count(int counter) { TellvaneApp().m_StmLog.Increment(1, counter, TellvaneApp().m_BaseInfo.PrinterName()); }

HMODULE Ui() { return TellvaneApp().m_hResource; }

CStmString Load(UINT id) {
    CStmString text;
    text.LoadString(id, Ui());
    return text;
}

bool Starts(const std::string& reply, const char* text) {
    const size_t n = std::strlen(text);
    return reply.size() >= n && _strnicmp(reply.c_str(), text, n) == 0;
}

BOOL PopupOpen(const wchar_t* prefix, const wchar_t* printerName) {
    if (printerName == nullptr || *printerName == 0) return FALSE;
    const std::wstring name = PopupMutexName(prefix, printerName);
    CStmTrace trace(L"CheckPopup");
    trace.Trace(L"Mutex Name : %s\n", name.c_str());
    const kv::platform::UniqueHandle mutex(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str()));
    return mutex ? TRUE : FALSE;
}

}  // namespace

std::wstring PopupMutexName(const wchar_t* prefix, const wchar_t* printerName) {
    std::wstring name(prefix);
    for (const wchar_t* p = printerName; p != nullptr && *p != 0; ++p) name += *p == L'\\' ? L'_' : *p;
    return name;
}

CStatusPopupDlg::CStatusPopupDlg(int32_t templateId, int usageReplace, int usageStop, int usageClose)
    : m_nUsageReplace(usageReplace), m_nUsageStop(usageStop), m_nUsageClose(usageClose) {
    m_nTemplateId = templateId;
}

CStatusPopupDlg::~CStatusPopupDlg() { CloseChannel(); }

INT_PTR CStatusPopupDlg::DoModal(const wchar_t* printerName, const wchar_t* inkNames, int32_t showStop, DWORD jobId,
                                 CProgressMeter* meter, CProgressInfo* progressInfo, const PopupUtilityCall& utility) {
    m_strPrinter = printerName != nullptr ? printerName : L"";
    m_strInkNames = inkNames != nullptr ? inkNames : L"";
    m_bShowStop = showStop;
    m_dwJobId = jobId;
    m_pProgressMeter = meter;
    m_pProgressInfo = progressInfo;
    m_Utility = utility;
    m_pChannel.reset();
    m_bCommandSent = 0;
    m_nResetRetries = 0;
    return CStmDialog::DoModal();
}

void CStatusPopupDlg::CloseChannel() {
    if (m_pChannel == nullptr) return;
    m_pChannel->EndBlockingThread(true);
    if (m_pChannel->Handle() >= 0) {
        m_pChannel->RyxReceiveCancel(m_pChannel->Handle());
        m_pChannel->CloseChannel();
    }
    m_pChannel.reset();
}

void CStatusPopupDlg::EndDialog(INT_PTR result) {
    CloseChannel();
    m_bCommandSent = 0;
    if (m_hWnd != nullptr) ::EndDialog(m_hWnd, result);
}

void CStatusPopupDlg::DestroyWindow(int32_t result) {
    CStmTrace trace(L"CStatusPopupDlg::DestroyWindow");
    trace.Trace(L"CDestroyWindow iID = %d", static_cast<int>(result));
    EndDialog(result);
}

void CStatusPopupDlg::HideStop() {
    if (m_hWnd != nullptr) ShowWindow(GetDlgItem(m_hWnd, kPopupStop), SW_HIDE);
}

void CStatusPopupDlg::DisableStopBtn() { HideStop(); }

bool CStatusPopupDlg::SendResetCommand(bool retry) {
    CStmTrace trace(L"CStatusPopupDlg::SendResetCommand");
    if (m_pChannel == nullptr || m_pChannel->Handle() < 0) return false;
    // A retry resets the job the first reset named: by then the cancelled job may have left the
    // progress monitor, which would give no host data or another job's.
    if (!retry) {
        PROGRESS_JOB_INFO record{};
        m_dwResetJobId = 0;
        m_ResetHost = PROGRESS_HOST_INFO{};
        if (m_pProgressInfo != nullptr && m_pProgressInfo->GetProgressData(&record, 1) != 0) {
            m_dwResetJobId = record.dwJobId;
            std::memcpy(m_ResetHost.HostInfo, record.HostInfo, sizeof(m_ResetHost.HostInfo));
            m_ResetHost.dwResult = record.dwHostInfoResult;
        } else if (m_pProgressMeter != nullptr) {
            m_dwResetJobId = m_pProgressMeter->GetCurrentJobId();
            m_pProgressMeter->GetJobHostInfo(&m_ResetHost);
        }
    }
    if (m_ResetHost.dwResult == 0) {
        trace.Trace(L"HostInfo is invalid\n");
        return false;
    }
    // The length of the job-name table, its type, then the table (at most 32 bytes).
    const size_t length = m_ResetHost.HostInfo[0] < 32 ? m_ResetHost.HostInfo[0] : 32;
    m_pChannel->ResetPrinterRJ(m_dwResetJobId, m_ResetHost.HostInfo[1], m_ResetHost.HostInfo + 2, length);
    ++m_nResetRetries;
    return true;
}

void CStatusPopupDlg::OnStopBtn() {
    EnableWindow(GetDlgItem(m_hWnd, kPopupStop), FALSE);
    // A second Stop (after a reply enabled it again) makes a new channel; the first is closed.
    CloseChannel();
    m_bCommandSent = 0;
    m_pChannel = std::make_unique<CRyxCmdChnl>(1, m_strPrinter, kRyxNetworkChannel);
    if (m_pChannel->Enabled()) {
        if (m_pChannel->OnNetworkChannel()) {
            if (m_pChannel->OpenChannel() > 0 && m_pChannel->CheckPrintServer() == 1 &&
                m_pChannel->StartBlockingThread(m_hWnd, nullptr, nullptr) && SendResetCommand(false))
                m_bCommandSent = 1;
        } else {
            m_pChannel->SelectChannel(kLocalCommandKind, 3);
            if (m_pChannel->Selected() && m_pChannel->OpenChannel() > 0 &&
                m_pChannel->StartBlockingThread(m_hWnd, nullptr, nullptr)) {
                static const uint8_t kReset[] = {'r', 's', 0x01, 0x00, 0x01};
                m_pChannel->QueueCommand(kReset, sizeof(kReset));
                m_bCommandSent = 1;
            }
        }
    }
    if (m_pProgressMeter != nullptr) m_pProgressMeter->CancelJob(m_dwJobId, kPopupCancelReason);
    Count(m_nUsageStop);
}

void CStatusPopupDlg::OnRyxSendRev(WPARAM wParam, LPARAM lParam) {
    if (m_pChannel == nullptr || m_bCommandSent != 1) return;
    const int32_t own = m_pChannel->Handle() < 0 ? 0 : m_pChannel->Handle();
    if (static_cast<int32_t>(wParam) != own) return;
    CMD_DATA data;
    if (!m_pChannel->GetReply(data)) return;
    bool reenable = true;
    const std::string reply(data.reply.begin(), data.reply.end());
    if (!reply.empty()) {
        // The local reset counts as done only for the whole "rs:01:OK;" (an NA or BUSY answer
        // also begins with "rs:01:").
        if (Starts(reply, "rs:01:OK;")) {
            HideStop();
            reenable = false;
        }
        const bool server = m_pChannel->m_nPrintServerType == 1 && static_cast<intptr_t>(lParam) > 0;
        const bool busy = Starts(reply, "rj:NA;") || Starts(reply, "rj:BUSY;");
        if (server) {
            if (Starts(reply, "rj:OK;")) {
                m_nResetRetries = 0;
                HideStop();
                reenable = false;
            } else if (busy && m_nResetRetries < kResetAttempts) {
                kv::platform::SleepMs(500);
                SendResetCommand(true);
            }
        } else {
            m_nResetRetries = 0;
        }
        if (busy) reenable = false;
    }
    m_pChannel->RemoveReply();
    if (reenable) EnableWindow(GetDlgItem(m_hWnd, kPopupStop), TRUE);
}

void CStatusPopupDlg::OnReplaceBtn() {
    const CBaseInfo& info = TellvaneApp().m_BaseInfo;
    kv::platform::UniqueModule module(LoadLibraryW(info.UtilityDllName()));
    if (!module) return;
    using Ut = void(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR);
    using Wnd = void(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, WORD);
    if (m_Utility.type == 3) {
        if (auto fn = reinterpret_cast<Ut>(reinterpret_cast<void*>(GetProcAddress(module.get(), "UtInkReplacementW"))))
            fn(info.PrinterName(), info.DriverName(), info.PortName(), info.ModelId());
    } else if (auto fn = reinterpret_cast<Wnd>(reinterpret_cast<void*>(GetProcAddress(module.get(), "WndInkReplacementW")))) {
        fn(info.PrinterName(), info.DriverName(), info.PortName(), info.ModelId(), m_Utility.value16);
    }
    Count(m_nUsageReplace);
}

INT_PTR CStatusPopupDlg::DialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        EndDialog(2);
        return TRUE;
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kPopupStop:
            OnStopBtn();
            return TRUE;
        case kPopupReplace:
            OnReplaceBtn();
            return TRUE;
        case kPopupClose:
            EndDialog(1);
            Count(m_nUsageClose);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_STM_CMD_REPLY:
        OnRyxSendRev(wParam, lParam);
        return TRUE;
    case WM_PAINT:
        return OnPaint() ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

BOOL CBkPrintModeDlgApop::CheckBPM_APopup(const wchar_t* printerName) { return PopupOpen(kBpmPopupMutexPrefix, printerName); }

BOOL CBkPrintModeDlgApop::OnInitDialog() {
    CStmString caption;
    caption.Format(L"%s : %s", Load(1100).c_str(), m_strPrinter.c_str());
    SetWindowTextW(m_hWnd, caption);
    SetDlgItemTextW(m_hWnd, 31377, Load(31378));
    CStmString message = Load(TellvaneApp().m_nLoadingLanguage == 1 ? 31387 : 31380);
    message.Replace(L"%ink%", m_strInkNames);
    if (std::wcsstr(message, L"%btn%") != nullptr) message.Replace(L"%btn%", Load(35272));
    SetDlgItemTextW(m_hWnd, 31379, message);
    SetDlgItemTextW(m_hWnd, 31384, m_strInkNames);
    if (m_bShowStop == 0) HideStop();
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    return TRUE;
}

BOOL CInitialFillDlg::CheckInitiallFillPopup(const wchar_t* printerName) {
    return PopupOpen(kInitialFillMutexPrefix, printerName);
}

BOOL CInitialFillDlg::OnInitDialog() {
    const CStmString& region = TellvaneApp().m_strRID;
    const bool first = std::wcscmp(region, L"40") == 0 || std::wcscmp(region, L"41") == 0;
    SetWindowTextW(m_hWnd, Load(first ? 31437 : 31438));
    SetDlgItemTextW(m_hWnd, 31435, Load(first ? 31439 : 31440));
    CStmString message = Load(first ? 31441 : 31442);
    message.Replace(L"%ink%", m_strInkNames);
    SetDlgItemTextW(m_hWnd, 31436, message);
    if (m_bShowStop == 0) HideStop();
    ShowWindow(m_hWnd, SW_SHOWNORMAL);
    return TRUE;
}

void CInitialFillDlg::EndDialog(INT_PTR result) {
    CStmTrace trace(L"CInitialFillDlg::EndDialog");
    trace.Trace(L"CInitialFillDlg::EndDialog : nResult=%d\n", static_cast<int>(result));
    CStatusPopupDlg::EndDialog(result);
}

bool CInitialFillDlg::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc == nullptr) return true;
    const HMODULE ui = Ui();
    HMODULE module = ui;
    WORD id = 32125;
    if (ui == nullptr || FindResourceW(ui, MAKEINTRESOURCEW(32125), MAKEINTRESOURCEW(14)) == nullptr) {
        id = 32124;
        module = TellvaneApp().m_hBitmap != nullptr ? TellvaneApp().m_hBitmap : ui;
    }
    const kv::platform::UniqueIcon icon(
        module != nullptr ? static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR))
                          : nullptr);
    if (icon) DrawIconEx(dc, 20, 20, icon.get(), 32, 32, 0, nullptr, DI_NORMAL);
    EndPaint(m_hWnd, &paint);
    return true;
}
