/*
 * Runs the print jobs of one printer on a worker thread of its own. Job folder lists are queued by
 * AddNewJobInfo, turned into spool jobs by TakeIn and stepped by DoPrint, which first has the SDK
 * initialise the printer. Completions come back on the caller's thread and are handled at once, or
 * stored while a print request is under way and handled at its end. Where locks nest, the order is
 * m_completionFlagLock, m_storedLock, m_spoolLock, m_printStateLock; another order could deadlock.
 * Results and list changes reach the main window as posted messages.
 */
#include "station/printmanager/engine/PrinterJob.h"

#include "driver/commonutility/hotfolder/HotFolderJob.h"
#include "platform/clock.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"

#include <algorithm>

namespace {
constexpr int kArchitecture = sizeof(void*) == 8 ? ZULArch_x64 : ZULArch_x86;
constexpr uint16_t kInitializeFlags = QRM_INIT_NO_FIRMWARE_UPDATE;
constexpr uint32_t kCloseCancelWaitMs = 2000;
// The same value as one of the fatal step results below, but here it only makes Start fail; no
// spool job exists yet.
constexpr int kSetupFailed = -200;

// True for files and directories alike; an attribute query that fails for whatever reason counts
// as missing.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The step results that cancel the spool job that gave them.
bool IsFatalStepResult(int result)
{
    // Any other nonzero result also ends the pass, but leaves the job queued for the next one.
    return result == -100 || result == -200 || result == -202 || result == -1001;
}

// Whole seconds, rounded down, so a span can be off by almost one second: from 10.9 s to 12.0 s
// gives 12 - 10 = 2, though only 1.1 s went by.
int64_t NowSeconds() { return static_cast<int64_t>(kv::platform::NowMs() / 1000); }
}  // namespace

// Construction only copies the parameters; whatever can fail is in Start. On failure the
// half-started job is destroyed here and the caller gets null, so the destructor must cope with
// missing events and a thread that never ran.
std::unique_ptr<CPrinterJob> CPrinterJob::Create(const PrinterJobParams& params, IPrintManagerSdk& sdk,
                                                 QRMPrintCompletionCallback completion, DeleteFolderFn deleteFolder,
                                                 std::unique_ptr<CPMYotAccessor> accessor)
{
    std::unique_ptr<CPrinterJob> job(new CPrinterJob(params, sdk, completion, std::move(deleteFolder)));
    if (!job->Start(std::move(accessor))) return nullptr;
    return job;
}

CPrinterJob::CPrinterJob(const PrinterJobParams& params, IPrintManagerSdk& sdk, QRMPrintCompletionCallback completion,
                         DeleteFolderFn deleteFolder)
    : m_strLinkId(params.strLinkId),
      m_strPrinterName(params.strPrinterName),
      m_strExPrinterName(params.strExPrinterName),
      m_hSdkPrinter(params.hSdkPrinter),
      m_sdk(sdk),
      m_completion(completion),
      m_deleteFolder(std::move(deleteFolder)),
      m_hMainWnd(params.hMainWnd),
      m_pPaperTypes(params.pPaperTypes),
      m_display(params.display),
      m_nLanguageId(params.nLanguageId)
{
    ZUL_LOG_W(5, L"IN [%s]", m_strPrinterName.c_str());
}

