/*
 * Runs a job alert from its start to a single ending. DoModal stores the job's data, opens a
 * status channel if one is wanted and enters the dialog loop; OnInitDialog then takes over the
 * meter's notices and starts the channel thread, which needs the window handle. Messages reach the
 * virtual handlers through DialogProc, and the endings go through EndDialog, which gives the
 * notice window back, stops the channel and only then ends the run.
 */
#include "driver/statusmonitor/alerts/AlertDlgBase.h"

#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmTrace.h"

// Without tables m_pStatusInfo stays null, and StatusOfReply then returns null for every reply.
CAlertDlgBase::CAlertDlgBase(int32_t templateId, int32_t useStatusChannel) : m_bUseStatusChannel(useStatusChannel) {
    m_nTemplateId = templateId;
    if (const CPrinterDependTables* tables = CPrnInkInfo::GetTables())
        m_pStatusInfo = std::make_unique<CStatusInfo>(*tables, TellvaneApp().m_nInkColorNum);
}

// The qualified name states what C++ does here anyway: the derived part is already destroyed, so
// an override of DeleteObj is not reached. A derived class must release its own members in its own
// destructor.
CAlertDlgBase::~CAlertDlgBase() { CAlertDlgBase::DeleteObj(); }

// The order matters: cancel the receive, join the thread, close the handle, delete the object.
// Closing or deleting earlier would pull the channel away from a thread that still uses it. The
// reset pointer is what makes a second call harmless.
void CAlertDlgBase::DeleteObj() {
    if (m_pStatusChannel == nullptr) return;
    // A thread still inside the library's receive is cancelled out of it before it is joined.
    if (m_pStatusChannel->Running() && m_pStatusChannel->Handle() >= 0)
        m_pStatusChannel->RyxReceiveCancel(m_pStatusChannel->Handle());
    m_pStatusChannel->EndStatusThread(true);
    if (m_pStatusChannel->Handle() >= 0) m_pStatusChannel->CloseChannel();
    m_pStatusChannel.reset();
}

INT_PTR CAlertDlgBase::DoModal(DWORD waitReason, CProgressMeter* meter, uint32_t nameKind, const wchar_t* printer,
                               DWORD jobId) {
    // Rejected before any member is set. OnInitDialog relies on this, since it uses the meter
    // without a null check.
    if (meter == nullptr || printer == nullptr || *printer == 0 || jobId == 0) return kAlertWaitOver;
    m_dwWaitReason = waitReason;
    m_pProgressMeter = meter;
    m_dwJobId = jobId;
    // Only the exact value 1 asks for a channel; with any other value m_pStatusChannel stays null
    // and the later steps skip it.
    if (m_bUseStatusChannel != 1) return CStmModelessDialog::DoModal();
    m_pStatusChannel = std::make_unique<CRyxStatChannel>(nameKind, printer);
    if (m_pStatusChannel->Enabled() && m_pStatusChannel->OpenStatusChannel() > 0)
        return CStmModelessDialog::DoModal();
    CStmTrace trace(L"CAlertDlgBase::DoModal");
    trace.Trace(L"No status channel\n");
    // The channel object exists even though opening it failed, so it is removed before the alert
    // gives up without showing a window.
    DeleteObj();
    return kAlertWaitOver;
}

BOOL CAlertDlgBase::OnInitDialog() {
    HWND notice = nullptr;
    // A failed query counts as no previous window, so EndDialog has nothing to give back.
    if (m_pProgressMeter->GetNoticeWindow(&notice) == 0) notice = nullptr;
    m_hSavedNoticeWnd = notice;
    m_pProgressMeter->SetOption(1, reinterpret_cast<uintptr_t>(m_hWnd));
    DWORD reason = 0;
    // No wait is pending any more, so the alert ends before its channel thread is started.
    if (m_pProgressMeter->GetWaitReason(&reason) == 0) {
        EndDialog(kAlertWaitOver);
        return FALSE;
    }
    if (m_pStatusChannel != nullptr && !m_pStatusChannel->StartStatusThread(m_hWnd, nullptr, nullptr)) {
        EndDialog(kAlertWaitOver);
        return FALSE;
    }
    return TRUE;
}

