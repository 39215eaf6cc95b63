// CPrintNotifyDlg: the print notification of one printer (template 168), one per printer at a
// time (a named mutex of the local object namespace); it records when it was shown
// ("PrintNotifyLastCheck" of the target key) and may cover the whole screen.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include <windows.h>

#include <cstdint>

class CPrintNotifyDlg : public CStmDialog {
public:
    static constexpr int32_t kTemplate = 168;

    CPrintNotifyDlg(const wchar_t* printer, int64_t now);
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND, WPARAM, LPARAM) override {}

    // 1 with the new mutex (the caller closes it), 0 when the printer's notification runs or no
    // mutex can be made.
    static int CreateMutex(const wchar_t* printer, HANDLE* mutex);
    static bool MultiPrintNotifyDlgCheck(const wchar_t* printer);
    // 0, or -99 when the target key does not open or the value is not written.
    int SetLastTimeToReg();

    int32_t m_nIconX = 10, m_nIconY = 10;
    bool m_bFullScreen = false;

private:
    void OnInitDialog();

    CStmString m_strPrinter;
    int64_t m_nTime = 0;
};