// Acquires what the worker needs in order: settings, spooler printer, accessor, events. The thread
// comes last because it uses all of these from its first pass on.
bool CPrinterJob::Start(std::unique_ptr<CPMYotAccessor> accessor)
{
    wchar_t settings[1024] = {};
    const int code = ZULUtilGetModulePathForSDK(ZULDataID_PrintManagerCfg, kArchitecture, ZULModuleKind_Data,
                                                ZULPath_Full, settings);
    if (code != 0) {
        ZUL_LOG_W(1, L"ZULUtilGetModulePath() ZULDataID_PrintManagerCfg (%d) [%s]", code, m_strPrinterName.c_str());
        return false;
    }
    // Both settings fall back to 0 when the file has no such key, and 0 switches that condition
    // off in PrintWaitCheck.
    m_nWaitTimeout = static_cast<int>(::GetPrivateProfileIntW(L"config", L"waittimeout", 0, settings));
    m_nWaitCount = static_cast<int>(::GetPrivateProfileIntW(L"config", L"waitcount", 0, settings));

    m_hOSPrinter = kv::platform::SpoolerPrinter(m_strExPrinterName.c_str(), 0);
    if (!m_hOSPrinter) {
        ZUL_LOG_W(1, L"TRUE == bResult (%d) [%s]", static_cast<int>(m_hOSPrinter.spooler().GetLastError()),
                  m_strPrinterName.c_str());
        return false;
    }

    // SetupYotSDK
    int setup = 0;
    // An accessor handed in by the caller is used as it is; Setup is called only on one made here.
    if (!accessor) {
        accessor = std::make_unique<CPMYotAccessor>();
        const int result = accessor->Setup(m_strPrinterName.c_str());
        if (result != 0) {
            ZUL_LOG_W(1, L"QRMERROR_NO_ERROR == nResult (%d) [%s]", result, m_strPrinterName.c_str());
            setup = kSetupFailed;
        }
    }
    if (setup != 0) {
        ZUL_LOG_W(1, L"SetupYotSDK (%d) [%s]", setup, m_strPrinterName.c_str());
        return false;
    }
    m_pAccessor = std::move(accessor);
    m_status.SetWindow(nullptr);

    // Both events reset themselves when a wait takes them. The work event starts signalled, so the
    // first pass runs at once and asks for the printer's initialisation before any job has
    // arrived.
    m_hStopEvent.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    m_hWorkEvent.reset(::CreateEventW(nullptr, FALSE, TRUE, nullptr));
    if (!m_hStopEvent || !m_hWorkEvent) return false;

    ZUL_LOG_W(3, L"Run UpdateJobInfoThreadProc [%s]", m_strPrinterName.c_str());
    try {
        m_thread = std::thread([this] { UpdateJobInfoThreadProc(); });
    } catch (const std::system_error& e) {
        ZUL_LOG_W(1, L"UpdateJobInfoThreadProc create error. (%d) [%s]", e.code().value(), m_strPrinterName.c_str());
    }
    return true;
}

// May be called more than once, as the destructor calls it again: the thread is joined only while
// joinable. It must not run on the worker thread, which cannot join itself. The flag is set before
// the event so that the woken thread sees it.
void CPrinterJob::Stop()
{
    ::InterlockedExchange(&m_bStop, 1);
    if (m_hStopEvent) ::SetEvent(m_hStopEvent.get());
    if (m_thread.joinable()) m_thread.join();
    m_bStopped = true;
}

CPrinterJob::~CPrinterJob()
{
    // Stopped, the SDK printer is closed by now and its jobs went with it.
    void* const sdkPrinter = m_bStopped ? nullptr : m_hSdkPrinter;
    // Comes after m_bStopped was read above, since Stop sets that flag itself. Once it returns the
    // worker is gone and no further pass can step the jobs cancelled below.
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        m_pending.clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_spoolLock);
        if (!m_spoolJobs.empty()) {
            for (const auto& job : m_spoolJobs) {
                int begun = 0;
                job->CancelJob(sdkPrinter, m_hOSPrinter.get(), begun);
            }
            // One wait for all the jobs together, not one for each, and none when the SDK printer
            // is already closed.
            if (sdkPrinter) kv::platform::SleepMs(kCloseCancelWaitMs);
        }
        m_spoolJobs.clear();  // their job folders stay on disk
    }
    // Released after the spool jobs, whose cancelling above still needed the spooler handle.
    m_pAccessor.reset();
    m_hOSPrinter.reset();
    ZUL_LOG_W(5, L"OUT [%s]", m_strPrinterName.c_str());
}

// Takes ownership of the list. The list is queued before the wake, so the woken thread finds it; a
// null list queues nothing and just asks for a pass.
void CPrinterJob::AddNewJobInfo(std::unique_ptr<std::vector<JOB_FOLDER_INFO>> list)
{
    if (list) {
        std::lock_guard<std::mutex> lock(m_pendingLock);
        m_pending.push_back(std::move(list));
    }
    Wake();
}

