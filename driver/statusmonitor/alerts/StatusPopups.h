// The pop-ups of printer status 118 (black print mode, CBkPrintModeDlgApop, template 156) and
// 119 (initial ink fill, CInitialFillDlg, template 159): modal dialogs naming the inks
// concerned. Stop disables itself, sends the printer a reset over a command channel of its own
// (locally "rs" 01; on a print server of type 1 the job reset "rj", retried up to three resets
// while the printer answers NA or BUSY, each retry for the job and host data of the first),
// cancels the job and stays open; Stop is hidden once the
// printer confirms ("rs:01:OK;" in full, or "rj:OK;") and enabled again for any other answer.
// Replace starts the printer utility's ink replacement. Close ends with 1, the window's close
// with 2, DestroyWindow with the status window's code. A named mutex per printer marks each
// pop-up as open for other instances of the status window.
#pragma once

#include "driver/statusmonitor/acquisition/CmdChannel.h"
#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

constexpr int kPopupStop = 31370;
constexpr int kPopupReplace = 31381;
constexpr int kPopupClose = 31383;
constexpr DWORD kPopupCancelReason = 0x10000;

// The utility-module entry of the current printer status: type 3 calls UtInkReplacementW,
// others WndInkReplacementW with the 16-bit value.
struct PopupUtilityCall {
    int32_t type = 0;
    CStmString text;
    uintptr_t value = 0;
    uint16_t value16 = 0;
};

// The mutex name of a pop-up: the prefix and the printer with every '\' as '_'.
std::wstring PopupMutexName(const wchar_t* prefix, const wchar_t* printerName);

class CStatusPopupDlg : public CStmDialog {
public:
    ~CStatusPopupDlg() override;

    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    using CStmDialog::DoModal;
    INT_PTR DoModal(const wchar_t* printerName, const wchar_t* inkNames, int32_t showStop, DWORD jobId,
                    CProgressMeter* meter, CProgressInfo* progressInfo, const PopupUtilityCall& utility);
    // Closes an open pop-up from outside (16: the status changed, 2: cancel the job).
    void DestroyWindow(int32_t result);
    void DisableStopBtn();
    virtual void EndDialog(INT_PTR result);

    std::unique_ptr<CRyxCmdChnl> m_pChannel;
    int32_t m_bCommandSent = 0;
    int32_t m_nResetRetries = 0;
    CStmString m_strPrinter;
    CStmString m_strInkNames;
    int32_t m_bShowStop = 1;
    DWORD m_dwJobId = 0;
    CProgressMeter* m_pProgressMeter = nullptr;
    CProgressInfo* m_pProgressInfo = nullptr;
    PopupUtilityCall m_Utility;

protected:
    CStatusPopupDlg(int32_t templateId, int usageReplace, int usageStop, int usageClose);
    virtual BOOL OnInitDialog() = 0;
    // True when the dialog painted itself.
    virtual bool OnPaint() { return false; }
    void HideStop();

private:
    void OnStopBtn();
    void OnReplaceBtn();
    // Queues the job reset; the first of a Stop reads the job and its host data, a retry
    // (retry true) resets the same job again.
    bool SendResetCommand(bool retry);
    void OnRyxSendRev(WPARAM wParam, LPARAM lParam);
    void CloseChannel();
    int m_nUsageReplace, m_nUsageStop, m_nUsageClose;
    DWORD m_dwResetJobId = 0;
    PROGRESS_HOST_INFO m_ResetHost{};
};

class CBkPrintModeDlgApop : public CStatusPopupDlg {
public:
    CBkPrintModeDlgApop() : CStatusPopupDlg(156, 38, 39, 40) {}
    static BOOL CheckBPM_APopup(const wchar_t* printerName);

protected:
    BOOL OnInitDialog() override;
};

class CInitialFillDlg : public CStatusPopupDlg {
public:
    CInitialFillDlg() : CStatusPopupDlg(159, 44, 45, 46) {}
    static BOOL CheckInitiallFillPopup(const wchar_t* printerName);
    void EndDialog(INT_PTR result) override;

protected:
    BOOL OnInitDialog() override;
    bool OnPaint() override;
};

constexpr wchar_t kBpmPopupMutexPrefix[] = L"_BPM_APOP_MUTEX_";
constexpr wchar_t kInitialFillMutexPrefix[] = L"_INITIAL_FILL_MUTEX_";
