// CDetail: the status window of one printer, a modeless dialog on template 102 of the UI
// resource module. It registers itself in the shared map of open status windows (a second start
// for the printer hands its request to the running window and ends), polls the printer through
// its status thread object (CDetailRyxStatus: each reply lands in the printer's key and is
// announced by WM_USER+42), turns each reply into the current status object and hands copies of
// it to the view controller, takes the starters' request blocks (WM_COPYDATA) for the progress
// monitor, keeps its place on the screen, and ends through EndProc, which stops and joins what it
// started.
#pragma once

#include "driver/statusmonitor/acquisition/CmdChannel.h"
#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/acquisition/StatusChannel.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/DialogView.h"
#include "driver/statusmonitor/window/RequestBlock.h"
#include "driver/statusmonitor/window/Watchdog.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"
#include "platform/handles.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CAlertDlgBase;
class CCsicWaitDialog;
class CInkInfoDlg;
class CBkPrintModeDlgApop;
class CInitialFillDlg;

constexpr UINT WM_USERADDJOB = WM_USER + 5;
constexpr UINT WM_USERDETAIL = WM_USER + 6;
constexpr UINT WM_STM_UPDATESTATUS = WM_USER + 50;
constexpr UINT WM_STM_ALERTWINDOW = WM_USER + 70;
constexpr UINT_PTR kErrorHoldBackTimer = 11;
constexpr UINT_PTR kProgressTimer = 9, kWaitTimer = 10;
// The reasons a job of the window is cancelled with: an ordinary cancel, and one in the paper-remain wait.
constexpr DWORD kCancelOrdinary = 0x10000, kCancelPaperRemain = 0x200000;

// Status numbers the window forces.
constexpr int32_t kStatusNone = 1000, kStatusComError = 21, kStatusOffline = 72, kStatusPaused = 110,
                  kStatusWrongPrinter = 111;

class CDetail : public CStmModelessDialog {
public:
    CDetail();
    ~CDetail() override;

    // The end code: 1 after the main button closed the window, 2 after every other end (also a
    // failed start and a start that found another window for the printer).
    virtual INT_PTR DoModal(const wchar_t* printer, const wchar_t* port, const wchar_t* modelId, const wchar_t* datFile,
                            intptr_t reserved, int32_t dialogType, const uint8_t* block, uint32_t blockSize,
                            HMODULE resource);
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // A starter's request block: 1 when it was taken, 0 when it is not whole.
    int OnCopyData(const uint8_t* data, size_t size);
    void OnUserDetail();
    void OnClose();
    void UpdateStatus(int32_t reason, int32_t result);
    void InitDialogPosition();
    void EndProc();
    // Ends the window: EndProc, then the run's end with the code.
    void EndWindow(int32_t code);

    // Progress messages and the window's timers.
    void OnProgressIFStatus(WPARAM source, LPARAM value);
    int32_t ProgressTimer();
    void OnNotifyJobInit();
    // The ink monitor's pop-ups of the current status (ink end, low ink), from the progress timer.
    void PopupInkMonitor();
    void OnTimer(UINT_PTR id);

    // Buttons and command replies.
    void OnCommand(int id);
    virtual void OnMainBtn();
    void OnSubBtn();
    void DeleteAllSpoolJob();
    void OnPrnStopBtn();
    void OnPrnPauseBtn();
    void OnPrnCancelBtn();
    void OnTipBtn();
    void OnTipLink();
    void OnPrintQueueBtn();
    void OnServiceCallBtn();
    void OnTroubleShootBtn();
    // The cartridge-information button (30600): the open dialog comes to the front, else a thread
    // of its own runs it.
    void OnCsicInfoBtn();
    void CsicInfoBtnPrinterMain();
    // The open cartridge-information dialog's icons from the current status (none for 16, 21,
    // 22 and 111).
    void RefreshInkInfoIcons();
    // The cartridge-information dialog (made with the window); read by the tests.
    CInkInfoDlg& InkInfoDialog() { return *m_pInkInfo; }
    void OnRyxSendRev(WPARAM channel, LPARAM length);

