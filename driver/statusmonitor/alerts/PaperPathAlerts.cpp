#include "driver/statusmonitor/alerts/PaperPathAlerts.h"

#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

namespace {

// The binary status header: a reply of no more than this carries no field.
constexpr size_t kStatusHeaderBytes = 10;

// Usage counter of the roll-paper alert (status-window kind).
constexpr int kUsageRollPaperAlert = 34;

void SetText(HWND dialog, int control, UINT stringId, HMODULE module) {
    CStmString text;
    text.LoadString(stringId, module);
    SetDlgItemTextW(dialog, control, text);
}

}  // namespace

// ---- The status-channel alerts -------------------------------------------------------------------

BOOL CStatusAlertDlg::OnInitDialog() {
    if (CAlertDlgBase::OnInitDialog() == FALSE) return FALSE;
    if (m_dwWaitReason != m_dwReason) {
        EndDialog(kAlertWaitOver);
        return TRUE;
    }
    OnStart();
    ShowWindow(m_hWnd, SW_HIDE);
    return TRUE;
}

void CStatusAlertDlg::Failure() {
    if (m_nRetryCount >= m_nMaxRetries) {
        EndDialog(kAlertWaitOver);
        return;
    }
    ++m_nRetryCount;  // the next notification of the meter ends the alert
}

LRESULT CStatusAlertDlg::OnResultRyxStatus(WPARAM wParam, LPARAM) {
    if (RunEnded()) return 0;
    const std::vector<uint8_t> reply = ChannelReply();
    if (static_cast<intptr_t>(wParam) <= 0 || reply.size() <= kStatusHeaderBytes) {
        CStmTrace trace(L"CStatusAlertDlg::OnResultRyxStatus");
        trace.Trace(L"Status read %d, %d bytes\n", static_cast<int>(static_cast<intptr_t>(wParam)),
                    static_cast<int>(reply.size()));
        Failure();
        return 0;
    }
    if (!Wanted(reply)) {
        EndDialog(kAlertWaitOver);
        return 0;
    }
    OnShown();
    ShowAlert();
    OnShownFocus();
    return 0;
}

void CStatusAlertDlg::Stop(std::initializer_list<int> buttons, DWORD cancelReason) {
    DisableControls(buttons);
    if (m_pProgressMeter != nullptr) m_pProgressMeter->CancelJob(m_dwJobId, cancelReason);
    EndDialog(kAlertStopped);
}

INT_PTR CStatusAlertDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        OnInitDialog();
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) return OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
    return CAlertDlgBase::DialogProc(hwnd, message, wParam, lParam);
}

// Reel: the reel bit of the printer-body byte.
bool CReelWaitDlg::Wanted(const std::vector<uint8_t>&) {
    const std::unique_ptr<CPrinterStatus> status = StatusOfReply();
    return status != nullptr && status->HasReply() && (status->Reply().ReelFlags & 0x20) != 0;
}

void CReelWaitDlg::OnShown() { SetText(m_hWnd, 31362, 31363, m_hResource); }

bool CReelWaitDlg::OnCommand(int id) {
    if (id == 31360) {
        Stop({31361, 31360}, 0x1000000);
        return true;
    }
    if (id == 31361) {
        DisableControls({31361, 31360});
        EndDialog(kAlertWaitOver);
        return true;
    }
    return false;
}

// Roll paper: the roll paper path of field 0x06 (where the model's tables enable it).
void CRollPaperAlertDlg::OnStart() {
    TellvaneApp().m_StmLog.Increment(1, kUsageRollPaperAlert, TellvaneApp().m_BaseInfo.PrinterName());
}

bool CRollPaperAlertDlg::Wanted(const std::vector<uint8_t>&) {
    const std::unique_ptr<CPrinterStatus> status = StatusOfReply();
    return status != nullptr && status->HasReply() && status->Reply().Data06Is3 != 0;
}

void CRollPaperAlertDlg::OnShownFocus() { SetFocus(GetDlgItem(m_hWnd, 357)); }