// Wakes that arrive while the worker is busy merge into one further pass, which is enough because
// a pass drains the whole queue.
void CPrinterJob::Wake()
{
    if (m_hWorkEvent) ::SetEvent(m_hWorkEvent.get());
}

void CPrinterJob::NotifyInitializeCompletion(const QRMFinishInitializeCallbackData& data)
{
    {
        // DoPrint holds this lock from its InitializePrinter call until bInitializeCalled is set,
        // so a failure reported from another thread meanwhile cannot have its reset to 0
        // overwritten.
        std::lock_guard<std::mutex> lock(m_initLock);
        if (data.Result == 1) {
            bInitializeFinished = 1;
        } else {
            // An initialisation that ended without success (the printer unplugged or switched
            // off during it) is asked for again at the next pass, so the jobs waiting in the hot
            // folder print once the printer is back. The pass comes with the window's print timer
            // or the next job, not at once, so a printer that keeps failing is not asked in a
            // loop.
            bInitializeCalled = 0;
            ZUL_LOG_W(2, L"Initialize failed, asked again at the next pass [%s]", m_strPrinterName.c_str());
            return;
        }
    }
    ZUL_LOG_W(3, L"UpdateJobInfo [%s]", m_strPrinterName.c_str());
    Wake();
}

void CPrinterJob::UpdateJobInfoThreadProc()
{
    for (;;) {
        // Read before the wait, so that a completion which ends printing during the wait also
        // shows up as a change in the comparison below.
        const int printingBefore = Printing();
        const HANDLE handles[2] = {m_hWorkEvent.get(), m_hStopEvent.get()};
        kv::platform::WaitForObjects(2, handles, FALSE, INFINITE);
        ::ResetEvent(m_hWorkEvent.get());

        // The work event was reset before the queue is looked at. A list added from here on
        // signals it again, so it is either drained now or brings another pass; resetting after
        // the drain could lose it.
        bool taken = false;
        std::unique_lock<std::mutex> pending(m_pendingLock);
        while (!m_pending.empty() && !m_bStop) {
            std::unique_ptr<std::vector<JOB_FOLDER_INFO>> list = std::move(m_pending.front());
            m_pending.pop_front();
            // The lock is dropped while a list is worked on, so AddNewJobInfo is not held up by a
            // print request. It is taken again before the queue is tested.
            pending.unlock();
            TakeIn(*list);
            list.reset();
            DoPrint();
            taken = true;
            pending.lock();
        }
        pending.unlock();
        if (m_bStop) {
            ZUL_LOG_W(5, L"OUT [%s]", m_strPrinterName.c_str());
            return;
        }
        // The window hears of every wake that took in a list. Without one, the status dialog is
        // checked only if the printing state changed, so an idle timer wake costs one pass and
        // nothing more.
        if (taken) {
            PostMain(WM_GARROWAY_JOB_UPDATE, 0);
        } else {
            DoPrint();
            if (Printing() == printingBefore) continue;
        }
        CheckStatusDialog();
    }
}

// Runs on the worker thread only, the one place where spool jobs are added, so no second job for a
// folder can appear between the search and the insertion. A folder already known has its job
// updated instead, and one without its claimed job info file is skipped.
void CPrinterJob::TakeIn(const std::vector<JOB_FOLDER_INFO>& list)
{
    using namespace kv::hotfolder;
    for (const JOB_FOLDER_INFO& info : list) {
        const std::wstring folder = info.strPath;
        ZUL_LOG_W(5, L"UpdateFolder[%s] [%s]", folder.c_str(), m_strPrinterName.c_str());
        if (!Exists(folder + L"\\" + kJobInfoFileName + kClaimedSuffix)) {
            ZUL_LOG_W(2, L"Not Exits [%s]", folder.c_str());
            continue;
        }
        CSpoolJob* existing = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_spoolLock);
            existing = FindSpoolJob(folder);
            if (existing) existing->UpdateJob(info);
        }
        // Only tested for null here: the lock is gone, and a completion or cancel on another
        // thread may have destroyed the job by now.
        if (existing) continue;
        const int id = ++m_nSpoolJobCounter;
        try {
            auto job = std::make_unique<CSpoolJob>(m_strPrinterName, id, m_sdk, m_completion);
            job->UpdateJob(info);
            std::lock_guard<std::mutex> lock(m_spoolLock);
            m_spoolJobs.push_back(std::move(job));
            ZUL_LOG_W(3, L"Create CSpoolJob[%s] SpoolJobID[%d] [%s]", folder.c_str(), id, m_strPrinterName.c_str());
        } catch (const std::exception&) {
            // Gives the number back: with the counter at 4, a job that fails to be built as 5
            // leaves it at 4, and the next one becomes 5.
            --m_nSpoolJobCounter;
            ZUL_LOG_W(1, L"Create CSpoolJob[%s] (%d) [%s]", folder.c_str(), -1, m_strPrinterName.c_str());
        }
    }
}

