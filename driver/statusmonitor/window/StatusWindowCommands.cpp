// CDetail's buttons and command-channel replies, its progress messages and timers, and the job
// handling around them: the job reset, the data cancel, the paper-remain wait, deleting the
// window's own spooled jobs, and the wrong-printer and maintenance workers.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/alerts/BlackPrintAlerts.h"
#include "driver/statusmonitor/alerts/CsicWaitDialog.h"
#include "driver/statusmonitor/alerts/DoubleSidesDlg.h"
#include "driver/statusmonitor/alerts/InkInfoDlg.h"
#include "driver/statusmonitor/alerts/PaperPathAlerts.h"
#include "driver/statusmonitor/alerts/StatusPopups.h"
#include "driver/statusmonitor/alerts/WatchAlerts.h"
#include "driver/statusmonitor/ordering/InkMonitor.h"
#include "driver/statusmonitor/interface/NotifySettings.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/WrongPrinter.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmParam.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/utilities/YotLoader.h"
#include "driver/statusmonitor/window/DetailRules.h"
#include "driver/statusmonitor/window/TroubleShootStepDlg.h"
#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/spooler.h"
#include "platform/window_timers.h"

#include <process.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kCancelOrdinary = 0x10000, kCancelPaperRemain = 0x200000;
constexpr DWORD kRetryPauseMs = 500;
// A spooler that keeps a job listed after its deletion succeeded is not waited on for ever.
constexpr int kDeletePasses = 64;

// The job at position p of the queue (level 1), through the spooler seam; false when none.
bool JobAt(HANDLE printer, DWORD p, JOB_INFO_1W& out, std::vector<BYTE>& buffer) {
    auto& spooler = kv::platform::CurrentSpooler();
    DWORD needed = 0, count = 0;
    spooler.EnumJobs(printer, p, 1, 1, nullptr, 0, &needed, &count);
    if (needed == 0) return false;
    buffer.assign(needed, 0);
    if (!spooler.EnumJobs(printer, p, 1, 1, buffer.data(), needed, &needed, &count) || count == 0) return false;
    out = *reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    return true;
}

bool Live(const JOB_INFO_1W& job) { return (job.Status & (JOB_STATUS_DELETED | JOB_STATUS_DELETING)) == 0; }

// Every job of the queue is deleted or being deleted.
bool NoLiveJob(HANDLE printer) {
    std::vector<BYTE> buffer;
    JOB_INFO_1W job{};
    for (DWORD p = 0; JobAt(printer, p, job, buffer); ++p)
        if (Live(job)) return false;
    return true;
}

// The progress record's two flags of the window: started and finished.
bool Started(const CProgressInfo& r) { return r.m_dwOwnerFlag1 != 0; }
bool Finished(const CProgressInfo& r) { return r.m_dwOwnerFlag2 != 0; }
void Mark(CProgressInfo& r, bool started, bool finished) {
    r.m_dwOwnerFlag1 = started ? 1 : 0;
    r.m_dwOwnerFlag2 = finished ? 1 : 0;
}

}  // namespace

// ---- progress messages and timers ----

void CDetail::OnTimer(UINT_PTR id) {
    switch (id) {
    case kErrorHoldBackTimer:
        kv::platform::KillWindowTimer(m_hWnd, kErrorHoldBackTimer);
        m_bErrorsShown = 1;
        break;
    case kWaitTimer:
        kv::platform::KillWindowTimer(m_hWnd, kWaitTimer);
        PostMessageW(m_hWnd, WM_PROGRESSIF_WAIT, 0, static_cast<LPARAM>(m_dwWaitJob));
        break;
    case kProgressTimer:
        if (m_bProgressTimerBusy) break;
        m_bProgressTimerBusy = 1;
        kv::platform::KillWindowTimer(m_hWnd, kProgressTimer);
        m_bProgressTimerArmed = 0;
        SendMessageW(m_hWnd, WM_PROGRESSIF_STATUS, 1, 0);
        m_bProgressTimerBusy = 0;
        break;
    default: break;
    }
}

void CDetail::OnProgressIFStatus(WPARAM, LPARAM) {
    if (m_bAlertShowing || m_bProgressTimerArmed) return;
    ProgressTimer();
    if (m_bEnd) return;
    if (CheckDialogCondition() == 0) {
        EndWindow(2);
        return;
    }
    ShowCurrent();
    bool finished;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        finished = Finished(m_ProgressInfo);
    }
    if (finished && kv::platform::SetWindowTimer(m_hWnd, kProgressTimer, 1000) != 0) m_bProgressTimerArmed = 1;
}

void CDetail::ApplyTipSettings() {
    m_View.m_Support.m_bInkViewState = TellvaneApp().m_nInkTankViewCtrl;
    m_View.SetDisplayTips(false);
}

int32_t CDetail::ProgressTimer() {
    PROGRESS_JOB_INFO job{};
    const bool hasJob = m_ProgressMeter.GetJobStatus(&job) != 0;
    bool enableButtons = false, tips = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        PROGRESS_JOB_INFO record{};
        const bool valid = m_ProgressInfo.GetProgressData(&record, 1) != 0;
        const bool started = Started(m_ProgressInfo), finished = Finished(m_ProgressInfo);
        const bool running = valid && !finished && started;
        if (hasJob) {
            if (running && job.dwJobId != record.dwJobId) {
                // The printer went on to another job: the shown one is done.
                record.dwProgress[0] = record.dwProgress[1] = 100;
                m_ProgressInfo.SetProgressData(record);
                Mark(m_ProgressInfo, true, true);
                m_dwLastInkMonitorJob = job.dwJobId;
                tips = true;
            } else {
                m_ProgressInfo.SetProgressData(job);
                bool nowStarted = started;
                if (job.dwJobId != m_dwPrevJobId) {
                    nowStarted = true;
                    enableButtons = tips = true;
                }
                Mark(m_ProgressInfo, nowStarted, false);
                if (m_dwLastInkMonitorJob != 0 && m_dwLastInkMonitorJob != job.dwJobId) m_bInkMonitorPopup = 0;
                m_dwPrevJobId = job.dwJobId;
            }
        } else if (!running) {
            m_ProgressInfo.SetProgressData(PROGRESS_JOB_INFO{});
            Mark(m_ProgressInfo, true, false);
        } else {
            record.dwProgress[0] = record.dwProgress[1] = 100;
            m_ProgressInfo.SetProgressData(record);
            Mark(m_ProgressInfo, true, true);
        }
    }
    if (enableButtons) m_View.EnableButtons(true);
    if (tips) ApplyTipSettings();
    PopupInkMonitor();
    return 1;
}

