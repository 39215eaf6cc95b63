// The two windows that decide whether a non-genuine-cartridge warning is shown:
//   CCsicWaitDialog  the status window's chooser, run while a job waits for the host's cartridge
//                    check (wait reason 0x1): 1 passed or accepted, 2 refused, 16 no decision;
//   CPellowWaitDlg   the wait window of the genuine-cartridge check exports, which also fills
//                    the caller's per-cartridge entries and answer.
// Both read the status through a cartridge status check, look the user's nation up for timed
// models ("MKIWT"), decide whether the warning is due, find the per-cartridge results and run
// the warning of the nation's design (CsicRunWarning). An accepted warning stores today as the
// last warning date.
#pragma once

#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/alerts/CsicStatusCheck.h"
#include "driver/statusmonitor/alerts/CsicWarnDlg.h"
#include "driver/statusmonitor/alerts/CsicWarnRules.h"
#include "driver/statusmonitor/interface/TellvaneApi.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include <windows.h>

#include <cstdint>

constexpr DWORD kWaitCartridgeCheck = 0x1;

// The nation's row for the current printer: the second table for printer model 4 or when the
// model's section of the profile says "CsicType5DlgFY12andAfter" = 1.
CsicWrType CsicWrTypeForPrinter(int32_t nation, const wchar_t* profile);
// "CsicType5DlgFY12andAfter" of the model's section (default 0).
bool CsicType5Fy12(const wchar_t* profile);

// What a check found before any warning.
struct CsicEvaluation {
    enum Step { Results, NotDue, StatusFailed, FormatIIFailed } step = NotDue;
    int32_t code = 0;        // the failed check's result
    int32_t nation = -1;
    CsicWrType wrType;
    bool nationPath = false;
    int32_t results[kCsicCartridgeMax] = {};
};

// The check of both windows. `status` is run here (the caller reads its reply afterwards);
// `plainAllowMissingRc` is the format-II check's "allow missing RC" on the plain path.
CsicEvaluation CsicEvaluate(const wchar_t* printer, const wchar_t* profile, const wchar_t* datPath, const StmDate& today,
                            bool createWindow, int32_t plainAllowMissingRc, CsicStatusCheck& status);

class CCsicWaitDialog : public CStmModelessDialog {
public:
    CCsicWaitDialog();
    ~CCsicWaitDialog() override = default;

    // 1, 2 or 16.
    INT_PTR DoModal(const wchar_t* printerName, const wchar_t* profile, CProgressMeter* meter);
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND, WPARAM, LPARAM) override {}
    int32_t PreTranslateMessage(MSG*) override { return 0; }
    // True while a warning exists and its window is visible.
    bool IsCSICWindowVisible() const;
    void EndDialog(int32_t result);

    HWND m_hOwner = nullptr;
    CProgressMeter* m_pProgressMeter = nullptr;
    int32_t m_bEnded = 0;
    CStmString csPrinterName;
    CStmString csInfoFileName;
    int32_t m_bTimedCheck = 0;
    StmDate m_Today;
    int32_t m_dwDispType = -1;
    int32_t m_nTimingType = -1;
    int32_t m_nHelpFlag = 0;
    CCsicFY06WrDlg* m_CsicModalBox = nullptr;

private:
    bool Initialize();
    void OnInitDialog();
    void DispErrorAndSendEXCmd(const int32_t results[kCsicCartridgeMax]);
};

class CPellowWaitDlg : public CStmModelessDialog {
public:
    CPellowWaitDlg();
    ~CPellowWaitDlg() override = default;

    // 1 continued or nothing to do, 2 cancelled in the warning.
    INT_PTR DoModal(const wchar_t* printerName);
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void BindControls(HWND, WPARAM, LPARAM) override {}
    int32_t PreTranslateMessage(MSG*) override { return 0; }
    void EndDialog(INT_PTR result);

    int32_t m_bNotGenuine = 0;
    int32_t m_nAnswer = 1;
    CsicCartridgeEntry m_Entries[kCsicCartridgeMax] = {};
    int32_t m_nResult = 0;
    CStmString m_strPrinter;
    int32_t m_bCreateWindow = 1;
    int32_t m_bTimedCheck = 0;
    StmDate m_Today;
    int32_t m_nDispType = -1;
    int32_t m_nTimingType = -1;
    int32_t m_nHelpFlag = 0;
    int32_t m_bEnded = 0;

private:
    // 1 when the check ended the window itself, 0 when the caller must end it.
    int OnInitDialog();
    void DispError(const int32_t results[kCsicCartridgeMax]);
};