// One pass: check the status, initialise if needed, decide whether to wait, then step the jobs in
// queue order until one returns a nonzero result. Must be called with none of the job's locks
// held.
void CPrinterJob::DoPrint()
{
    // Counts the pass on leaving, so the early returns below are counted too.
    struct Count {
        std::atomic<int>& passes;
        ~Count() { ++passes; }
    } count{m_nPasses};
    {
        std::lock_guard<std::mutex> lock(m_initLock);
        ZUL_LOG_W(5, L"IN bInitializeCalled[%d] bInitializeFinished[%d] [%s]", bInitializeCalled, bInitializeFinished,
                  m_strPrinterName.c_str());
    }
    const int status = m_status.PolledStatus();
    if (status == CPrinterStatus::kStatusError || status == CPrinterStatus::kNoStatus) {
        ZUL_LOG_W(5, L"OUT nStatus(%d) [%s]", status, m_strPrinterName.c_str());
        return;
    }
    int passResult = 0;
    bool mayPrint = false;
    {
        std::lock_guard<std::mutex> lock(m_initLock);
        // The pass that asks for initialisation does not print; mayPrint stays false until the SDK
        // has reported success, which wakes the worker again. If the call itself fails, the flag
        // stays 0 and the next pass repeats it.
        if (!bInitializeCalled) {
            passResult = m_sdk.InitializePrinter(m_hSdkPrinter, kInitializeFlags);
            if (passResult == 0) bInitializeCalled = 1;
        } else {
            mayPrint = bInitializeFinished != 0;
        }
    }
    {
        // Tested after the initialisation step, so a printer without jobs is still made ready.
        std::lock_guard<std::mutex> lock(m_spoolLock);
        if (m_spoolJobs.empty()) {
            ZUL_LOG_W(5, L"OUT SpoolJob nothing [%s]", m_strPrinterName.c_str());
            return;
        }
    }
    bool allowed = mayPrint;
    if (allowed) {
        int printing = 0;
        {
            std::lock_guard<std::mutex> lock(m_printStateLock);
            printing = io_bPrinting;
        }
        // The wait applies only to starting; while printing is on, further pages go out without
        // it.
        if (!printing) allowed = PrintWaitCheck();
    }
    size_t queued = 0;
    {
        std::lock_guard<std::mutex> lock(m_spoolLock);
        queued = m_spoolJobs.size();
    }
    ZUL_LOG_W(5, L"bPrint(%d) SpoolJob(%d) [%s]", allowed ? 1 : 0, static_cast<int>(queued), m_strPrinterName.c_str());
    if (allowed) {
        {
            std::lock_guard<std::mutex> lock(m_completionFlagLock);
            // From here completions are stored rather than handled. Handling one needs
            // m_spoolLock, which is held throughout the requests below, so a callback would
            // otherwise block until they ended.
            m_bRequest = 1;
        }
        passResult = 0;
        std::wstring cancelledDoc;
        {
            std::lock_guard<std::mutex> spool(m_spoolLock);
            std::lock_guard<std::mutex> state(m_printStateLock);
            for (auto it = m_spoolJobs.begin(); it != m_spoolJobs.end(); ++it) {
                const int result = (*it)->PrintRequest(m_hSdkPrinter, *m_pAccessor, io_bSTM_OFF, io_bPrinting);
                if (result == 0) continue;
                passResult = result;
                if (IsFatalStepResult(result)) {
                    ZUL_LOG_W(1, L"PrintRequest (%d) [%s]", result, m_strPrinterName.c_str());
                    int begun = 0;
                    (*it)->CancelJob(m_hSdkPrinter, m_hOSPrinter.get(), begun);
                    // Copied before the job may be erased below. The erase invalidates the
                    // iterator, which is harmless only because the loop is left right after it.
                    cancelledDoc = (*it)->DocumentName();
                    // A job that had not begun would give the same result at every pass: it
                    // leaves the queue now, its folder kept on disk (a begun one leaves with
                    // its completion).
                    if (!begun) m_spoolJobs.erase(it);
                } else {
                    ZUL_LOG_W(2, L"PrintRequest (%d) [%s]", result, m_strPrinterName.c_str());
                }
                break;
            }
        }
        // The stored completions, and the request flag cleared, under the completion-flag lock:
        // a completion arriving now waits and is then handled at once, never stored unseen.
        std::vector<std::wstring> done;
        {
            std::lock_guard<std::mutex> flag(m_completionFlagLock);
            std::lock_guard<std::mutex> stored(m_storedLock);
            for (size_t i = 0; i < m_stored.size(); ++i) {
                ZUL_LOG_W(5, L"PrintCompletion(%d) [%s]", static_cast<int>(i), m_strPrinterName.c_str());
                std::wstring folder;
                PrintCompletion(m_stored[i], folder);
                if (!folder.empty()) done.push_back(folder);
            }
            m_stored.clear();
            m_bRequest = 0;
        }
        // Folders are deleted after the locks are released, so slow disk work does not hold up
        // completions.
        for (const std::wstring& folder : done)
            if (m_deleteFolder) m_deleteFolder(folder);
        PostResult(passResult, cancelledDoc);
        std::lock_guard<std::mutex> state(m_printStateLock);
        // The wait is over once a request was made; the next one starts a new timer.
        m_nTimerRunning = 0;
    }
    m_status.SetLastResult(passResult);
    ZUL_LOG_W(5, L"OUT [%s]", m_strPrinterName.c_str());
}