void CDetail::PopupInkMonitor() {
    const CTellvaneApp& app = TellvaneApp();
    const CStmString& driver = app.m_BaseInfo.DriverName();
    if (driver.IsEmpty() || m_strPrinterKey.IsEmpty()) return;
    DWORD envCheck = 1;
    if (CheckIniFlagIC_JP(driver.c_str(), &envCheck) < 0) return;
    {
        CStmRegKey flags(HKEY_CURRENT_USER, (m_strPrinterKey + L"\\IC_JP").c_str(), false, KEY_READ);
        if (!flags.IsOpen() || flags.GetDWORD(L"Disable", 0) == 1 || flags.GetDWORD(L"EnvCheck", 1) == 0) return;
    }
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    std::vector<uint8_t> remains, warnings;
    std::vector<uint16_t> colours;
    uint8_t firstError = 0xFF;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (tables == nullptr || m_pStatus == nullptr || !m_pStatus->HasReply()) return;
        const CStatusReply& reply = m_pStatus->Reply();
        const size_t inks = std::min<size_t>(reply.InkCount, 20);
        remains.assign(reply.Ink, reply.Ink + inks);
        colours.assign(reply.InkColor, reply.InkColor + inks);
        for (const CByteList::Node* n = reply.Warning.GetHead(); n != nullptr; n = n->next.get()) warnings.push_back(n->value);
        firstError = reply.Error.First();
    }
    const int inkCount = std::min<int>(std::max(app.m_nInkColorNum, 0), static_cast<int>(remains.size()));
    std::vector<int64_t> lowRemains(static_cast<size_t>(inkCount), -1);
    for (int i = 0; i < inkCount; ++i) {
        wchar_t path[MAX_PATH];
        swprintf(path, MAX_PATH, L"%s\\IC_JP\\PopupInk%.2d", m_strPrinterKey.c_str(), i);
        CStmRegKey key;
        key.Create(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
        if (!key.IsOpen()) return;
        const STM_INK_STATUS_INFO* row = nullptr;
        for (const STM_INK_STATUS_INFO& r : tables->inkStatusInfo) {
            if (r.nColorCode == 0) break;
            if (r.nColorCode == colours[static_cast<size_t>(i)]) {
                row = &r;
                break;
            }
        }
        if (row == nullptr) return;  // a colour the table does not know ends the whole check
        wchar_t name[5] = {};
        for (int k = 0; k < 4; ++k) name[k] = static_cast<wchar_t>(row->wszName[k]);
        if (std::wstring(key.GetString(L"Color", L"").c_str()) != name) {
            // Another cartridge sits in the slot: its pop-ups start afresh.
            key.SetDWORD(L"Popup", 0);
            key.SetDWORD(L"InkRemain", 100);
            key.SetDWORD(L"IsPopup", 0);
            RegDeleteValueW(key.Handle(), L"LowRemain");
            key.SetString(L"Color", name);
        }
        const uint8_t remain = remains[static_cast<size_t>(i)];
        if (!InkRemainIsCode(remain)) {
            if (remain > key.GetDWORD(L"InkRemain", 0)) {
                key.SetDWORD(L"Popup", 0);
                RegDeleteValueW(key.Handle(), L"LowRemain");
            }
            key.SetDWORD(L"InkRemain", remain);
        }
        const DWORD low = key.GetDWORD(L"LowRemain", 0xFFFFFFFF);
        lowRemains[static_cast<size_t>(i)] = low == 0xFFFFFFFF ? -1 : static_cast<int64_t>(low);
    }
    CInkMonitor monitor;
    for (const InkMonitorPopup& popup : InkMonitorPopups(firstError, warnings, remains, lowRemains, inkCount)) {
        if (popup.kind[0] == L'L' && lowRemains[static_cast<size_t>(popup.ink)] < 0) {
            // The first low warning of the ink: its remain now is kept as the low remain.
            wchar_t path[MAX_PATH];
            swprintf(path, MAX_PATH, L"%s\\IC_JP\\PopupInk%.2d", m_strPrinterKey.c_str(), popup.ink);
            CStmRegKey key(HKEY_CURRENT_USER, path, false, KEY_ALL_ACCESS);
            if (key.IsOpen()) key.SetDWORD(L"LowRemain", remains[static_cast<size_t>(popup.ink)]);
            lowRemains[static_cast<size_t>(popup.ink)] = remains[static_cast<size_t>(popup.ink)];
        }
        monitor.InkMonitorExec(m_strPrinter.c_str(), driver.c_str(), m_strPort.c_str(), m_strModel.c_str(), popup.kind,
                               popup.ink);
    }
}

void CDetail::OnNotifyJobInit() {
    PROGRESS_JOB_INFO job{};
    if (m_ProgressMeter.GetJobStatus(&job) == 0) return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (job.dwParam != 0) m_ProgressInfo.SetProgressData(job);
        Mark(m_ProgressInfo, true, false);
    }
    m_View.EnableButtons(true);
}

// ---- dialog-type decisions ----

int32_t CDetail::CheckSelItem(const CPrinterStatus* status) {
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    if (status == nullptr || tables == nullptr) return 0;
    int32_t sound = 0, popup = 0;
    GetSoundNotifySetting(m_strPrinter.c_str(), m_strPort.c_str(), status->StatusInfoRow().nColumn[3], &sound, &popup,
                          tables->monitorSetting);
    // The maker's support application is not part of this system: it never runs here, so its
    // per-error pop-up settings never clear the flag.
    return popup == 1 ? 1 : 0;
}

int32_t CDetail::CheckDialogCondition() {
    PROGRESS_JOB_INFO record{};
    int32_t number;
    int32_t wanted;
    bool hasRecord;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        wanted = CheckSelItem(m_pStatus.get());
        number = CurrentStatusNumber();
        hasRecord = m_ProgressInfo.GetProgressData(&record, 0) != 0;
    }
    const int32_t jobs = m_ProgressMeter.GetState();
    uint32_t jobPart = hasRecord ? 0x200 : jobs > 0 ? 0x400 : 0x100;
    uint32_t statusPart = wanted ? 2 : 1;
    const int32_t current = m_View.m_nDialogType;
    DWORD reason = 0;
    const bool waiting = m_ProgressMeter.GetWaitReason(&reason) != 0;
    bool forcePopup = false;
    if (waiting && reason == QYM_WAIT_REMAINPAPER && (number == 85 || number == 86 || number == 87)) {
        statusPart = 2;
        forcePopup = true;
    } else if (waiting && jobPart == 0x200 && current == STM_DLGTYPE_POPUP) {
        if (jobs <= 0) jobPart = 0x100;
        else statusPart = 2;
    }
    const uint32_t code = jobPart | statusPart;
    DialogConditionFacts facts;
    facts.shownByRequest = m_bShownByRequest != 0;
    facts.sameStatus = number == m_nPreviousCheckStatus;
    facts.helpWindow = HelpWindowOpen();
    facts.purchase = m_bPurchase != 0;
    const DialogConditionResult found = LookUpDialogCondition(current, code, facts);
    m_nPreviousCheckStatus = number;
    // A hidden progress window closes when the printer is idle.
    if (found.ownTypeRow && (code == 0x101 || code == 0x102) && found.newType == STM_DLGTYPE_HIDEPROGRESS) return 0;
    int32_t type = found.newType;
    if (forcePopup) type = STM_DLGTYPE_POPUP;
    // An error pop-up while the job waits: the wait is looked at again.
    const bool errorPopup = wanted && number != 20 && number != 21 && number != 32 && number != 111;
    if (m_hAlertWindow == nullptr && waiting && !errorPopup && facts.sameStatus == false) {
        const DWORD job = m_ProgressMeter.GetCurrentJobId();
        if (job != 0) PostMessageW(m_hWnd, WM_PROGRESSIF_WAIT, 0, static_cast<LPARAM>(job));
        m_dwWaitJob = 0;
    } else if (m_hAlertWindow != nullptr && errorPopup) {
        SendMessageW(m_hAlertWindow, WM_USER + 71, 0, 0);
    }
    type = ExclusiveErrPopUp(number, type);
    if (type == 0) return 0;
    if (type > 0 && type != current) {
        m_View.ChangeDialogType(type);
        if (type != STM_DLGTYPE_DETAIL && !m_bErrorsShown) {
            kv::platform::KillWindowTimer(m_hWnd, kErrorHoldBackTimer);
            m_bErrorsShown = 1;
        }
    }
    return m_View.m_nDialogType;
}