void CAlertDlgBase::EndDialog(INT_PTR result) {
    // Several ending messages can be queued at once; the first one decides the result and the
    // later ones do nothing.
    if (RunEnded()) return;  // one ending per run
    if (m_hSavedNoticeWnd != nullptr && m_pProgressMeter != nullptr)
        m_pProgressMeter->SetOption(1, reinterpret_cast<uintptr_t>(m_hSavedNoticeWnd));
    DeleteObj();  // stops and joins the channel thread first
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) EndRun(static_cast<int32_t>(result));
}

LRESULT CAlertDlgBase::OnProgressIFStatus(WPARAM, LPARAM) {
    EndDialog(kAlertStopped);
    return 0;
}

LRESULT CAlertDlgBase::OnProgressIFWait(WPARAM wParam, LPARAM lParam) {
    // The wait is passed on by posting, so this handler does not block on the owner, and the
    // message keeps its parameters.
    if (m_hOwnerWnd != nullptr) PostMessageW(m_hOwnerWnd, WM_PROGRESSIF_WAIT, wParam, lParam);
    EndDialog(kAlertWaitOver);
    return 0;
}

LRESULT CAlertDlgBase::OnResultRyxStChannel(WPARAM, LPARAM) {
    EndDialog(kAlertWaitOver);
    return 0;
}

INT_PTR CAlertDlgBase::DialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // The result of OnInitDialog is not needed: where it returns FALSE it has already called
        // EndDialog.
        OnInitDialog();
        return TRUE;
    case WM_PROGRESSIF_STATUS:
        OnProgressIFStatus(wParam, lParam);
        return TRUE;
    case WM_PROGRESSIF_WAIT:
        OnProgressIFWait(wParam, lParam);
        return TRUE;
    case WM_STM_CHANNEL_ERROR:
        OnResultRyxStChannel(wParam, lParam);
        return TRUE;
    case WM_RESULT_RYXSTATUS:
        OnResultRyxStatus(wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

std::vector<uint8_t> CAlertDlgBase::ChannelReply() const {
    return m_pStatusChannel != nullptr ? m_pStatusChannel->StatusBuffer() : std::vector<uint8_t>();
}

std::unique_ptr<CPrinterStatus> CAlertDlgBase::StatusOfReply() const {
    if (m_pStatusChannel == nullptr || m_pStatusInfo == nullptr) return nullptr;
    const std::vector<uint8_t>& reply = m_pStatusChannel->StatusBuffer();
    const bool selected = m_pStatusChannel->Selected();
    const uint32_t kind = selected ? m_pStatusChannel->SelectedEntry().dwChannel : 0;
    // Only the top bit of the 16-bit mode is kept: 0x8002 gives 0x8000, and 0x0002 gives 0.
    const int32_t network = selected ? (m_pStatusChannel->SelectedEntry().wMode & 0x8000) : 0;
    return m_pStatusInfo->CreateStatusObject(kind, reply.data(), static_cast<int32_t>(reply.size()), 0, network, 0);
}

void CAlertDlgBase::ShowAlert() {
    if (m_hWnd == nullptr) return;
    // Windows may refuse the foreground to a process that does not own it. Going topmost and
    // straight back leaves the alert above the ordinary windows without activating it or pinning
    // it there.
    if (!SetForegroundWindow(m_hWnd)) {
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
    ShowWindow(m_hWnd, SW_SHOW);
}

void CAlertDlgBase::DisableControls(std::initializer_list<int> ids) const {
    if (m_hWnd == nullptr) return;
    // An id that the template does not contain yields no window and is skipped, so one list can
    // serve several templates.
    for (int id : ids)
        if (HWND control = GetDlgItem(m_hWnd, id)) EnableWindow(control, FALSE);
}