// Both conditions count as met when switched off, so jobs are held only if both settings are
// nonzero and neither is reached. With waittimeout 30 and waitcount 4, two pages start the timer
// and wait; a pass that finds four pages, or 30 seconds gone, lets them print.
bool CPrinterJob::PrintWaitCheck()
{
    size_t pages = 0;
    {
        std::lock_guard<std::mutex> lock(m_spoolLock);
        for (const auto& job : m_spoolJobs) pages += job->PageCount();
    }
    std::lock_guard<std::mutex> lock(m_printStateLock);
    // Started once per wait: pages that arrive later do not push the deadline back.
    if (pages != 0 && m_nTimerRunning == 0 && m_nWaitTimeout != 0) {
        m_nTimerRunning = m_nWaitTimeout;
        m_nTimerStart = NowSeconds();
        ZUL_LOG_W(5, L"Set Timeout (%d) [%s]", m_nTimerRunning, m_strPrinterName.c_str());
    }
    bool timeMet = true;
    if (m_nTimerRunning != 0) {
        const int64_t span = NowSeconds() - m_nTimerStart;
        ZUL_LOG_W(5, L"Check Timeout Span(%d) < Timeout(%d) [%s]", static_cast<int>(span), m_nTimerRunning,
                  m_strPrinterName.c_str());
        timeMet = span >= m_nTimerRunning;
    }
    bool countMet = true;
    if (m_nWaitCount != 0) {
        ZUL_LOG_W(5, L"Check Page Count (%d) < Wait(%d) [%s]", static_cast<int>(pages), m_nWaitCount,
                  m_strPrinterName.c_str());
        countMet = static_cast<int>(pages) >= m_nWaitCount;
    }
    if (timeMet || countMet) return true;
    ZUL_LOG_W(5, L"Wait Print [%s]", m_strPrinterName.c_str());
    return false;
}