int32_t CDetail::ExclusiveErrPopUp(int32_t number, int32_t proposed) {
    const bool exclusive = (proposed == STM_DLGTYPE_POPUP || proposed == STM_DLGTYPE_DETAIL) && (number == 118 || number == 119);
    int32_t type = proposed;
    DWORD reason = 0;
    const bool waiting = m_ProgressMeter.GetWaitReason(&reason) != 0;
    if (exclusive && m_bExclusiveRunning) {
        // The pop-up is up: once no job is left, its Stop has nothing to stop.
        if (m_nExclusiveMode == 1 && m_ProgressMeter.GetState() <= 0)
            for (CStatusPopupDlg* popup : {static_cast<CStatusPopupDlg*>(m_pBpmPopup.get()),
                                           static_cast<CStatusPopupDlg*>(m_pFillPopup.get())})
                if (popup != nullptr) popup->DisableStopBtn();
    } else if (exclusive) {
        if (waiting && reason == kWaitCartridgeCheck && m_pRunningCsic != nullptr && !m_pRunningCsic->IsCSICWindowVisible())
            return proposed;
        m_nExclusiveOpener = number;
        if (IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_HIDE);
        m_nExclusiveMode = proposed == STM_DLGTYPE_POPUP && !waiting ? 1 : 2;
        if (waiting && reason == kWaitCartridgeCheck && m_pRunningCsic != nullptr && m_pRunningCsic->IsCSICWindowVisible())
            ::ShowWindow(m_pRunningCsic->m_CsicModalBox->m_hWnd, SW_HIDE);
        else if (waiting && reason != kWaitDoubleSides && m_pRunningAlert != nullptr && IsWindowVisible(m_pRunningAlert->m_hWnd))
            ::ShowWindow(m_pRunningAlert->m_hWnd, SW_HIDE);
        // The inks the status names, one name a line, and an empty line.
        std::wstring inks;
        TroubleShootInfo trouble;
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            if (m_pStatus != nullptr && m_pStatus->HasReply()) {
                const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
                const int32_t inkMax = tables == nullptr ? 0 : tables->InkCountMax();
                CPrnInkInfoEx names(m_strPrinter.c_str(), m_hResource);
                for (int slot : ExclusivePopupInkSlots(number, m_pStatus->Reply().InkStateBits, inkMax)) {
                    CStmString name;
                    names.GetInkCartName(m_pStatus->Reply(), slot, name);  // empty when the tables name none
                    inks += std::wstring(name.c_str()) + L"\r\n";
                }
            }
            if (m_pStatus != nullptr) m_pStatus->GetTroubleShootInfo(trouble);
        }
        inks += L"\r\n";
        PopupUtilityCall utility;
        utility.type = static_cast<int32_t>(trouble.dwType);
        utility.text = trouble.strName;
        utility.value = reinterpret_cast<uintptr_t>(trouble.hResource);
        utility.value16 = trouble.wParam;
        CStatusPopupDlg* popup;
        const wchar_t* prefix;
        if (number == 118) {
            m_pBpmPopup = std::make_unique<CBkPrintModeDlgApop>();
            popup = m_pBpmPopup.get();
            prefix = L"_BPM_APOP_MUTEX_";
        } else {
            m_pFillPopup = std::make_unique<CInitialFillDlg>();
            popup = m_pFillPopup.get();
            prefix = L"_INITIAL_FILL_MUTEX_";
        }
        // Other status windows see the open pop-up by its mutex (an existing one is only noted).
        HANDLE mutex = CreateMutexW(nullptr, FALSE, PopupMutexName(prefix, m_strPrinter.c_str()).c_str());
        m_bExclusiveRunning = 1;
        const INT_PTR result = popup->DoModal(m_strPrinter.c_str(), inks.c_str(), m_nExclusiveMode == 1 ? 1 : 0, 0,
                                              &m_ProgressMeter, &m_ProgressInfo, utility);
        if (mutex != nullptr) CloseHandle(mutex);
        m_bExclusiveRunning = 0;
        if (m_bEnd) {
            m_nExclusiveMode = 0;
            return 0;
        }
        if (result == 1) {
            if (m_View.m_nDialogType != STM_DLGTYPE_HIDEPROGRESS) ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        } else if (result == 16) {
            if (type == STM_DLGTYPE_POPUP) type = STM_DLGTYPE_HIDEPROGRESS;
        } else if (result == 2) {
            SendMessageW(m_hWnd, WM_COMMAND, 308, 0);
            type = 0;
        }
        m_nExclusiveMode = 0;
    }
    // A running pop-up ends when the status has moved on.
    if (m_bExclusiveRunning && number >= 1 && number <= 200 && number != m_nExclusiveOpener) {
        m_bExclusiveRunning = 0;
        if (m_nExclusiveMode == 1 || m_nExclusiveMode == 2) {
            for (CStatusPopupDlg* popup : {static_cast<CStatusPopupDlg*>(m_pBpmPopup.get()),
                                           static_cast<CStatusPopupDlg*>(m_pFillPopup.get())})
                if (popup != nullptr) popup->DestroyWindow(type != 0 ? 16 : IDCANCEL);
            if (type == 0) {
                ::ShowWindow(m_hWnd, SW_HIDE);
                type = STM_DLGTYPE_DETAIL;
            }
        }
    }
    if (m_nExclusiveMode == 0 && !m_bExclusiveRunning) {
        m_pBpmPopup.reset();
        m_pFillPopup.reset();
    }
    return type;
}

bool CDetail::ErrorPopupDue() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int32_t number = CurrentStatusNumber();
    return CheckSelItem(m_pStatus.get()) != 0 && number != 20 && number != 21 && number != 32 && number != 111;
}

namespace {

// A two-sided printing notice runs in this process (one at a time).
std::atomic<bool>& DoubleSidesRunning() {
    static std::atomic<bool> running{false};
    return running;
}

}  // namespace

INT_PTR CDetail::RunJobAlert(uint32_t waitReason, DWORD jobId) {
    const JobAlert kind = JobAlertOf(waitReason);
    if (kind == JobAlert::CsicWait) {
        // The chooser: the printer's cartridge check, then its warning when one is due.
        CCsicWaitDialog chooser;
        chooser.m_hOwner = m_hWnd;
        m_pRunningCsic = &chooser;
        m_endRunningDialog = [&chooser] { chooser.EndDialog(16); };
        const INT_PTR result = chooser.DoModal(m_strPrinter.c_str(), m_strDat.c_str(), &m_ProgressMeter);
        m_endRunningDialog = nullptr;
        m_pRunningCsic = nullptr;
        return result;
    }
    if (kind == JobAlert::BkPrintModeC2 || kind == JobAlert::BkPrintMode) {
        std::unique_ptr<CBkPrintModeDlg> dialog;
        if (kind == JobAlert::BkPrintModeC2) {
            dialog = std::make_unique<CBkPrintModeDlgC2>();
            dialog->m_pProgressMeter = &m_ProgressMeter;
            dialog->m_nStatus = CurrentStatusNumber();
        } else {
            dialog = std::make_unique<CBkPrintModeDlg>();  // the owner only
        }
        dialog->m_hOwner = m_hWnd;
        CBkPrintModeDlg* running = dialog.get();
        m_endRunningDialog = [running] { running->EndDialog(2); };
        const INT_PTR result = dialog->DoModal();
        m_endRunningDialog = nullptr;
        return result;
    }
    std::unique_ptr<CAlertDlgBase> alert;
    switch (kind) {
    case JobAlert::MediaCheck: alert = std::make_unique<CMediaCheckAlertDlg>(); break;
    case JobAlert::DoubleSides: alert = std::make_unique<CDoubleSidesDlg>(); break;
    case JobAlert::InkSet: alert = std::make_unique<CInkSetDlg2>(); break;
    case JobAlert::RollPaper: alert = std::make_unique<CRollPaperAlertDlg>(); break;
    case JobAlert::Scrape: alert = std::make_unique<CScrapeDlg>(); break;
    case JobAlert::Photo: alert = std::make_unique<CPhotoAlertDlg>(); break;
    case JobAlert::CdDvdTray: alert = std::make_unique<CCdDvdTrayAlertDlg2>(); break;
    case JobAlert::AsfTray: alert = std::make_unique<CAsfTrayAlertDlg2>(); break;
    case JobAlert::Power: alert = std::make_unique<CPwAlertDlg>(); break;
    case JobAlert::ReelWait: alert = std::make_unique<CReelWaitDlg>(); break;
    default: return kAlertWaitOver;  // no alert handles the reason: it counts as handled
    }
    alert->m_hOwnerWnd = m_hWnd;
    // The two-sided notice may run while another alert is open: that one is the running one again
    // afterwards.
    CAlertDlgBase* const outer = m_pRunningAlert;
    m_pRunningAlert = alert.get();
    INT_PTR result;
    if (JobAlertTakesPrinterAndModel(kind))
        result = static_cast<CWatchAlertDlg*>(alert.get())
                     ->DoModal(m_bUsePort ? nullptr : m_strPrinter.c_str(), m_strPort.c_str(), m_strModel.c_str(),
                               &m_ProgressMeter, jobId);
    else
        result = alert->DoModal(waitReason, &m_ProgressMeter, m_bUsePort ? 0 : 1,
                                m_bUsePort ? m_strPort.c_str() : m_strPrinter.c_str(), jobId);
    m_pRunningAlert = m_bEnd ? nullptr : outer;
    return result;
}

INT_PTR CDetail::RunDoubleSidesNotice(DWORD jobId) {
    DoubleSidesRunning() = true;
    // The hidden window moves along with the notice; it stays up for the communication errors
    // (20, 32) outside the progress type.
    const int32_t number = CurrentStatusNumber();
    const bool keepShown = (number == 20 || number == 32) && m_View.m_nDialogType != STM_DLGTYPE_PROGRESS;
    const bool hidden = !keepShown && IsWindowVisible(m_hWnd) != FALSE;
    if (hidden) ::ShowWindow(m_hWnd, SW_HIDE);
    const INT_PTR result = RunJobAlert(kWaitDoubleSides, jobId);
    DoubleSidesRunning() = false;
    if (hidden && !m_bEnd && m_View.m_nDialogType != STM_DLGTYPE_HIDEPROGRESS) ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    return result;
}

