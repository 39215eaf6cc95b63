// CEntryIconDlg: the offer to set up the tray icon of one printer (template 145), one per
// printer at a time (a named mutex of the local object namespace), with the pictures 501 and
// 500 shown in turn.
#pragma once

#include "driver/statusmonitor/acquisition/StatusPicture.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/utilities/UsageLog.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include <windows.h>

class CEntryIconDlg : public CStmDialog {
public:
    static constexpr int32_t kTemplate = 145;

    CEntryIconDlg(const wchar_t* printer, HMODULE pictures, CStmUsageLog* log);
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    static bool MultiEntryIconDlgCheck(const wchar_t* printer);
    // 1 with the new mutex (the caller closes it), 0 when the printer's dialog runs or no mutex
    // can be made.
    static int CreateMutex(const wchar_t* printer, HANDLE* mutex);

    CStatusPicture m_picture;

private:
    CStmString m_strPrinter;
    HMODULE m_hPictures = nullptr;
    HWND m_hText = nullptr;
    CStmUsageLog* m_pLog = nullptr;
};
