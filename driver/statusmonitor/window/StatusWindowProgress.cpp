// CDetail's progress messages and timers: the progress-timer tick that follows the printer's
// current job into the window's progress record, the ink monitor's pop-ups after a job, and the
// first notice of a new job.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/ordering/InkMonitor.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/window/DetailRules.h"
#include "platform/window_timers.h"

#include <algorithm>
#include <vector>

namespace {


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