void CDetail::OnProgressIFWait(WPARAM, LPARAM jobId) {
    if (jobId == 0) return;
    DWORD reason = 0;
    if (m_ProgressMeter.GetWaitReason(&reason) != 0 && reason == QYM_WAIT_REMAINPAPER) return;
    if (m_bMoving) {
        m_dwWaitJob = static_cast<DWORD>(jobId);
        kv::platform::SetWindowTimer(m_hWnd, kWaitTimer, 100);
        return;
    }
    m_bAlertShowing = 1;
    if (IsIconic(m_hWnd)) ShowWindow(m_hWnd, SW_RESTORE);
    // Each reported wait, one at a time, through its alert; the passes are bounded by the 32
    // wait bits.
    for (int pass = 0; pass < 32 && !m_bEnd && m_ProgressMeter.GetWaitReason(&reason) != 0; ++pass) {
        if (reason == QYM_WAIT_REMAINPAPER) break;
        if (reason != kWaitCartridgeCheck && reason != kWaitDoubleSides && m_pRunningAlert != nullptr) {
            // The running alert's own handler finishes the work.
            if (!ErrorPopupDue() && !IsWindowVisible(m_pRunningAlert->m_hWnd)) m_pRunningAlert->ShowAlert();
            return;
        }
        if (reason == kWaitCartridgeCheck && m_pRunningCsic != nullptr) {
            // The running chooser's warning comes back into view.
            CCsicFY06WrDlg* warning = m_pRunningCsic->m_CsicModalBox;
            if (!ErrorPopupDue() && warning != nullptr && warning->m_hWnd != nullptr && !IsWindowVisible(warning->m_hWnd))
                ::ShowWindow(warning->m_hWnd, SW_SHOW);
            return;
        }
        if (reason == kWaitDoubleSides && DoubleSidesRunning()) return;
        const JobAlert kind = JobAlertOf(reason);
        if ((kind == JobAlert::BkPrintModeC2 || kind == JobAlert::BkPrintMode || kind == JobAlert::DoubleSides) &&
            ErrorPopupDue()) {
            m_bAlertShowing = 0;
            return;
        }
        m_dwWaitJob = 0;
        const INT_PTR result = kind == JobAlert::DoubleSides ? RunDoubleSidesNotice(static_cast<DWORD>(jobId))
                                                             : RunJobAlert(reason, static_cast<DWORD>(jobId));
        if (m_bEnd) return;
        const WaitResultStep step = WaitResultStepOf(reason, result);
        if (step.queueEx && m_channels[kResetChannel] != nullptr) m_channels[kResetChannel]->QueueCommand(DetailExCommand());
        if (step.clearReason) m_ProgressMeter.ClearWaitReason(reason);
        if (step.markNotStarted) {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            m_ProgressInfo.m_dwOwnerFlag1 = 0;
        }
        if (step.stopPrinting) SendMessageW(m_hWnd, WM_COMMAND, 308, 0);
        if (!step.next) break;
    }
    m_bAlertShowing = 0;
    if (!m_bEnd) SendMessageW(m_hWnd, WM_PROGRESSIF_STATUS, 2, 0);
}

// ---- the cartridge-information button ----

void CDetail::OnCsicInfoBtn() {
    if (m_pInkInfo->Running() && m_pInkInfo->m_hWnd != nullptr) {
        m_pInkInfo->ShowWindow(SW_SHOW);
        SetForegroundWindow(m_pInkInfo->m_hWnd);
        return;
    }
    if (m_hCsicInfoThread != nullptr && WaitForSingleObject(m_hCsicInfoThread, 0) == WAIT_OBJECT_0) {
        CloseHandle(m_hCsicInfoThread);
        m_hCsicInfoThread = nullptr;
    }
    if (m_hCsicInfoThread == nullptr)
        m_hCsicInfoThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CDetail::CsicInfoBtnThread, this, 0, nullptr));
}

unsigned __stdcall CDetail::CsicInfoBtnThread(void* self) {
    static_cast<CDetail*>(self)->CsicInfoBtnPrinterMain();
    return 0;
}

void CDetail::CsicInfoBtnPrinterMain() {
    if (m_pInkInfo->Running() || m_bEnd) return;
    uint16_t codes[kCsicCartridgeMax] = {};
    bool withCodes = false;
    int32_t logoFlags = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_pStatus == nullptr) return;
        const int32_t number = CurrentStatusNumber();
        if (number != 16 && number != 21 && number != 22 && number != 111 && m_pStatus->HasReply()) {
            const CStatusReply& reply = m_pStatus->Reply();
            std::memcpy(codes, reply.InkCode, sizeof codes);
            logoFlags = static_cast<int32_t>(reply.CartridgeFlags);
            withCodes = true;
        }
    }
    const CTellvaneApp& app = TellvaneApp();
    const wchar_t* printer = m_bUsePort ? m_strPort.c_str() : m_strPrinter.c_str();
    if (app.m_nModelYear >= 12 || app.m_nCsicKind != 1)
        m_pInkInfo->DoModal(m_strDat.c_str(), printer, withCodes ? codes : nullptr, logoFlags);
    else
        m_pInkInfo->DoModal(m_strDat.c_str(), printer, nullptr);
}

// ---- helpers ----

int32_t CDetail::OpenChannelOf(size_t index) const {
    const CRyxCmdChnl* channel = Channel(index);
    return channel != nullptr && channel->Handle() >= 0 ? channel->Handle() : 0;
}

int32_t CDetail::PrintServerType(size_t index) const {
    const CRyxCmdChnl* channel = Channel(index);
    return channel != nullptr ? channel->m_nPrintServerType : -1;
}

bool CDetail::StatusAsksForCancel() const {
    return m_pStatus != nullptr && m_pStatus->HasReply() && m_pStatus->Reply().Cancel == 1;
}

void CDetail::CountUsage(int index) {
    TellvaneApp().m_StmLog.Increment(1, index, m_bUsePort ? m_strPort.c_str() : m_strPrinter.c_str());
}

void CDetail::ResetJob() {
    if (m_View.m_nDialogType == STM_DLGTYPE_POPUP && StatusAsksForCancel()) {
        SendResetCommand(1);
        return;
    }
    if (m_channels[kCommandChannel] != nullptr) m_channels[kCommandChannel]->QueueCommand(DetailResetCommand());
}

void CDetail::CancelRecordJob(DWORD reason) {
    PROGRESS_JOB_INFO record{};
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_ProgressInfo.GetProgressData(&record, 1);
        m_ProgressInfo.m_dwOwnerFlag1 = 0;  // not started
    }
    m_ProgressMeter.CancelJob(record.dwJobId, reason);
}

// ---- buttons ----

void CDetail::OnCommand(int id) {
    switch (id) {
    case IDOK: OnMainBtn(); break;
    case 91: OnServiceCallBtn(); break;
    case 215: OnTroubleShootBtn(); break;
    case 308: OnPrnStopBtn(); break;
    case 309: OnPrnPauseBtn(); break;
    case 310: OnPrnCancelBtn(); break;
    case 317: OnTipBtn(); break;
    case 320: OnTipLink(); break;
    case 325: OnSubBtn(); break;
    case 386: OnSupportBtn(); break;
    case 388: OnInkOrderBtn(0); break;
    case 389: OnInkOrderBtn(1); break;
    case 30600: OnCsicInfoBtn(); break;
    case 387:
        m_View.m_Support.m_bInkViewState = m_View.m_Support.m_bInkViewState ? 0 : 1;
        m_View.ChangeDialogType(m_View.m_nDialogType);
        break;
    case 410:
    case 411: OnPrintQueueBtn(); break;
    default: break;
    }
}

void CDetail::OnMainBtn() {
    const int32_t type = m_View.m_nDialogType;
    switch (m_View.m_nMainButton) {
    case 1601: {
        m_View.EnableButtons(false);
        ResetJob();
        if (type == STM_DLGTYPE_POPUP) {
            DWORD reason = 0;
            const bool paper = m_ProgressMeter.GetWaitReason(&reason) != 0 && reason == QYM_WAIT_REMAINPAPER;
            if (paper) m_bPaperRemain = 0;
            CancelRecordJob(paper ? kCancelPaperRemain : kCancelOrdinary);
        }
        const int32_t number = CurrentStatusNumber();
        if (number == kStatusComError || number == kStatusWrongPrinter) DeleteOwnSpoolJob();
        CountUsage(18);
        return;
    }
    case 1605:
        m_View.EnableButtons(false);
        if (m_channels[kCommandChannel] != nullptr) m_channels[kCommandChannel]->QueueCommand(DetailPaperEjectCommand());
        return;
    case 1606:
    case 1612:
        m_View.EnableButtons(false);
        ResetJob();
        if (type == STM_DLGTYPE_POPUP) CancelRecordJob(kCancelOrdinary);
        return;
    case 1624:
        m_View.EnableButtons(false);
        if (type == STM_DLGTYPE_POPUP) CancelRecordJob(kCancelOrdinary);
        DeleteAllSpoolJob();
        ResetJob();
        return;
    case 1823: OnPrnStopBtn(); return;
    default: break;
    }
    if ((m_ProgressMeter.GetState() > 0 || HelpWindowOpen() || m_bPurchase) && !m_View.m_bJobMismatch) {
        m_bShownByRequest = 1;
        m_View.ChangeDialogType(STM_DLGTYPE_HIDEPROGRESS);
        return;
    }
    EndWindow(1);
}

