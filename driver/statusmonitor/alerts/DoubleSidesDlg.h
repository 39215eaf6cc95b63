// CDoubleSidesDlg: the two-sided printing notice (wait reason 0x4, template 105), a job alert on
// the alert base without status channel. A rich-edit text (string 4000, behind the job's paper
// source line of string 4300) and picture 30500 tell the user what to do; Stop cancels the job
// (reason 0xFFFF0000) and leaves the notice open until the meter's next notice, Continue ends it
// with 1. It announces itself to the status window (WM_USER+70 with its window, and with 0 at
// its end), ends with 2 on WM_USER+71, and moves the hidden status window along with it. With a
// right-to-left template or text the text goes into a right-to-left rich edit of its own (3999).
#pragma once

#include "driver/statusmonitor/acquisition/StatusPicture.h"
#include "driver/statusmonitor/alerts/AlertDlgBase.h"
#include "platform/handles.h"

#include <windows.h>

constexpr DWORD kWaitDoubleSides = 0x4;
constexpr UINT WM_STM_ALERT_WINDOW = WM_USER + 70;
constexpr UINT WM_STM_ALERT_CLOSE = WM_USER + 71;
constexpr int kDoubleSidesText = 390;
constexpr int kDoubleSidesPicture = 391;
constexpr int kDoubleSidesStop = 308;
constexpr int kDoubleSidesContinue = 309;
constexpr int kDoubleSidesRtlText = 3999;
constexpr DWORD kDoubleSidesCancelReason = 0xFFFF0000;

class CDoubleSidesDlg : public CAlertDlgBase {
public:
    CDoubleSidesDlg();
    ~CDoubleSidesDlg() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // 1 at once without a meter or job; else the base's run.
    INT_PTR DoModal(DWORD waitReason, CProgressMeter* meter, uint32_t nameKind, const wchar_t* printer,
                    DWORD jobId) override;
    void EndDialog(INT_PTR result) override;
    BOOL OnInitDialog() override;
    LRESULT OnProgressIFWait(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnResultRyxStChannel(WPARAM, LPARAM) override { return 0; }
    LRESULT OnResultRyxStatus(WPARAM, LPARAM) override { return 0; }

    int32_t m_bActive = 0;
    CStatusPicture m_Picture;
    kv::platform::UniqueModule m_hRichEdit;  // loaded for the template's rich-edit control
    int32_t m_bRtl = 0;
    HWND m_hText = nullptr;

private:
    void JudgeRtlRightReading();
    void ChangeEditStyle();
    void Place();
};