    // Dialog-type decisions.
    int32_t CheckSelItem(const CPrinterStatus* status);
    int32_t CheckDialogCondition();
    void OnProgressIFWait(WPARAM wParam, LPARAM jobId);
    // Runs the job alert of one wait reason to its end; 1 when the reason has no alert.
    INT_PTR RunJobAlert(uint32_t waitReason, DWORD jobId);
    // The two-sided printing notice (one at a time in the process), with the window hidden
    // while it shows.
    INT_PTR RunDoubleSidesNotice(DWORD jobId);
    // The exclusive pop-up of statuses 118 (black print mode) and 119 (initial fill), run inside
    // the window for the proposed types 1 and 2, and the end of a running one once the status has
    // moved on: the type to use (0 closes the window).
    int32_t ExclusiveErrPopUp(int32_t number, int32_t proposed);
    bool ExclusivePopUpRunning() const { return m_bExclusiveRunning != 0; }
    // The current status calls for an error pop-up (wanted, and not 20, 21, 32 or 111).
    bool ErrorPopupDue();
    // The job alert running inside the window (null when none).
    CAlertDlgBase* RunningAlert() const { return m_pRunningAlert; }
    // The cartridge-check chooser running inside the window (null when none).
    CCsicWaitDialog* RunningCartridgeCheck() const { return m_pRunningCsic; }

    // Support and ordering actions.
    CStmString GetELinkURL();
    void InitSupportLink();
    void InitInkOrderButton();
    void SetInkOrderButtonText();
    void OnSupportBtn();
    // The ink-order buttons: 0 for the button view's 388, 1 for the job-progress view's 389.
    void OnInkOrderBtn(int button);
    const CStmString& SupportTarget() const { return m_strSupportTarget; }
    int32_t SupportKind() const { return m_nSupportKind; }

    // Job handling.
    bool SendResetCommand(int32_t force);
    void CancelPrintingData(int32_t dialogType);
    void CheckWaitPaperReamain(uint32_t kind, const uint8_t* reply, int32_t length);
    // The ordering check of a status read: a replaced cartridge resets the order levels, an ink
    // below its order level starts the ordering tool's pop-up, the remains are kept, and the
    // ordering invitation is considered once per window.
    void PopupInkOrder();
    bool InvitationConsidered() const { return m_bInvitation != 0; }
    void DeleteOwnSpoolJob();
    // A job was added (WM_USER+5): the maintenance-box check starts unless one still runs.
    void OnUserAddJob(WPARAM option, LPARAM jobId);
    // Whether the maintenance-box check of a job still runs (on the window's thread).
    bool MaintenanceCheckRunning() const {
        return m_hMaintenanceThread != nullptr && WaitForSingleObject(m_hMaintenanceThread, 0) == WAIT_TIMEOUT;
    }
    bool CheckCommonError();

    // Read by the tests.
    const CPrinterStatus* CurrentStatus() const { return m_pStatus.get(); }
    int32_t CurrentStatusNumber() const;
    CDialogView& Views() { return m_View; }
    CProgressMeter& ProgressMeter() { return m_ProgressMeter; }
    bool EndFlag() const { return m_bEnd != 0; }
    bool OtherWindow() const { return m_bOtherWindow != 0; }
    CProgressInfo& ProgressRecord() { return m_ProgressInfo; }
    CRyxCmdChnl* Channel(size_t index) const { return index < m_channels.size() ? m_channels[index].get() : nullptr; }
    int32_t ErrorsShown() const { return m_bErrorsShown; }
    bool ProgressTimerArmed() const { return m_bProgressTimerArmed != 0; }
    int32_t ResetCount() const { return m_nResetCount; }
    int32_t CleaningRetries() const { return m_nCleanRetry; }
    bool SerialTaken() const { return m_bSerialTaken != 0; }
    bool WrongPrinterFound() const { return m_bWrongPrinterFound.load(); }
    HANDLE WrongPrinterEvent() const { return m_hWrongPrinterEvent; }

    // Channel order.
    enum : size_t { kCommandChannel = 0, kResetChannel = 1, kCleaningChannel = 2, kIaChannel = 3, kAppletChannel = 4 };

protected:
    BOOL OnInitDialog();
    // A fresh status object of a forced number (no reply) on the status channel's kind.
    std::unique_ptr<CPrinterStatus> MakeStatus(int32_t number, const uint8_t* reply = nullptr, int32_t length = 0,
                                               uint32_t channel = 0);
    void SetCurrent(std::unique_ptr<CPrinterStatus> status);
    void ShowCurrent();
    void StatusProc(int32_t reason, int32_t result);
    int32_t SetDefStatus();
    int32_t GetStatus(int32_t result);
    void OnMove();
    HBRUSH OnCtlColorStatic(HDC dc, HWND control);
    // Resetting the job (the buttons' common step) and cancelling the progress record's job.
    void ResetJob();
    void CancelRecordJob(DWORD reason);
    // The open channel's handle of a command channel (0 when it is not open).
    int32_t OpenChannelOf(size_t index) const;
    int32_t PrintServerType(size_t index) const;
    // The status's reply asks for the job to be cancelled.
    bool StatusAsksForCancel() const;
    void CountUsage(int index);
    void ApplyTipSettings();
    // The help window opened from the window is still there.
    bool HelpWindowOpen() const { return m_hHelpWindow != nullptr && IsWindow(m_hHelpWindow); }
    void StartWrongPrinterSearch();
    static unsigned __stdcall WrongPrinterThread(void* self);
    void SelectWrongPrinterMain();
    static unsigned __stdcall MaintenanceThread(void* self);
    void MaintenancePopUpMain();
    // The one maintenance-box ordering decision of a job: the current status and its reply.
    void DecideMaintenanceOrder();