void CDetail::OnSubBtn() {
    CountUsage(17);
    switch (m_View.m_nSubButton) {
    case 1605:
        m_View.EnableButtons(false);
        if (m_channels[kCommandChannel] != nullptr) m_channels[kCommandChannel]->QueueCommand(DetailPaperEjectCommand());
        break;
    case 1608:
        m_View.EnableButtons(false);
        if (m_channels[kCommandChannel] != nullptr) m_channels[kCommandChannel]->QueueCommand(DetailInkReturnCommand());
        break;
    case 1614: {
        m_View.EnableButtons(false);
        auto& spooler = kv::platform::CurrentSpooler();
        for (int round = 0; round < kDeletePasses && m_ProgressMeter.GetState() > 0; ++round) {
            CQyOpenPrinter opener;
            HANDLE printer = nullptr;
            PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
            if (opener.QyOpenPrinter(m_strPrinter.c_str(), &printer, &defaults) != 1) break;
            DWORD needed = 0, count = 0;
            spooler.EnumJobs(printer, 0, 0xFFFFFFFF, 2, nullptr, 0, &needed, &count);
            std::vector<BYTE> buffer(needed);
            bool deleted = false;
            if (needed != 0 && spooler.EnumJobs(printer, 0, 0xFFFFFFFF, 2, buffer.data(), needed, &needed, &count)) {
                const auto* jobs = reinterpret_cast<const JOB_INFO_2W*>(buffer.data());
                for (DWORD j = 0; j < count && !deleted; ++j) {
                    const DWORD ident = m_ProgressMeter.GetIdentificationID(jobs[j].JobId);
                    if (ident == 0 || m_ProgressMeter.GetGenuineJobID(ident) != jobs[j].JobId) continue;
                    if (spooler.SetJob(printer, jobs[j].JobId, 0, nullptr, JOB_CONTROL_DELETE)) {
                        m_ProgressMeter.RemoveJob(ident);
                        deleted = true;
                    }
                }
            }
            opener.QyClosePrinter(printer);
            if (!deleted) break;
        }
        m_View.EnableButtons(true);
        break;
    }
    case kSubButton1616: {
        DWORD reason = 0;
        if (m_ProgressMeter.GetWaitReason(&reason) != 0 && reason == QYM_WAIT_REMAINPAPER) {
            m_View.EnableButtons(false);
            m_ProgressMeter.ClearWaitReason(QYM_WAIT_REMAINPAPER);
            m_bPaperRemain = 0;
        }
        if (m_ProgressMeter.GetWaitReason(&reason) != 0)
            PostMessageW(m_hWnd, WM_PROGRESSIF_WAIT, 0, static_cast<LPARAM>(m_ProgressMeter.GetCurrentJobId()));
        break;
    }
    case 1623:
    case 1634:
    case 1630:
    case 1633: {
        const int32_t id = m_View.m_nSubButton;
        const uint32_t answer = id == 1623 ? 0 : id == 1634 ? 1 : id == 1630 ? 2 : 3;
        m_View.EnableButtons(false);
        if (m_channels[kCleaningChannel] != nullptr) m_channels[kCleaningChannel]->ReturnCleaningError(answer);
        ++m_nCleanRetry;
        break;
    }
    default: break;
    }
}

void CDetail::DeleteAllSpoolJob() {
    CQyOpenPrinter opener;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (opener.QyOpenPrinter(m_strPrinter.c_str(), &printer, &defaults) != 1) return;
    auto& spooler = kv::platform::CurrentSpooler();
    std::vector<BYTE> buffer;
    JOB_INFO_1W job{};
    // Bounded: a job the spooler keeps listing after a successful delete sends the index back to 0
    // each time, so the passes are counted.
    int restarts = 0;
    for (DWORD index = 0; !NoLiveJob(printer) && JobAt(printer, index, job, buffer);) {
        if (!Live(job)) {
            ++index;
            continue;
        }
        if (spooler.SetJob(printer, job.JobId, 0, nullptr, JOB_CONTROL_DELETE)) {
            const DWORD ident = m_ProgressMeter.GetIdentificationID(job.JobId);
            if (ident != 0) m_ProgressMeter.RemoveJob(ident);
            if (++restarts > kDeletePasses) break;
            kv::platform::SleepMs(restarts > 1 ? 10 : 0);
            index = 0;
        } else {
            CountUsage(28);
            ++index;
        }
    }
    opener.QyClosePrinter(printer);
}

void CDetail::DeleteOwnSpoolJob() {
    CQyOpenPrinter opener;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (opener.QyOpenPrinter(m_strPrinter.c_str(), &printer, &defaults) != 1) return;
    auto& spooler = kv::platform::CurrentSpooler();
    std::vector<BYTE> buffer;
    JOB_INFO_1W job{};
    int restarts = 0;
    for (DWORD p = 0; !NoLiveJob(printer) && JobAt(printer, p, job, buffer);) {
        const DWORD ident = Live(job) ? m_ProgressMeter.GetIdentificationID(job.JobId) : 0;
        if (ident == 0) {  // deleted already, or not this window's job
            ++p;
            continue;
        }
        if (spooler.SetJob(printer, job.JobId, 0, nullptr, JOB_CONTROL_DELETE)) {
            m_ProgressMeter.RemoveJob(ident);
            if (++restarts > kDeletePasses) break;
            p = 0;
        } else {
            CountUsage(28);
            ++p;
        }
    }
    opener.QyClosePrinter(printer);
}

void CDetail::OnPrnCancelBtn() {
    m_View.DisableStopButtons();
    m_View.DisablePauseButton();
    CancelRecordJob(kCancelOrdinary);
    CountUsage(24);
}

void CDetail::OnPrnStopBtn() {
    m_View.DisableStopButtons();
    m_View.DisablePauseButton();
    SendResetCommand(1);
    CancelRecordJob(kCancelOrdinary);
    CountUsage(24);
}

void CDetail::OnPrnPauseBtn() {
    m_View.DisablePauseButton();
    PROGRESS_JOB_INFO record{};
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_ProgressInfo.GetProgressData(&record, 1);
    }
    const DWORD command = (record.dwJobStatus & 0x10) != 0 ? QYM_COMMAND_RESUME : QYM_COMMAND_PAUSE;
    m_ProgressMeter.SetCommand(record.dwJobId, command, 0);
}

