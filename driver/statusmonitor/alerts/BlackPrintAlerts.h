// The black-print-mode job alerts, shown while a job waits for the black-print-mode decision
// (wait reasons 0x100000 and 0x80000): CBkPrintModeDlg (template 148) offers Stop only,
// CBkPrintModeDlgC2 (template 155) also printing in black (disabled for status number 118).
// Modeless on the framework's loop; while open with a progress meter each is the meter's notice
// window (given back at the end). Results: 1 print in black, 2 Stop or the window's close,
// 16 job status, a further wait (passed on to the owner) or no wait pending at the start.
#pragma once

#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include <windows.h>

#include <cstdint>

constexpr DWORD kWaitBlackPrintC2 = 0x80000;
constexpr DWORD kWaitBlackPrint = 0x100000;
constexpr int kBkPrintStop = 31370;
constexpr int kBkPrintBlack = 31382;

class CBkPrintModeDlg : public CStmModelessDialog {
public:
    CBkPrintModeDlg() : CBkPrintModeDlg(148, 31371, false) {}
    ~CBkPrintModeDlg() override = default;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t PreTranslateMessage(MSG*) override { return 0; }
    void EndDialog(INT_PTR result);

    HWND m_hOwner = nullptr;
    CProgressMeter* m_pProgressMeter = nullptr;
    HWND m_hSavedNotice = nullptr;
    HWND m_hMessage = nullptr;
    HWND m_hBlackButton = nullptr;  // the second form only
    int32_t m_nStatus = 0;          // the second form only: the printer's status number

protected:
    CBkPrintModeDlg(int32_t templateId, int messageControl, bool second);

private:
    BOOL OnInitDialog();
    int m_nMessageControl;
    bool m_bSecond;
};

class CBkPrintModeDlgC2 : public CBkPrintModeDlg {
public:
    CBkPrintModeDlgC2() : CBkPrintModeDlg(155, 31375, true) {}
};
