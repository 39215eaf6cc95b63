// CAlertDlgBase: the common base of the job alerts, modeless dialogs the status window runs
// while a print job waits for the user. For as long as an alert is open it is the job-progress
// meter's notice window (given back at its end); it ends at once when the job no longer waits;
// on request it opens a status channel of its own whose thread reports one status read; and it
// turns the alert messages into virtual handlers that end the alert with a result code:
//   1  the wait is over (no wait at the start, a further wait passed on to the owner window,
//      the status channel failed, nothing could be run);
//   2  job status arrived (or the alert's own stop);
//   others, the alert's own; -1 when the dialog could not be created.
#pragma once

#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/acquisition/StatusChannel.h"
#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

// Results of an alert.
constexpr INT_PTR kAlertWaitOver = 1;
constexpr INT_PTR kAlertStopped = 2;

class CAlertDlgBase : public CStmModelessDialog {
public:
    CAlertDlgBase(int32_t templateId, int32_t useStatusChannel);
    ~CAlertDlgBase() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND, WPARAM, LPARAM) override {}
    int32_t PreTranslateMessage(MSG*) override { return 0; }

    // Closes and deletes the status channel; a second call does nothing.
    virtual void DeleteObj();
    // Runs the alert for the job's wait (nameKind and printer address the status channel: 1 and
    // the queue name, or 0 and the target name). 1 at once without a monitor, printer or job.
    virtual INT_PTR DoModal(DWORD waitReason, CProgressMeter* meter, uint32_t nameKind, const wchar_t* printer,
                            DWORD jobId);
    virtual void EndDialog(INT_PTR result);
    virtual BOOL OnInitDialog();
    virtual LRESULT OnProgressIFStatus(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnProgressIFWait(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnResultRyxStChannel(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnResultRyxStatus(WPARAM wParam, LPARAM lParam) = 0;

    // The last reply of the status channel (empty without one).
    std::vector<uint8_t> ChannelReply() const;
    // The status object of the channel's last reply (the selected channel kind, 0 when none,
    // and its network bit); null when the reply cannot be interpreted.
    std::unique_ptr<CPrinterStatus> StatusOfReply() const;
    // Brings the alert to the front (topmost and back when the system refuses) and shows it.
    void ShowAlert();
    // Disables the alert's controls of the ids (0 ends the list).
    void DisableControls(std::initializer_list<int> ids) const;

    HWND m_hSavedNoticeWnd = nullptr;
    std::unique_ptr<CStatusInfo> m_pStatusInfo;  // null when the module has no tables
    DWORD m_dwWaitReason = 0;
    CProgressMeter* m_pProgressMeter = nullptr;
    std::unique_ptr<CRyxStatChannel> m_pStatusChannel;
    DWORD m_dwJobId = 0;
    int32_t m_bUseStatusChannel = 0;
    HWND m_hOwnerWnd = nullptr;
};