void CDetail::OnTipBtn() {
    m_View.SetDisplayTips(m_View.m_Tip.m_bDisplayTips == 0);
    RECT r{};
    GetWindowRect(m_hWnd, &r);
    const int limit = GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
    if (r.bottom > limit) {
        const int top = std::max(0, limit - static_cast<int>(r.bottom - r.top));
        SetWindowPos(m_hWnd, nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CDetail::OnTipLink() {
    const int32_t text = m_View.m_Tip.CurrentAction();
    if (text == 0) return;
    CStmString tip;
    tip.LoadString(static_cast<UINT>(text), m_hResource);
    const int64_t topic = TipHelpTopic(tip.c_str());
    if (topic < 0 || topic > 0x7FFFFFFF) return;
    const CTellvaneApp& app = TellvaneApp();
    CQyDmApi api(app.m_BaseInfo.DriverName().c_str(), m_strModel.c_str(), m_strPrinter.c_str(), L"");
    const CStmString help = api.GetHelpFilePath(m_strDat.c_str());
    if (help.IsEmpty()) return;
    // Through the launcher seam (recorded by the emulated platform).
    if (IsChmFile(help.c_str()))
        m_hHelpWindow = kv::platform::OpenHelpTopic(GetDesktopWindow(), help.c_str(), static_cast<DWORD>(topic), true);
    else
        kv::platform::OpenHelpTopic(m_hWnd, help.c_str(), static_cast<DWORD>(topic), false);
}

void CDetail::OnPrintQueueBtn() {
    const CTellvaneApp& app = TellvaneApp();
    const CStmString& driver = app.m_BaseInfo.DriverName();
    wchar_t program[MAX_PATH] = {};
    if (!GetDriverFilePath(program, L"STMWindow", L"", driver.c_str(), m_strModel.c_str(), m_strPrinter.c_str()) ||
        program[0] == L'\0')
        return;
    const std::wstring request =
        PrintQueueRequest(m_strPrinter.c_str(), driver.c_str(), m_strModel.c_str(), reinterpret_cast<uintptr_t>(m_hWnd));
    CTempFile file;
    DWORD written = 0;
    if (!file.Write(request.c_str(), static_cast<DWORD>((request.size() + 1) * sizeof(wchar_t)), &written)) return;
    file.CloseHandle();
    if (file.Name() == nullptr) return;
    // The program path quoted whole: a path with blanks names this program, never one named by
    // its first words.
    const std::wstring command = L"\"" + std::wstring(program) + L"\" /FU \"" + file.Name() + L"\"";
    if (!StartProcess(command.c_str())) file.Delete();
    file.FreeName();
    const int32_t type = m_View.m_nDialogType;
    CountUsage(type == STM_DLGTYPE_PROGRESS ? 23 : type == 6 ? 10 : 16);
}

void CDetail::OnServiceCallBtn() {
    CStmRegKey key(HKEY_CURRENT_USER, L"Software\\Norda\\Ulvex\\STMData", false, KEY_READ);
    if (!key.IsOpen()) return;
    const CStmString text = key.GetString(m_bUsePort ? m_strPort.c_str() : m_strPrinter.c_str(), L"", MAX_PATH);
    if (!text.IsEmpty()) StmMessageBox(m_hWnd, text.c_str(), L"Service Call Error!", MB_OK | MB_ICONINFORMATION);
}

void CDetail::OnTroubleShootBtn() {
    TroubleShootInfo ts;
    uint32_t type = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_pStatus != nullptr) type = m_pStatus->GetTroubleShootInfo(ts);
    }
    if (type == kTsNone) return;
    const int32_t shown = m_bShownByRequest;
    m_bShownByRequest = 0;
    HWND button = GetDlgItem(m_hWnd, 215);
    switch (type) {
    case 1: {
        kv::platform::LaunchRequest request;
        request.file = ts.strName.c_str();
        kv::platform::Launch(request);
        break;
    }
    case kTsDialogResource: {
        EnableWindow(button, FALSE);
        CTroubleShootStepDlg steps;
        steps.m_hParent = m_hWnd;
        // The step resource was found in the status module's UI resource module.
        HMODULE found = static_cast<HMODULE>(StmContext().uiResourceModule);
        steps.m_hResource = found != nullptr ? found : m_hResource;
        steps.DoModal(ts.hResource);
        EnableWindow(button, TRUE);
        break;
    }
    case kTs72:
        EnableWindow(button, FALSE);
        CStatusInfo::SetPrinterOnline(m_strPrinter.c_str());
        break;
    case kTs110:
        EnableWindow(button, FALSE);
        CStatusInfo::ResumeSpoolerPause(m_strPrinter.c_str());
        break;
    default: {
        const TroubleShootUtility call = TroubleShootUtilityOf(type);
        const CTellvaneApp& app = TellvaneApp();
        if (call.entry == nullptr || app.m_BaseInfo.UtilityDllName().IsEmpty()) break;
        HMODULE utility = LoadLibraryW(app.m_BaseInfo.UtilityDllName().c_str());
        if (utility == nullptr) break;
        FARPROC entry = GetProcAddress(utility, call.entry);
        const wchar_t* driver = app.m_BaseInfo.DriverName().c_str();
        if (entry != nullptr) {
            using Plain = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*);
            using WithValue = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, WORD);
            if (call.passesValue)
                reinterpret_cast<WithValue>(reinterpret_cast<void*>(entry))(m_strPrinter.c_str(), driver, m_strPort.c_str(),
                                                                            m_strModel.c_str(), ts.wParam);
            else
                reinterpret_cast<Plain>(reinterpret_cast<void*>(entry))(m_strPrinter.c_str(), driver, m_strPort.c_str(),
                                                                        m_strModel.c_str());
            if (call.usageCounter >= 0) CountUsage(call.usageCounter);
        }
        FreeLibrary(utility);
        break;
    }
    }
    m_bShownByRequest = shown;
    PostMessageW(m_hWnd, WM_RESULT_RYXSTATUS, 1, 0);
}

// ---- support and ordering actions ----

namespace {

// A value of the key or of any of its subkeys ("E" first), in the 64-bit view, then the 32-bit
// one; a file path that does not exist counts as empty when checkFile is set.
CStmString FindSupportValue(const std::wstring& path, const wchar_t* value, bool checkFile) {
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY root = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &root) != ERROR_SUCCESS) continue;
        auto read = [&](const wchar_t* subkey) {
            CStmString found;
            for (REGSAM v : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
                HKEY sub = nullptr;
                if (RegOpenKeyExW(root, subkey, 0, KEY_READ | v, &sub) != ERROR_SUCCESS) continue;
                wchar_t text[MAX_PATH + 1] = {};
                DWORD size = sizeof(text) - sizeof(wchar_t), type = 0;
                if (RegQueryValueExW(sub, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
                    type == REG_SZ)
                    found = text;
                RegCloseKey(sub);
                if (!found.IsEmpty() && checkFile && GetFileAttributesW(found.c_str()) == INVALID_FILE_ATTRIBUTES)
                    found = CStmString();
                if (!found.IsEmpty()) break;
            }
            return found;
        };
        CStmString result = read(L"E");
        for (DWORD i = 0; result.IsEmpty(); ++i) {
            wchar_t name[256];
            DWORD length = 256;
            if (RegEnumKeyExW(root, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            result = read(name);
        }
        RegCloseKey(root);
        return result;
    }
    return CStmString();
}

}  // namespace

CStmString CDetail::GetELinkURL() {
    const std::wstring driver = TellvaneApp().m_BaseInfo.DriverName().c_str();
    CStmString target = FindSupportValue(L"software\\Norda\\" + driver + L" RIdozer", L"KeyFile", true);
    if (!target.IsEmpty()) {
        m_nSupportKind = 1;
        return target;
    }
    target = FindSupportValue(L"software\\Norda\\" + driver + L" TS_URL", L"TSupportURL", false);
    if (!target.IsEmpty()) m_nSupportKind = 2;
    return target;
}

void CDetail::InitSupportLink() {
    m_strSupportTarget = GetELinkURL();
    bool available = !m_strSupportTarget.IsEmpty();
    CDisableStmFunc disable;
    if (available && disable.Load(m_strPrinter.c_str()) == 0 && disable.D8 == 1) available = false;
    HKEY html = nullptr;
    const bool htm = RegOpenKeyExW(HKEY_CLASSES_ROOT, L".HTM", 0, KEY_READ, &html) == ERROR_SUCCESS;
    if (htm) RegCloseKey(html);
    m_View.m_Support.m_bSupportEnableAllowed = htm ? 1 : 0;
    m_View.m_Support.m_bSupportShown = available ? 1 : 0;
}

void CDetail::InitInkOrderButton() {
    bool available = HasIoUrlKey(TellvaneApp().m_BaseInfo.DriverName().c_str());
    CDisableStmFunc disable;
    if (available && disable.Load(m_strPrinter.c_str()) == 0 && disable.D9 == 1) available = false;
    m_View.m_Buttons.m_bBuyInkAllowed = available ? 1 : 0;
    m_View.m_JobProgress.m_bBuyInkAllowed = available ? 1 : 0;
}

void CDetail::SetInkOrderButtonText() {
    const std::wstring path = L"Software\\Norda\\" + std::wstring(TellvaneApp().m_BaseInfo.DriverName().c_str()) + L" IO_URL";
    CStmRegKey key(HKEY_LOCAL_MACHINE, path.c_str(), false, KEY_READ);
    if (!key.IsOpen()) return;
    const CStmString text = key.GetString(L"Custom_BtnWhereToBuy", L"", MAX_PATH);
    if (text.IsEmpty()) return;
    for (int id : {388, 389})
        if (HWND button = GetDlgItem(m_hWnd, id)) SetWindowTextW(button, text.c_str());
}

