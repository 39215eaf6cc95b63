// CDialogView: the status window's view controller. It owns the eight views of template 102,
// switches the window between the dialog types (which views show, are enabled and in which
// mode), stacks the visible views into a window of the right height, keeps the window on the
// work area, sets the title and decides the main and sub buttons from every new status.
// Runs on the status window's thread only.
#pragma once

#include "driver/statusmonitor/window/ButtonViews.h"
#include "driver/statusmonitor/window/DialogTypes.h"
#include "driver/statusmonitor/window/InkTankView.h"
#include "driver/statusmonitor/window/JobProgressView.h"
#include "driver/statusmonitor/window/MaintenanceViews.h"
#include "driver/statusmonitor/window/StatusMessageView.h"
#include "driver/statusmonitor/window/SupportTipViews.h"

#include <memory>
#include <string>

class CDialogView {
public:
    CDialogView();
    virtual ~CDialogView();
    CDialogView(const CDialogView&) = delete;
    CDialogView& operator=(const CDialogView&) = delete;

    bool Initialize(HWND window, HMODULE context, LPARAM extra);
    // The status's corrections, then every view; the iconic progress title and the buttons.
    void SetViewStatus(CPrinterStatus* status, CProgressInfo* progress);
    // The previous type.
    int32_t ChangeDialogType(int32_t type);
    void ShowDialog(int32_t type = 0);
    void AdjustLayout();
    bool PositionAutoAdjust();
    // 0 no job information, 1 the printer works on the progress record's job, 2 another.
    int32_t CompareJobID(const CPrinterStatus* status, CProgressInfo* progress) const;
    std::wstring GetWindowTitle() const;
    void SetDisplayTips(bool on);
    void EnableButtons(bool enable);
    void DisableStopButtons();
    void DisablePauseButton();
    void ChangeDispTcode(std::wstring text) { m_InkTank.ChangeDispTcode(std::move(text)); }
    // Ends the views (their timers and animations).
    void Terminate();

    CStatusView* View(int index) const { return index >= 0 && index < kViewCount ? m_views[index] : nullptr; }

    CStatusMessageView m_StatusMessage;
    CJobProgressView m_JobProgress;
    CInkTankView m_InkTank;
    CTipView m_Tip;
    CSupportView m_Support;
    CButtonView m_Buttons;
    CSimpleStatusView m_Simple;
    std::unique_ptr<CMaintenanceTankView> m_pMaintenance;
    CStatusView* m_views[kViewCount] = {};
    // The cartridge information dialog while it is open (closed when the type leaves 2).
    HWND m_hInkInfoDlg = nullptr;

    HWND m_hWnd = nullptr;
    HMODULE m_hContext = nullptr;
    int32_t m_bShowAllowed = 1;
    int32_t m_nDialogType = 0;
    int32_t m_nWidth = 0, m_nHeight = 0;
    int32_t m_nMainButton = kButtonClose, m_nSubButton = 0;
    int32_t m_bJobMismatch = 0;

private:
    void SetTitle(const std::wstring& title) const;
    void SetCloseCommand(bool enabled) const;
    int32_t CompileSwitch(int index) const;
};
