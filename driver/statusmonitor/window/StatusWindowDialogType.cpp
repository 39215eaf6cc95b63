// CDetail's dialog-type decisions: which form the window takes for the printer's status and
// job (pop-up, progress, detail, hidden), and the exclusive error pop-ups (black print mode,
// initial fill) that run on their own while the status lasts.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/alerts/AlertDlgBase.h"
#include "driver/statusmonitor/alerts/CsicWaitDialog.h"
#include "driver/statusmonitor/alerts/DoubleSidesDlg.h"
#include "driver/statusmonitor/alerts/StatusPopups.h"
#include "driver/statusmonitor/interface/NotifySettings.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/window/DetailRules.h"
#include "platform/handles.h"
#include "platform/window_timers.h"

#include <vector>

// ---- dialog-type decisions ----

int32_t CDetail::CheckSelItem(const CPrinterStatus* status) {
    // Answers whether the user's settings want a pop-up for this status, with column 3 of its row
    // as the lookup key. No status or no tables counts as not wanted.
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
        // The setting, the number and the job record are read under one lock so that they describe
        // the same moment.
        wanted = CheckSelItem(m_pStatus.get());
        number = CurrentStatusNumber();
        hasRecord = m_ProgressInfo.GetProgressData(&record, 0) != 0;
    }
    const int32_t jobs = m_ProgressMeter.GetState();
    // The lookup code joins a job part and a status part. A job record with a wanted pop-up gives
    // 0x200 | 2 = 0x202; no record but jobs in the meter and no pop-up wanted gives 0x401.
    uint32_t jobPart = hasRecord ? 0x200 : jobs > 0 ? 0x400 : 0x100;
    uint32_t statusPart = wanted ? 2 : 1;
    const int32_t current = m_View.m_nDialogType;
    DWORD reason = 0;
    const bool waiting = m_ProgressMeter.GetWaitReason(&reason) != 0;
    bool forcePopup = false;
    if (waiting && reason == QYM_WAIT_REMAINPAPER && (number == 85 || number == 86 || number == 87)) {
        // A paper-remain wait needs the user's answer, so the pop-up comes up even if the settings
        // do not want it, and it later overrides the type found in the table.
        statusPart = 2;
        forcePopup = true;
    } else if (waiting && jobPart == 0x200 && current == STM_DLGTYPE_POPUP) {
        // For a waiting job whose pop-up is already showing, 0x201 becomes 0x101 once the meter
        // has no jobs, and 0x202 while it still has some.
        if (jobs <= 0) jobPart = 0x100;
        else statusPart = 2;
    }
    const uint32_t code = jobPart | statusPart;
    DialogConditionFacts facts;
    facts.shownByRequest = m_bShownByRequest != 0;
    // Compares with the number from the previous call. The field is updated only after the lookup;
    // updating it earlier would make this always true.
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
        // The wait message is posted, not sent, so it is handled after this check is done. It
        // needs a changed status, or each check would ask again.
        const DWORD job = m_ProgressMeter.GetCurrentJobId();
        if (job != 0) PostMessageW(m_hWnd, WM_PROGRESSIF_WAIT, 0, static_cast<LPARAM>(job));
        m_dwWaitJob = 0;
    } else if (m_hAlertWindow != nullptr && errorPopup) {
        SendMessageW(m_hAlertWindow, WM_USER + 71, 0, 0);
    }
    // This call can stay inside a modal pop-up for a long time. A result of 0 means the window's
    // form must not be touched.
    type = ExclusiveErrPopUp(number, type);
    if (type == 0) return 0;
    if (type > 0 && type != current) {
        m_View.ChangeDialogType(type);
        // The first form other than detail ends the hold-back of errors: the timer is stopped and
        // the flag keeps this from running again.
        if (type != STM_DLGTYPE_DETAIL && !m_bErrorsShown) {
            kv::platform::KillWindowTimer(m_hWnd, kErrorHoldBackTimer);
            m_bErrorsShown = 1;
        }
    }
    return m_View.m_nDialogType;
}

int32_t CDetail::ExclusiveErrPopUp(int32_t number, int32_t proposed) {
    // Only statuses 118 and 119 open a pop-up of their own, and only where the window would have
    // shown a pop-up or the detail form.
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
        // The cartridge check is waiting but its window is not visible yet, so nothing is opened
        // and no state changes.
        if (waiting && reason == kWaitCartridgeCheck && m_pRunningCsic != nullptr && !m_pRunningCsic->IsCSICWindowVisible())
            return proposed;
        // Kept so that a later call, made while the pop-up is open, can tell that the status has
        // moved on.
        m_nExclusiveOpener = number;
        if (IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_HIDE);
        // Mode 1 is a pop-up proposed with no wait pending, and it is passed to DoModal as 1. A
        // pop-up proposed during a wait, or the detail form, gives mode 2 and passes 0.
        m_nExclusiveMode = proposed == STM_DLGTYPE_POPUP && !waiting ? 1 : 2;
        if (waiting && reason == kWaitCartridgeCheck && m_pRunningCsic != nullptr && m_pRunningCsic->IsCSICWindowVisible())
            ::ShowWindow(m_pRunningCsic->m_CsicModalBox->m_hWnd, SW_HIDE);
        else if (waiting && reason != kWaitDoubleSides && m_pRunningAlert != nullptr && IsWindowVisible(m_pRunningAlert->m_hWnd))
            ::ShowWindow(m_pRunningAlert->m_hWnd, SW_HIDE);
        // The inks the status names, one name a line, and an empty line.
        std::wstring inks;
        TroubleShootInfo trouble;
        {
            // Ink names and troubleshooting data are collected before the pop-up opens, because
            // the lock must not be held while DoModal runs.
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
        kv::platform::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, PopupMutexName(prefix, m_strPrinter.c_str()).c_str()));
        // Set before DoModal, because status checks that arrive while it runs must take the
        // running branch instead of opening a second pop-up.
        m_bExclusiveRunning = 1;
        const INT_PTR result = popup->DoModal(m_strPrinter.c_str(), inks.c_str(), m_nExclusiveMode == 1 ? 1 : 0, 0,
                                              &m_ProgressMeter, &m_ProgressInfo, utility);
        mutex.reset();
        m_bExclusiveRunning = 0;
        // The window is closing, so 0 keeps the caller from changing its form.
        if (m_bEnd) {
            m_nExclusiveMode = 0;
            return 0;
        }
        // Result 1 brings the window back without activating it, unless it is the hidden progress
        // form. Result 16 turns a proposed pop-up into hidden progress. Result 2 runs command 308
        // and leaves the form alone.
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
        // Reached by a later call while the outer one is still in DoModal. Opened for 118, the
        // pop-up is closed when 119 arrives; a number outside 1 to 200 does not close it. The
        // codes 16 and IDCANCEL (2) match the results handled above.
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
    // The objects are freed only when the mode is 0 as well. The call that closes a running pop-up
    // leaves the mode at 1 or 2, so it does not delete a dialog whose DoModal has not returned
    // yet.
    if (m_nExclusiveMode == 0 && !m_bExclusiveRunning) {
        m_pBpmPopup.reset();
        m_pFillPopup.reset();
    }
    return type;
}

bool CDetail::ErrorPopupDue() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int32_t number = CurrentStatusNumber();
    // Uses the same four exceptions as errorPopup in CheckDialogCondition; the two lists must be
    // changed together.
    return CheckSelItem(m_pStatus.get()) != 0 && number != 20 && number != 21 && number != 32 && number != 111;
}