void CDetail::OnSupportBtn() {
    if (m_strSupportTarget.IsEmpty() || m_nSupportKind == 0) return;
    CStmString target = m_strSupportTarget;
    const CTellvaneApp& app = TellvaneApp();
    if (m_nSupportKind == 2) {
        // The page's address comes from the URL service of the status module this window runs
        // in; without it (or when it fails) nothing opens.
        using UrlFn = int(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPCWSTR, DWORD*, wchar_t**);
        using FreeFn = void(WINAPI*)(wchar_t*);
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&FindSupportValue), &self);
        auto lookUp = self != nullptr ? reinterpret_cast<UrlFn>(GetProcAddress(self, "PrGetGoNordaUrl2")) : nullptr;
        auto release = self != nullptr ? reinterpret_cast<FreeFn>(GetProcAddress(self, "PrGoNordaUrlFree")) : nullptr;
        if (lookUp == nullptr) return;
        wchar_t* url = nullptr;
        DWORD size = 0;
        if (lookUp(m_strPrinter.c_str(), app.m_BaseInfo.DriverName().c_str(), m_strPort.c_str(), m_strModel.c_str(), 6,
                   nullptr, &size, &url) != 0 || url == nullptr)
            return;
        target = url;
        if (release != nullptr) release(url);
        const bool ask = GetPrivateProfileIntW(m_strModel.c_str(), L"SupportDialog", 0, m_strDat.c_str()) == 1;
        if (ask) {
            const bool lang4 = app.m_nLanguage == 4;
            CStmString text, caption;
            text.LoadString(lang4 ? 1629 : 1610, m_hResource);
            caption.LoadString(lang4 ? 1628 : 1611, m_hResource);
            if (StmMessageBox(m_hWnd, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        }
    }
    kv::platform::LaunchRequest request;
    request.file = target.c_str();
    DWORD error = 0;
    if (!kv::platform::Launch(request, &error)) {
        CStmString text, caption;
        text.LoadString(1225, m_hResource);
        caption.LoadString(app.m_nLanguage == 4 ? 1627 : 1609, m_hResource);
        const std::wstring shown = std::wstring(text.c_str()) + (m_nSupportKind == 1 ? L" 3" : L" 4");
        StmMessageBox(m_hWnd, shown.c_str(), caption.c_str(), MB_OK);
    }
    CountUsage(m_View.m_nDialogType == STM_DLGTYPE_PROGRESS ? 22 : 15);
}

void CDetail::OnInkOrderBtn(int button) {
    // The purchase page's address and the confirmation come from the status module this window
    // runs in (its URL service and its purchase message); without them nothing opens.
    using UrlFn = int(WINAPI*)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPCWSTR, DWORD*, wchar_t**);
    using FreeFn = void(WINAPI*)(wchar_t*);
    using ConfirmFn = INT_PTR(WINAPI*)(HWND, HMODULE, LPCWSTR);
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&FindSupportValue), &self);
    if (self == nullptr) return;
    auto lookUp = reinterpret_cast<UrlFn>(GetProcAddress(self, "PrGetGoNordaUrl2"));
    auto release = reinterpret_cast<FreeFn>(GetProcAddress(self, "PrGoNordaUrlFree"));
    auto confirm = reinterpret_cast<ConfirmFn>(GetProcAddress(self, "PrBuyInkMsgDlg2"));
    if (lookUp == nullptr) return;
    const CTellvaneApp& app = TellvaneApp();
    wchar_t* block = nullptr;
    DWORD size = 0;
    const int result = lookUp(m_strPrinter.c_str(), app.m_BaseInfo.DriverName().c_str(), m_strPort.c_str(),
                              m_strModel.c_str(), 2, button == 0 ? L"CLK=1" : L"CLK=3", &size, &block);
    const std::wstring url = block != nullptr ? block : L"";
    if (block != nullptr && release != nullptr) release(block);
    if (result != 0) return;
    m_bPurchase = 1;
    const INT_PTR answer = confirm != nullptr ? confirm(m_hWnd, m_hResource, m_strPrinter.c_str()) : IDOK;
    if (answer == 1 && !url.empty()) {
        kv::platform::LaunchRequest request;
        request.verb = L"open";
        request.file = url;
        kv::platform::Launch(request);
    }
    m_bPurchase = 0;
    CountUsage(m_View.m_nDialogType == STM_DLGTYPE_PROGRESS ? 25 : 19);
}

// ---- command-channel replies ----

void CDetail::OnRyxSendRev(WPARAM channelId, LPARAM length) {
    const auto id = static_cast<int32_t>(channelId);
    const size_t order[] = {kCommandChannel, kIaChannel, kAppletChannel, kResetChannel, kCleaningChannel};
    size_t which = m_channels.size();
    for (size_t i : order) {
        if (m_channels[i] != nullptr && OpenChannelOf(i) == id) {
            which = i;
            break;
        }
    }
    if (which == m_channels.size()) return;
    CRyxCmdChnl& channel = *m_channels[which];
    CMD_DATA data;
    const bool got = channel.GetReply(data);
    if (got) channel.RemoveReply();
    const uint8_t* reply = data.reply.data();
    const size_t size = data.reply.size();
    const int32_t serverType = PrintServerType(which);
    switch (which) {
    case kCommandChannel:
        if (CommandReplyEnablesButtons(reply, size)) m_View.EnableButtons(true);
        break;
    case kIaChannel:
        if (!got) {
            m_View.ChangeDispTcode(L"");
        } else if (CartridgeReplyHasList(reply, size)) {
            m_View.ChangeDispTcode(std::wstring(reply, reply + size));
            m_nIaRetry = 0;
        } else {
            if (serverType == 1 && m_nIaRetry < 3) {
                kv::platform::SleepMs(kRetryPauseMs);
                channel.GetCsicCartridgeInfoIA00();
                ++m_nIaRetry;
            }
            m_View.ChangeDispTcode(L"");
        }
        break;
    case kAppletChannel: {
        if (length == 0) {
            m_nAppletRetry = 0;
            break;
        }
        const AppletReply applet = ReadAppletReply(reply, size);
        bool written = false;
        if (applet.kind == AppletReply::NoTag) {
            m_nAppletRetry = 0;
        } else if (applet.kind == AppletReply::Retry) {
            if (serverType == 1 && m_nAppletRetry < 3) {
                kv::platform::SleepMs(kRetryPauseMs);
                channel.GetAppletData();
                ++m_nAppletRetry;
            } else if (serverType != 1) {
                m_nAppletRetry = 0;
            }
        } else if (applet.hasSerial && !m_strPrinterKey.IsEmpty()) {
            CStmRegKey key(HKEY_CURRENT_USER, m_strPrinterKey.c_str(), true, KEY_ALL_ACCESS);
            if (key.IsOpen()) {
                const BYTE kind = 1;
                written = RegSetValueExW(key.Handle(), L"SerialID_Data", 0, REG_BINARY,
                                         reinterpret_cast<const BYTE*>(applet.serial.data()), 10) == ERROR_SUCCESS &&
                          RegSetValueExW(key.Handle(), L"SerialID_Kind", 0, REG_BINARY, &kind, 1) == ERROR_SUCCESS &&
                          key.SetDWORD(L"AppletSize", applet.length);
            }
        }
        if (m_nAppletRetry == 0 || m_nAppletRetry == 3) m_bSerialTaken = written ? 1 : 0;
        break;
    }
    case kResetChannel:
        if (serverType != 1) {
            m_nResetRetry = 0;
        } else if (length <= 0) {
            m_nResetRetry = 0;
            CountUsage(26);
        } else {
            const ResetReply r = ReadResetReply(reply, size);
            if (r == ResetReply::Ok) {
                m_nResetRetry = 0;
            } else if (r == ResetReply::Retry && m_nResetRetry < 3) {
                kv::platform::SleepMs(kRetryPauseMs);
                ++m_nResetRetry;
                SendResetCommand(1);
            }
        }
        break;
    case kCleaningChannel:
        if (serverType != 1) {
            m_nCleanRetry = 0;
            if (ReplyStartsWith(reply, size, "cc:00:")) m_View.EnableButtons(true);
        } else if (length <= 0) {
            m_nCleanRetry = 0;
        } else {
            const CleaningReply r = ReadCleaningReply(reply, size);
            if (r.kind == CleaningReply::Ok) {
                m_nCleanRetry = 0;
                m_View.EnableButtons(true);
            } else if (r.kind == CleaningReply::Retry) {
                if (m_nCleanRetry > 2) {
                    m_View.EnableButtons(true);
                } else {
                    kv::platform::SleepMs(kRetryPauseMs);
                    channel.ReturnCleaningError(r.answer);
                    ++m_nCleanRetry;
                }
            }
        }
        break;
    default: break;
    }
}

