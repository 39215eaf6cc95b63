// CDetail's buttons: the command dispatch, the main and sub buttons (job reset, paper eject, ink
// return, deleting the window's own spooled jobs, the paper-remain wait, cleaning answers), the
// print stop, pause and cancel buttons, tips, the print queue, the service-call text and the
// trouble-shooting button.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmParam.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/utilities/YotLoader.h"
#include "driver/statusmonitor/window/DetailRules.h"
#include "driver/statusmonitor/window/TroubleShootStepDlg.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/launcher.h"
#include "platform/spooler.h"

#include <algorithm>
#include <vector>

namespace {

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

}  // namespace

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
        const kv::platform::UniqueModule utility(LoadLibraryW(app.m_BaseInfo.UtilityDllName().c_str()));
        if (!utility) break;
        FARPROC entry = GetProcAddress(utility.get(), call.entry);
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
        break;
    }
    }
    m_bShownByRequest = shown;
    PostMessageW(m_hWnd, WM_RESULT_RYXSTATUS, 1, 0);
}