// Folder comes back empty when the completion was only stored; DoPrint then handles it and deletes
// the folder itself. Otherwise a non-empty folder is the caller's to deal with. The flag lock is
// kept during the handling, so no request can begin halfway through it.
void CPrinterJob::NotifyPrintCompletion(const QRMPrintCompletionData& data, std::wstring& folder)
{
    ZUL_LOG_W(5, L"IN [%s]", m_strPrinterName.c_str());
    folder.clear();
    {
        std::lock_guard<std::mutex> flag(m_completionFlagLock);
        if (m_bRequest) {
            ZUL_LOG_W(5, L"Store PrintCompletion [%s]", m_strPrinterName.c_str());
            std::lock_guard<std::mutex> stored(m_storedLock);
            m_stored.push_back(data);
        } else {
            PrintCompletion(data, folder);
        }
    }
    ZUL_LOG_W(5, L"OUT Folder[%s] [%s]", folder.c_str(), m_strPrinterName.c_str());
}

// Called with m_completionFlagLock held, and takes the spool and print-state locks itself.
void CPrinterJob::PrintCompletion(const QRMPrintCompletionData& data, std::wstring& folder)
{
    ZUL_LOG_W(5, L"IN [%s]", m_strPrinterName.c_str());
    folder.clear();
    {
        std::lock_guard<std::mutex> spool(m_spoolLock);
        const auto found = std::find_if(m_spoolJobs.begin(), m_spoolJobs.end(), [&](const std::unique_ptr<CSpoolJob>& j) {
            const uint32_t id = j->SdkJobId();
            // An id of 0 never matches, so a completion carrying 0 cannot end a job that has no
            // SDK id yet.
            return id != 0 && id == data.nNJobID;
        });
        if (found != m_spoolJobs.end()) {
            const bool cancelAsked = (*found)->CancelAsked();
            (*found)->NotifyPrintCompletion(data, folder);
            // Only object 0 ends the job and removes it; other completions are passed to the job,
            // which stays queued.
            if (data.eCompleteObject == 0) {
                // A job the SDK failed, or cancelled without being asked, did not print: its
                // folder and pages stay, and the window reports it.
                const bool failed = data.eCompleteResult == QRM_PRINT_COMPLETE_RESULT_FAILED ||
                                    (data.eCompleteResult == QRM_PRINT_COMPLETE_RESULT_CANCEL && !cancelAsked);
                if (failed) {
                    ZUL_LOG_W(1, L"Job Failed (%d) Folder[%s] Doc[%s] [%s]", data.eCompleteResult, folder.c_str(),
                              (*found)->DocumentName().c_str(), m_strPrinterName.c_str());
                    PostResult(kPrintResultJobFailed, (*found)->DocumentName());
                    // Cleared after logging, because an empty folder is what keeps both callers
                    // from deleting it.
                    folder.clear();
                }
                m_spoolJobs.erase(found);
            }
        }
        if (m_spoolJobs.empty()) {
            std::lock_guard<std::mutex> state(m_printStateLock);
            io_bPrinting = 0;
            if (io_bSTM_OFF) {
                ZUL_LOG_W(3, L"STM ON hPrinter[%d] [%s]", static_cast<int>(reinterpret_cast<intptr_t>(m_hSdkPrinter)),
                          m_strPrinterName.c_str());
                QRMSTMInfo on{0};
                const int result = m_sdk.SetPrinterInformation(m_hSdkPrinter, QRM_INFO_ID_STM, &on);
                if (result == 0) {
                    // Cleared only on success, so after a failure the next completion that finds
                    // the queue empty tries again.
                    io_bSTM_OFF = 0;
                } else {
                    ZUL_LOG_W(1, L"STM ON hPrinter[%d] (%d) [%s]",
                              static_cast<int>(reinterpret_cast<intptr_t>(m_hSdkPrinter)), result,
                              m_strPrinterName.c_str());
                }
            }
        }
    }
    PostMain(WM_GARROWAY_JOB_UPDATE, 0);
    CheckStatusDialog();
    ZUL_LOG_W(5, L"OUT Folder[%s] [%s]", folder.c_str(), m_strPrinterName.c_str());
}