// ---- job handling ----

bool CDetail::SendResetCommand(int32_t force) {
    CRyxCmdChnl* channel = m_channels[kResetChannel].get();
    if (channel == nullptr || channel->Handle() < 0) return false;
    PROGRESS_JOB_INFO record{};
    PROGRESS_HOST_INFO host{};
    DWORD jobId = 0;
    bool enabled;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        enabled = m_ProgressInfo.GetProgressData(&record, 0) != 0;
    }
    if (enabled) {
        jobId = record.dwJobId;
        std::memcpy(host.HostInfo, record.HostInfo, sizeof host.HostInfo);
        host.dwResult = record.dwHostInfoResult;
    } else {
        jobId = m_ProgressMeter.GetCurrentJobId();
        m_ProgressMeter.GetJobHostInfo(&host);
    }
    if (host.dwResult == 0) return false;  // the host information is not valid
    const uint8_t length = std::min<uint8_t>(host.HostInfo[0], 32);
    const uint8_t nameType = host.HostInfo[1];
    const uint8_t* name = host.HostInfo + 2;
    if (!force) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_pStatus == nullptr || !m_pStatus->HasReply()) return false;
        const CStatusReply& reply = m_pStatus->Reply();
        bool check = false;
        if ((channel->SelectedEntry().wMode & 0x8000) != 0) {
            if (channel->SelectedEntry().dwChannel == kRyxNetworkChannel) check = true;
            else check = m_pStatus->IsEMFSpool(m_ProgressMeter.GetGenuineJobID(jobId), m_strPrinter.c_str(), m_strPort.c_str()) == 0;
        }
        if (check) {
            const uint8_t* printed = reply.JobInfo;
            bool same;
            if (nameType == 1) {
                same = std::memcmp(name, printed, length) == 0;
            } else {
                const size_t a = strnlen(reinterpret_cast<const char*>(name), 32);
                const size_t b = strnlen(reinterpret_cast<const char*>(printed), sizeof reply.JobInfo);
                same = a == b && std::memcmp(name, printed, a) == 0;
            }
            if (!same) return false;
        }
        if (reply.JobId != jobId) return false;
    }
    channel->ResetPrinterRJ(jobId, nameType, name, length);
    ++m_nResetCount;
    return true;
}

void CDetail::CancelPrintingData(int32_t dialogType) {
    if (m_ProgressMeter.GetState() <= 0) return;
    if (!SendResetCommand(0)) return;
    if (dialogType == STM_DLGTYPE_PROGRESS) {
        m_View.DisableStopButtons();
        m_View.DisablePauseButton();
        EnableWindow(GetDlgItem(m_hWnd, 31702), FALSE);
    } else if (dialogType == STM_DLGTYPE_POPUP) {
        for (int id : {1, 325, 31702}) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
    }
    PROGRESS_JOB_INFO record{};
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_ProgressInfo.GetProgressData(&record, 1);
        PROGRESS_JOB_INFO disabled = record;
        disabled.dwParam = 0;  // no longer shown
        const DWORD started = m_ProgressInfo.m_dwOwnerFlag1, finished = m_ProgressInfo.m_dwOwnerFlag2;
        m_ProgressInfo.SetProgressData(disabled);
        m_ProgressInfo.m_dwOwnerFlag1 = started;
        m_ProgressInfo.m_dwOwnerFlag2 = finished;
    }
    m_ProgressMeter.CancelJob(record.dwJobId, kCancelOrdinary);
}

void CDetail::CheckWaitPaperReamain(uint32_t kind, const uint8_t* reply, int32_t length) {
    int32_t number;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_pStatus == nullptr) return;
        number = m_bPaperRemain ? m_pStatus->GetPaperRemainNo() : m_pStatus->StatusInfoRow().nColumn[1];
    }
    DWORD reason = 0;
    if (m_ProgressMeter.GetWaitReason(&reason) == 0 || reason != QYM_WAIT_REMAINPAPER) return;
    int32_t mapped = 0;
    if (number == STATUSNO_PAPERNEAREND_CM) mapped = 85;
    else if (number == STATUSNO_PAPERNEAREND_FT) mapped = 86;
    else if (number == STATUSNO_PAPERNEAREND_PA) mapped = 87;
    if (mapped == 0) {
        m_bPaperRemain = 0;
        m_ProgressMeter.ClearWaitReason(QYM_WAIT_REMAINPAPER);
        return;
    }
    m_bPaperRemain = 1;
    auto status = MakeStatus(mapped, reply, length, kind);
    if (status == nullptr || !status->HasReply()) {
        m_ProgressMeter.ClearWaitReason(QYM_WAIT_REMAINPAPER);
        m_bPaperRemain = 0;
    }
    if (status != nullptr) SetCurrent(std::move(status));
}

bool CDetail::CheckCommonError() {
    m_bCommonError = 1;
    CStmRegKey key(HKEY_LOCAL_MACHINE, L"Software\\Norda\\Ulvex\\STMCommon", false, KEY_READ);
    if (!key.IsOpen()) return false;
    const DWORD values[3] = {key.GetDWORD(L"RST_FREPLACE", 0), key.GetDWORD(L"ERR_RYXAPIINUSE", 0),
                             key.GetDWORD(L"ERR_OTHERS", 0)};
    key.Close();
    bool none = true;
    CStmString caption;
    caption.LoadString(1100, m_hResource);
    for (int i = 0; i < 3; ++i) {
        if (values[i] != 1) continue;
        none = false;
        CStmString text;
        text.LoadString(static_cast<UINT>(1233 + i), m_hResource);
        StmMessageBox(m_hWnd, text.c_str(), caption.c_str(), MB_OK);
    }
    return none;
}

// ---- worker threads ----

void CDetail::OnUserAddJob(WPARAM, LPARAM) {
    if (m_hMaintenanceThread != nullptr) {
        if (WaitForSingleObject(m_hMaintenanceThread, 0) == WAIT_OBJECT_0) {
            CloseHandle(m_hMaintenanceThread);
            m_hMaintenanceThread = nullptr;
        }
        return;
    }
    if (m_hMaintenanceEvent == nullptr) m_hMaintenanceEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hMaintenanceThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CDetail::MaintenanceThread, this, 0, nullptr));
}

unsigned __stdcall CDetail::MaintenanceThread(void* self) {
    static_cast<CDetail*>(self)->MaintenancePopUpMain();
    return 0;
}

void CDetail::MaintenancePopUpMain() {
    while (!m_bEnd) {
        const DWORD r = kv::platform::WaitForObject(m_hMaintenanceEvent, 1000);
        if (r != WAIT_TIMEOUT) return;
        int32_t number;
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            number = CurrentStatusNumber();
        }
        if (number == kStatusNone || number == 0) continue;
        // One decision per job: without the ordering keys of a maintenance-box order the driver
        // offers no maintenance pop-up, so the decision ends here.
        return;
    }
}

void CDetail::StartWrongPrinterSearch() {
    std::wstring name = PopupMutexName(L"SelWrongPrEvent_", m_bUsePort ? m_strPort.c_str() : m_strPrinter.c_str());
    m_hWrongPrinterEvent = CreateEventW(nullptr, TRUE, TRUE, name.c_str());
    if (m_hWrongPrinterEvent == nullptr) return;
    m_hWrongPrinterThread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CDetail::WrongPrinterThread, this, 0, nullptr));
}

unsigned __stdcall CDetail::WrongPrinterThread(void* self) {
    static_cast<CDetail*>(self)->SelectWrongPrinterMain();
    return 0;
}

void CDetail::SelectWrongPrinterMain() {
    const CStmString driver = TellvaneApp().m_BaseInfo.DriverName();
    while (!m_bEnd) {
        const DWORD r = kv::platform::WaitForObject(m_hWrongPrinterEvent, 1000);
        if (m_bEnd) return;
        if (r == WAIT_TIMEOUT) continue;
        if (r != WAIT_OBJECT_0) return;
        ResetEvent(m_hWrongPrinterEvent);
        const CStmString found = SelectWrongPrinter(m_strPrinter.c_str(), driver.c_str());
        if (m_bEnd) return;
        TellvaneApp().SetWrongPrinterName(found);
        m_bWrongPrinterFound = !found.IsEmpty();
    }
}