bool CRollPaperAlertDlg::OnCommand(int id) {
    if (id != 357) return false;
    Stop({357}, 0x50000);
    return true;
}

// Photo paper: the status parser sets no photo paper-path flag, so the first readable status
// ends the alert; a failed read ends it at once.
bool CPhotoAlertDlg::Wanted(const std::vector<uint8_t>&) {
    const std::unique_ptr<CPrinterStatus> status = StatusOfReply();
    constexpr bool kPhotoPathFlag = false;  // no field of the reply carries it
    return status != nullptr && status->HasReply() && kPhotoPathFlag;
}

void CPhotoAlertDlg::OnShownFocus() { SetFocus(GetDlgItem(m_hWnd, 31330)); }

bool CPhotoAlertDlg::OnCommand(int id) {
    if (id != 31330) return false;
    Stop({31330}, 0x90000);
    return true;
}

// Media check: any readable status shows it.
void CMediaCheckAlertDlg::OnStart() { SetText(m_hWnd, 18708, 18713, m_hResource); }

bool CMediaCheckAlertDlg::Wanted(const std::vector<uint8_t>&) { return true; }

bool CMediaCheckAlertDlg::OnCommand(int id) {
    if (id == IDCANCEL) {
        Stop({IDCANCEL}, 0x20000);
        return true;
    }
    if (id == IDOK || id == 18718) {
        DisableControls({IDCANCEL, IDOK, 18718});
        EndDialog(kAlertWaitOver);
        return true;
    }
    return false;
}

// ---- The scrape notice -----------------------------------------------------------------------

BOOL CScrapeDlg::OnInitDialog() {
    if (CAlertDlgBase::OnInitDialog() == FALSE) return FALSE;
    m_hText = GetDlgItem(m_hWnd, 31315);
    SetText(m_hWnd, 31315, TellvaneApp().m_nLanguage == 4 ? 31318 : 31317, m_hResource);
    m_hText = GetDlgItem(m_hWnd, 31373);
    SetText(m_hWnd, 31373, 31374, m_hResource);
    ShowAlert();
    return TRUE;
}

void CScrapeDlg::EndDialog(INT_PTR result) {
    if (RunEnded()) return;
    HWND box = m_hWnd != nullptr ? GetDlgItem(m_hWnd, 31373) : nullptr;
    if (box != nullptr && SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        const std::wstring path = std::wstring(L"Software\\Norda\\PRINTER\\") +
                                  TellvaneApp().m_BaseInfo.DriverName().c_str();
        kv::platform::UniqueHKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, key.put()) == ERROR_SUCCESS) {
            DWORD flags = 0, size = sizeof(flags), type = 0;
            if (RegQueryValueExW(key.get(), L"MESDLG_FLAG", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &size) !=
                    ERROR_SUCCESS ||
                type != REG_DWORD)
                flags = 0;
            flags |= kMesDlgScrapeShown;
            RegSetValueExW(key.get(), L"MESDLG_FLAG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof(flags));
        }
    }
    CAlertDlgBase::EndDialog(result);
}

INT_PTR CScrapeDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        OnInitDialog();
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        if (id == 31311) {
            DisableControls({31310, 31311});
            if (m_pProgressMeter != nullptr) m_pProgressMeter->CancelJob(m_dwJobId, 0x80000);
            EndDialog(kAlertStopped);
            return TRUE;
        }
        if (id == 31310) {
            DisableControls({31310, 31311});
            EndDialog(kAlertWaitOver);
            return TRUE;
        }
        return FALSE;
    }
    return CAlertDlgBase::DialogProc(hwnd, message, wParam, lParam);
}

// ---- Maintenance boxes ---------------------------------------------------------------------------

void CMainteWaitDlg::CheckMainteGenuineErr(uint16_t value, uint16_t mask, int32_t out[2]) {
    out[0] = 0;
    out[1] = 0;
    const uint16_t c = static_cast<uint16_t>((static_cast<uint16_t>(value >> 8) | value) & mask & 5);
    out[0] = (c & 0x1) != 0 ? 1 : 0;
    out[1] = (c & 0x4) != 0 ? 1 : 0;
}