// Takes the lock anew for each id. Unknown ids are skipped: with 3, 9, 4 and no job 9, jobs 3 and
// 4 are cancelled and 1 is returned. The first failing cancel ends the loop with 0, while folders
// gathered before it remain in the list.
int CPrinterJob::CancelJob(const std::vector<int>& ids, std::vector<std::wstring>& folders)
{
    bool failed = false;
    for (const int id : ids) {
        std::lock_guard<std::mutex> spool(m_spoolLock);
        const auto found = std::find_if(m_spoolJobs.begin(), m_spoolJobs.end(),
                                        [&](const std::unique_ptr<CSpoolJob>& j) { return j->SpoolJobId() == id; });
        if (found == m_spoolJobs.end()) {
            ZUL_LOG_W(5, L"Not found SpoolJobID [%d] [%s]", id, m_strPrinterName.c_str());
            continue;
        }
        int begun = 0;
        if ((*found)->CancelJob(m_hSdkPrinter, m_hOSPrinter.get(), begun) != 0) {
            failed = true;
            break;
        }
        // A job not yet begun gets no completion to remove it, so it goes now and its folder is
        // handed to the caller. A begun one stays until its completion arrives.
        if (!begun) {
            std::wstring folder;
            (*found)->DeleteJob(folder);
            folders.push_back(folder);
            RemoveSpoolJob(found->get());
        }
    }
    if (failed) return 0;
    PostMain(WM_GARROWAY_JOB_UPDATE, 0);
    CheckStatusDialog();
    return 1;
}

// Appends in queue order without clearing the caller's list.
int CPrinterJob::GetListJobInfo(std::vector<JOB_LIST_INFO>& list)
{
    std::lock_guard<std::mutex> spool(m_spoolLock);
    for (const auto& job : m_spoolJobs) {
        JOB_LIST_INFO info{};
        job->GetListJobInfo(info);
        list.push_back(info);
    }
    return 1;
}

int CPrinterJob::GetJobCount()
{
    std::lock_guard<std::mutex> spool(m_spoolLock);
    return static_cast<int>(m_spoolJobs.size());
}

int CPrinterJob::Printing()
{
    std::lock_guard<std::mutex> state(m_printStateLock);
    return io_bPrinting;
}

int CPrinterJob::StatusMonitorOff()
{
    std::lock_guard<std::mutex> state(m_printStateLock);
    return io_bSTM_OFF;
}

// Takes the spool and print-state locks one after the other, so it must be called with neither
// held; the mutexes are not recursive.
void CPrinterJob::CheckStatusDialog() { m_status.CheckJobState(GetJobCount(), Printing()); }

// The caller must hold m_spoolLock, and may use the returned pointer only while holding it. Paths
// are compared exactly, including case.
CSpoolJob* CPrinterJob::FindSpoolJob(const std::wstring& folder)
{
    for (const auto& job : m_spoolJobs)
        if (job->Folder() == folder) return job.get();
    return nullptr;
}

// The caller holds m_spoolLock. The job is destroyed here, so the pointer is dead afterwards.
void CPrinterJob::RemoveSpoolJob(CSpoolJob* job)
{
    m_spoolJobs.erase(std::remove_if(m_spoolJobs.begin(), m_spoolJobs.end(),
                                     [&](const std::unique_ptr<CSpoolJob>& j) { return j.get() == job; }),
                      m_spoolJobs.end());
}

// Posted, not sent, so it does not wait for the window and can be used under the locks. The SDK
// printer handle tells the window which printer is meant.
void CPrinterJob::PostMain(UINT message, LPARAM lParam) const
{
    if (m_hMainWnd) ::PostMessageW(m_hMainWnd, message, reinterpret_cast<WPARAM>(m_hSdkPrinter), lParam);
}

void CPrinterJob::PostResult(int result, const std::wstring& document) const
{
    if (!m_hMainWnd) return;
    // The record belongs to this function until the post succeeds; if posting fails it is freed
    // here.
    auto record = std::make_unique<PRINT_RESULT_INFO>();
    record->nResult = result;
    // Cuts the name to 259 characters plus the terminating zero, so one of 300 loses its last 41.
    lstrcpynW(record->strDocumentName, document.c_str(), 260);
    if (::PostMessageW(m_hMainWnd, WM_GARROWAY_PRINT_RESULT, reinterpret_cast<WPARAM>(m_hSdkPrinter),
                       reinterpret_cast<LPARAM>(record.get())))
        record.release();  // the window deletes it
}