    // Read by the worker threads (and tests) beside the window's own thread.
    std::atomic<int32_t> m_bEnd{0};
    std::unique_ptr<CPrinterStatus> m_pStatus;
    CDialogView m_View;
    std::unique_ptr<CDetailRyxStatus> m_pStatusThread;
    std::array<std::unique_ptr<CRyxCmdChnl>, 5> m_channels;
    int32_t m_bSavePosition = 0, m_bShownByRequest = 0, m_bMoving = 0;
    HWND m_hAlertWindow = nullptr;
    std::recursive_mutex m_lock;
    CProgressMeter m_ProgressMeter;
    CProgressInfo m_ProgressInfo;
    CWatchDog m_WatchDog;
    int32_t m_nDialogType = 2;
    std::vector<uint8_t> m_block;
    CStmString m_strPrinterKey;
    int32_t m_bUsePort = 0;
    CStmString m_strPrinter, m_strModel, m_strPort, m_strDat;
    intptr_t m_reserved = 0;
    int32_t m_bErrorsShown = 1;
    int32_t m_nEnableGetStatusErr = -1;
    kv::platform::UniqueBrush m_hHighlight;  // the buy-ink button's face
    int32_t m_bOtherWindow = 0;
    kv::platform::UniqueHandle m_hMap;  // the open status windows' map
    int32_t m_bSerialKnown = 0;

    // Status reading.
    int32_t m_nLastCsicStatus = -1;
    int32_t m_nCsicQueries = 0, m_nAppletQueries = 0;
    int32_t m_bSerialTaken = 0;
    int32_t m_bSerialFromStatusDone = 0;
    int32_t m_bCartridgeCodeStored = 0;
    int32_t m_bCommonError = 0;
    int32_t m_bProgressTimerArmed = 0, m_bProgressTimerBusy = 0;
    int32_t m_bAlertShowing = 0;
    DWORD m_dwLastInkMonitorJob = 0, m_dwPrevJobId = 0;
    int32_t m_bInkMonitorPopup = 0;
    DWORD m_dwWaitJob = 0;
    CAlertDlgBase* m_pRunningAlert = nullptr;  // owned by RunJobAlert while it runs
    CCsicWaitDialog* m_pRunningCsic = nullptr;  // likewise
    // Ends the chooser or the black-print alert that runs inside the window (empty when none).
    std::function<void()> m_endRunningDialog;
    int32_t m_nPreviousCheckStatus = -1;
    CStmString m_strSupportTarget;
    int32_t m_nSupportKind = 0;
    // Buttons and replies.
    int32_t m_nCleanRetry = 0, m_nResetRetry = 0, m_nIaRetry = 0, m_nAppletRetry = 0;
    int32_t m_nResetCount = 0;
    int32_t m_bPaperRemain = 0;
    int32_t m_bPurchase = 0;
    int32_t m_bInvitation = 0;
    HWND m_hHelpWindow = nullptr;
    // Worker threads and their events: raw, since the command handlers start them and close a
    // thread that has ended; EndProc joins and closes what is left.
    HANDLE m_hWrongPrinterThread = nullptr;
    HANDLE m_hWrongPrinterEvent = nullptr;
    std::atomic<bool> m_bWrongPrinterFound{false};
    HANDLE m_hMaintenanceThread = nullptr;
    HANDLE m_hMaintenanceEvent = nullptr;
    std::unique_ptr<CInkInfoDlg> m_pInkInfo;
    // The exclusive pop-ups (owned while they run).
    int32_t m_bExclusiveRunning = 0, m_nExclusiveMode = 0, m_nExclusiveOpener = 0;
    std::unique_ptr<CBkPrintModeDlgApop> m_pBpmPopup;
    std::unique_ptr<CInitialFillDlg> m_pFillPopup;
    HANDLE m_hCsicInfoThread = nullptr;  // likewise raw: the button's handler starts it, EndProc closes it
    static unsigned __stdcall CsicInfoBtnThread(void* self);
};

// The running status window of the process, for the watchdog's emergency procedure.
CDetail*& RunningStatusWindow();
// The default alert period in seconds (TIMERDEF): set by the window's start from string 1340
// (2 to 60, else 10), read by the alerts that watch the printer.
int32_t& DefaultAlertPeriod();
