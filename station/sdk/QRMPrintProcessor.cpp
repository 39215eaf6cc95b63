/*
 * Runs the print pipeline of one printer. Job calls from the application put jobs and pages into
 * two queues, and two threads work them off: the printing cycle draws the next job and carries out
 * cancellations, while the monitoring cycle reads the printer's job information, updates states,
 * sends notifications and manages the printing lock. Printer events come in from outside and can
 * abort or retry the queued jobs. The job calls run Initialize first, because it creates the
 * queues that both cycles use without checking. Retry handling and printing are tied together by
 * the event cancellation flag, which holds printing back until the printer is idle again.
 */
#include "station/sdk/QRMPrintProcessor.h"

#include "platform/clock.h"
#include "common/ZULErrorTblUtil.h"
#include "common/ZULLog.h"
#include "station/sdk/QRMDocument.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMJob.h"
#include "station/sdk/QRMKeepAwake.h"
#include "station/sdk/QRMLock.h"
#include "station/sdk/QRMNJob.h"
#include "station/sdk/QRMPage.h"
#include "station/sdk/QRMPrintHelper.h"
#include "station/sdk/QRMPrinter.h"
#include "station/sdk/QRMRequestQueue.h"
#include "station/sdk/QRMSoftEvent.h"
#include "station/sdk/QRMYotAccessor.h"

#include <cstring>
#include <ctime>

namespace {
// Guards the counter below, which all processors of the process share, so print ids are unique
// across printers. The counter is raised before use, so the first id is 1.
std::shared_mutex g_printIdLock;
uint32_t g_printId = 0;

// The pause between two cycles, not their period: the time a cycle takes is added to it.
constexpr DWORD kPrintingPeriodMs = 1500;
constexpr DWORD kMonitorPeriodMs = 2000;

// A value outside the listed states is logged as None too, so that text does not prove the printer
// sent that state.
const wchar_t* StateName(int32_t state)
{
    switch (state) {
    case MCJobState_Pending: return L"MCJobState_Pending";
    case MCJobState_Printing: return L"MCJobState_Printing";
    case MCJobState_Completed: return L"MCJobState_Completed";
    case MCJobState_Canceled: return L"MCJobState_Canceled";
    case MCJobState_Aborted: return L"MCJobState_Aborted";
    default: return L"MCJobState_None";
    }
}

// Widens the record's 16-bit characters one by one to a std::wstring, so the name can be compared
// with the document names kept in the queues.
std::wstring JobName(const MC_JobInfo& info)
{
    const std::u16string name(info.wstrJobName, std::char_traits<char16_t>::length(info.wstrJobName) < 64
                                                    ? std::char_traits<char16_t>::length(info.wstrJobName)
                                                    : 64);
    return std::wstring(name.begin(), name.end());
}
}  // namespace

// Both stop events are manual-reset: once set they stay set for each later test, until
// StartThreads resets them for a new thread.
CQRMPrintProcessor::CQRMPrintProcessor(CQRMPrinter* printer)
    : m_pPrinter(printer), m_hPrintingStop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hMonitorStop(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

// The threads are stopped first because their cycles use the queues. The NJob queue goes before
// the request queue, whose pointer it was given in Initialize.
CQRMPrintProcessor::~CQRMPrintProcessor()
{
    StopThreads();
    m_pRequestNQueue.reset();
    m_pRequestQueue.reset();
    m_pYotAccess.reset();
    ReleaseKeepAwake();
}

const CZULErrorTblUtil* CQRMPrintProcessor::GetErrorTable() const { return m_pPrinter ? m_pPrinter->ErrorTable() : nullptr; }

// The flag pairs one request with one release, however often the lock is taken. The mutex is
// needed because the monitoring thread and the destructor's thread can both get here.
void CQRMPrintProcessor::HoldKeepAwake()
{
    std::lock_guard<std::mutex> lock(m_keepAwakeLock);
    if (m_bKeepAwake) return;
    m_bKeepAwake = true;
    QRMKeepAwakeRequest();
}

void CQRMPrintProcessor::ReleaseKeepAwake()
{
    std::lock_guard<std::mutex> lock(m_keepAwakeLock);
    if (!m_bKeepAwake) return;
    m_bKeepAwake = false;
    QRMKeepAwakeRelease(false);
}

// Can be called any number of times: it creates only what is missing. The queues come before the
// threads, since a cycle starts at once and uses them unchecked. The lock keeps two first calls
// from building everything twice.
int CQRMPrintProcessor::Initialize()
{
    std::lock_guard<std::mutex> lock(m_initLock);
    try {
        if (!m_pRequestQueue) {
            m_pRequestQueue = std::make_unique<CQRMRequestQueue>();
            m_pRequestQueue->SetPrinterName(m_pPrinter->PrinterName());
        }
        if (!m_pRequestNQueue) {
            m_pRequestNQueue = std::make_unique<CQRMRequestNQueue>();
            m_pRequestNQueue->SetPrinterName(m_pPrinter->PrinterName());
            m_pRequestNQueue->SetRequestQueue(m_pRequestQueue.get());
        }
    } catch (...) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", QRMERROR_CREATE_OBJECT);
        return QRMERROR_CREATE_OBJECT;
    }
    const int started = StartThreads();
    if (started != 0) return started;
    return CreateYotAccess();
}

int CQRMPrintProcessor::CreateYotAccess()
{
    // The accessor is tried once. If its initialisation failed, that call reports the error, but
    // later calls find the object and return 0; from then on the extension test in the job calls
    // turns them away.
    if (m_bYotTried) return m_pYotAccess ? 0 : QRMERROR_CREATE_OBJECT;
    m_bYotTried = true;
    try {
        m_pYotAccess = std::make_unique<CQRMYotAccessor>();
    } catch (...) {
        return QRMERROR_CREATE_OBJECT;
    }
    // Kept even when its initialisation fails: it is not initialised again, and the job calls
    // are refused by its extension level.
    const int initialized = m_pYotAccess->Initialize(m_pPrinter->PrinterName().c_str());
    if (initialized != 0) {
        ZUL_LOG_W(1, L"CreateYotAccess Initialize : %d [%ls]", initialized, m_pPrinter->PrinterName().c_str());
        return QRMERROR_CREATE_OBJECT;
    }
    return 0;
}

// Starts only a thread that is not there. If the second one fails to start, the first keeps
// running and the next call makes up for the missing one.
int CQRMPrintProcessor::StartThreads()
{
    try {
        if (!m_printingThread.joinable()) {
            // Reset before the thread exists; with a stop still set from an earlier end, the new
            // thread would leave after a single cycle.
            ResetEvent(m_hPrintingStop.get());
            m_printingThread = CQRMThread([this] { DoPrintingEntryASync(); });
        }
    } catch (const std::system_error&) {
        ZULLogCheckBail(__FILE__, __LINE__, "m_pPrintingThread != NULL");
        return QRMERROR_CREATE_OBJECT;
    }
    try {
        if (!m_monitorThread.joinable()) {
            ResetEvent(m_hMonitorStop.get());
            m_monitorThread = CQRMThread([this] { DoMonitoringEntryASync(); });
        }
    } catch (const std::system_error&) {
        ZULLogCheckBail(__FILE__, __LINE__, "m_pMonitorThread != NULL");
        return QRMERROR_CREATE_OBJECT;
    }
    return 0;
}

// Only signals and does not wait: each thread finishes its current cycle and then leaves. Joining
// them is left to StopThreads.
void CQRMPrintProcessor::RequestStop()
{
    SetEvent(m_hMonitorStop.get());
    SetEvent(m_hPrintingStop.get());
}

bool CQRMPrintProcessor::StopRequested() const
{
    // Testing the monitor event is enough, because RequestStop and StopThreads both set it, and
    // set it before the printing event. The zero time-out makes this a query, not a wait.
    return WaitForSingleObject(m_hMonitorStop.get(), 0) == WAIT_OBJECT_0;
}

// Lets a caller find out that it runs on one of the two threads, where waiting for the processor's
// end would mean waiting for itself. The ids are stored at the start of each thread function.
bool CQRMPrintProcessor::IsOwnThread() const
{
    const DWORD self = GetCurrentThreadId();
    return self == m_nPrintingThreadId.load() || self == m_nMonitorThreadId.load();
}

// Holds the initialisation lock throughout, so no Initialize can start a thread in between. The
// join lasts until the running cycle is over. The monitoring thread is ended before the printing
// thread is told to stop.
void CQRMPrintProcessor::StopThreads()
{
    std::lock_guard<std::mutex> lock(m_initLock);
    // A thread never joins itself (the owner keeps a processor that a close on one of its
    // threads retired, and destroys it elsewhere; this is the last guard).
    auto end = [](CQRMThread& t) {
        if (!t.joinable()) return;
        if (t.IsCurrent())
            t.detach();
        else
            t.join();
    };
    SetEvent(m_hMonitorStop.get());
    end(m_monitorThread);
    SetEvent(m_hPrintingStop.get());
    end(m_printingThread);
}

// ---- job calls ----

int CQRMPrintProcessor::BeginJob(void* handle, const DEVMODEW* devmode, uint32_t* jobId,
                                 QRMPrintCompletionCallback callback, HDC printDC, const QRMPrintSettingEX* settings)
{
    // The first job call therefore creates the queues and threads; later ones pass through
    // quickly.
    const int initialized = Initialize();
    if (initialized != 0) return initialized;
    if (!m_pYotAccess->IsEnableYotNordaExtension()) {
        ZULLogCheckBail(__FILE__, __LINE__, "GetYotAccess()->IsEnableYotNordaExtension()");
        return QRMERROR_CREATE_OBJECT;
    }
    // One job is open at a time: while the queue still holds a job without its end, a new one is
    // refused with -201.
    if (m_pRequestNQueue->IsFoundNoEndNJob()) {
        ZULLogCheckBail(__FILE__, __LINE__, "! m_pRequestNQueue->IsFoundNoEndNJob()");
        return -201;
    }
    CQRMNJob* njob = CQRMNJob::CreateNJob(this, m_pPrinter, handle, devmode, callback, printDC, settings);
    if (njob == nullptr) return QRMERROR_CREATE_OBJECT;
    // A refused job still belongs to this method and is deleted here; after a 0 it must not be
    // touched as its own any more.
    const int appended = m_pRequestNQueue->AppendNJob(njob);
    if (appended != 0) {
        delete njob;
        return appended;
    }
    if (jobId) *jobId = njob->GetNJobID();
    return 0;
}

// Settles the job's DEVMODE, checks the page's against it, then appends one page per copy. All
// copies carry the same print id, which is written to the output only after the last one is
// appended. With copies 0 no page is made, but an id is used up and 0 is returned.
int CQRMPrintProcessor::PrintRequest(void* handle, uint32_t jobId, uint32_t kind, const void* image, const RECT* position,
                                     uint32_t copies, uint32_t* printId, const DEVMODEW* devmode, bool callbackOnly,
                                     QRMOptionalDrawCallback draw, void* context)
{
    (void)handle;
    const int initialized = Initialize();
    if (initialized != 0) return initialized;
    if (!m_pYotAccess->IsEnableYotNordaExtension()) {
        ZULLogCheckBail(__FILE__, __LINE__, "GetYotAccess()->IsEnableYotNordaExtension()");
        return QRMERROR_CREATE_OBJECT;
    }
    CQRMNJob* njob = m_pRequestNQueue->GetNJob(jobId);
    if (njob == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != pTargetNJob");
        return QRMERROR_PARAMETER;
    }
    // An ended job takes no more pages.
    if (njob->IsNJobEnd()) {
        ZULLogCheckBail(__FILE__, __LINE__, "! pTargetNJob->IsNJobEnd()");
        return -201;
    }
    // The job has no usable DEVMODE yet, so this page has to bring one; it then becomes the
    // DEVMODE of the job, against which later pages are compared.
    if (njob->GetInnerYotAdjustDevMode() == nullptr) {
        if (devmode == nullptr) {
            ZUL_LOG_W(2, L"Error! in_pDevmode is NULL. waiting JOB DEVMODE. NJobID[%d] [%ls]",
                      static_cast<int>(njob->GetNJobID()), m_pPrinter->PrinterName().c_str());
            return QRMERROR_PARAMETER;
        }
        njob->SetApplicationDevMode(devmode);
        if (njob->GetInnerYotAdjustDevMode() == nullptr) {
            // A DEVMODE the driver refuses is not kept: a later page may bring a good one.
            njob->ReleaseDevModes();
            return QRMERROR_CREATE_OBJECT;
        }
        // Reached only in the call that supplied the DEVMODE, once the driver has accepted it;
        // later pages find it set and skip the whole block.
        const int selected = m_pRequestNQueue->SelectJob(njob);
        if (selected != 0) {
            ZUL_LOG_W(1, L"SelectJob : %d [%ls]", selected, m_pPrinter->PrinterName().c_str());
            return QRMERROR_CREATE_OBJECT;
        }
    }
    // Pages of one job may differ in paper length only. A page without a DEVMODE skips the test
    // and takes the job's.
    if (devmode != nullptr && !CQRMYotAccessor::IsSameDevmodeWithoutPaperLength(devmode, njob->GetApplicationDevMode(),
                                                                                 m_pPrinter->PrinterName().c_str()))
        return QRMERROR_PARAMETER;
    const DEVMODEW* pageDevmode = devmode ? devmode : njob->GetApplicationDevMode();
    uint32_t id;
    {
        // Held for the increment alone, so requests to other printers are not delayed while the
        // pages are created.
        std::unique_lock<std::shared_mutex> lock(g_printIdLock);
        id = ++g_printId;
    }
    for (uint32_t i = 1; i <= copies; ++i) {
        // Packs both numbers as CreatePage expects them: copy 2 of 3 gives 0x0000000300000002, the
        // total in the high half and the copy number, counted from 1, in the low half.
        const uint64_t word = (static_cast<uint64_t>(copies) << 32) | i;
        CQRMPage* page = CQRMPage::CreatePage(this, m_pPrinter, kind, image, position, word, pageDevmode, callbackOnly,
                                              draw, context);
        if (page == nullptr) {
            ZULLogCheckBail(__FILE__, __LINE__, "NULL != pNewPage");
            return QRMERROR_CREATE_OBJECT;
        }
        page->SetPrintID(id);
        // The page prints with its job's extended settings (quality, margins, media, colour
        // management, gray adjustment; the paper size too when the page has no DEVMODE of its
        // own): its inner DEVMODE, set on the device context before its StartPage, would
        // otherwise undo them.
        if (const QRMPrintSettingEX* settings = njob->GetPrintSettingEX()) {
            // Changed on a local copy, so dropping the paper size for this page leaves the job's
            // settings as they are for the next one.
            QRMPrintSettingEX inherited = *settings;
            if (devmode != nullptr) inherited.pstPaperSize = nullptr;
            page->SetPrintSettingEX(&inherited);
        }
        // The append comes last: the printing thread runs meanwhile, so the page needs its id and
        // settings before the job can hand it out.
        const int appended = njob->AppendPrintRequest(page);
        if (appended != 0) return appended;
    }
    if (printId) *printId = id;
    return 0;
}

// Finds the job by its id and passes the end on to it, returning its answer. The handle plays no
// part; an id the queue does not know gives QRMERROR_PARAMETER.
int CQRMPrintProcessor::EndJob(void* handle, uint32_t jobId)
{
    (void)handle;
    const int initialized = Initialize();
    if (initialized != 0) return initialized;
    if (!m_pYotAccess->IsEnableYotNordaExtension()) {
        ZULLogCheckBail(__FILE__, __LINE__, "GetYotAccess()->IsEnableYotNordaExtension()");
        return QRMERROR_CREATE_OBJECT;
    }
    CQRMNJob* njob = m_pRequestNQueue->GetNJob(jobId);
    if (njob == nullptr) return QRMERROR_PARAMETER;
    return njob->SetNJobEnd();
}

// Only records the wish to cancel. The printing cycle picks the job up through
// GetCancelRequestedNJob and calls DoCancel there, so a cancellation never runs in the middle of
// that thread's drawing.
int CQRMPrintProcessor::CancelJob(void* handle, uint32_t jobId)
{
    (void)handle;
    const int initialized = Initialize();
    if (initialized != 0) return initialized;
    if (!m_pYotAccess->IsEnableYotNordaExtension()) {
        ZULLogCheckBail(__FILE__, __LINE__, "GetYotAccess()->IsEnableYotNordaExtension()");
        return QRMERROR_CREATE_OBJECT;
    }
    CQRMNJob* njob = m_pRequestNQueue->GetNJob(jobId);
    if (njob == nullptr) return QRMERROR_PARAMETER;
    return njob->RequestCancel();
}

// Needs only the request queue, so it still answers when a later part of Initialize failed, and it
// does not test the extension level as the job calls do.
int CQRMPrintProcessor::GetPrintingInformation(void* handle, QRMPrintingInformation* out)
{
    const int initialized = Initialize();
    if (initialized != 0 && !m_pRequestQueue) return initialized;
    if (out == nullptr) return QRMERROR_PARAMETER;
    // Cleared first, so members not filled below read as 0.
    std::memset(out, 0, sizeof(*out));
    out->Handle = handle;
    out->nSDKTotal = static_cast<uint32_t>(m_pRequestQueue->GetUnfinishedPageCount());
    out->nInSpooler = static_cast<uint32_t>(m_pRequestQueue->GetSpooledPageCount());
    return 0;
}

// Before the queue exists there are no jobs, and the answer is false.
bool CQRMPrintProcessor::HasLiveJobsOtherThan(void* handle)
{
    return m_pRequestNQueue && m_pRequestNQueue->HasLiveNJobsOtherThan(handle);
}

// ---- events ----

void CQRMPrintProcessor::NotifyCompletePrint(const QRMFinishPrintCallbackData& record)
{
    // A completion can arrive before the first job call has made the queue. The job is found by
    // document name alone; a name that belongs to no queued job is ignored.
    if (!m_pRequestQueue) return;
    ZUL_LOG_W(5, L"PrinterHadle:%d / [%ls, %d] [%ls]", static_cast<int>(reinterpret_cast<uintptr_t>(record.Handle)),
              record.DocumentName, static_cast<int>(record.Number), m_pPrinter->PrinterName().c_str());
    if (CQRMJob* job = m_pRequestQueue->FindJobByDocumentName(record.DocumentName)) job->CompletePrintingPage();
}

// Returns the recovery kind the error table gives for an event. The found flag is needed because 0
// is returned both for a missing entry and for an entry that holds 0.
int32_t CQRMPrintProcessor::AutoRecoveryOf(int32_t eventCode, bool* found) const
{
    *found = false;
    const CZULErrorTblUtil* table = GetErrorTable();
    ZULErrorTableEntry entry;
    if (table == nullptr ||
        table->GetErrorInfo(static_cast<uint32_t>(eventCode), ZULErrorField_AutoRecoveryForDriver, &entry) != 1)
        return 0;
    *found = true;
    return entry.AutoRecoveryForDriver;
}

// Handles an event that begins or ends. A beginning one first has its recovery applied to the jobs
// (1 aborts, 2 retries, other values leave them alone), and then may cost this process the
// printing lock. A code missing from the table is logged and causes no recovery, but can still
// release the lock.
void CQRMPrintProcessor::NotifyEvent(bool occurred, const QRMEventCallbackData& r)
{
    if (!m_pRequestQueue) return;
    const wchar_t* name = m_pPrinter->PrinterName().c_str();
    ZUL_LOG_W(5,
              L"Happen[%d] PrinterHadle:%d / EventCode[%d] FatalErrorCode[%d] IsEventOccurred[%d] IsResetRequired[%d] "
              L"EventParameter[%d,%d,%d,%d,%d,%d,%d,%d] [%ls]",
              occurred ? 1 : 0, static_cast<int>(reinterpret_cast<uintptr_t>(r.Handle)), r.EventCode, r.FatalErrorCode,
              r.IsEventOccurred, r.IsResetRequired, r.Parameter[0], r.Parameter[1], r.Parameter[2], r.Parameter[3],
              r.Parameter[4], r.Parameter[5], r.Parameter[6], r.Parameter[7], name);
    const int32_t code = static_cast<int32_t>(r.EventCode);
    if (!occurred) {
        // The end of such an event lets DoMonitoringFunctionLock take the lock again; the end of
        // any other event changes nothing.
        if (IsPrintLockReleaseEvent(code)) m_bUnlockEvent = false;
        return;
    }
    bool found = false;
    const int32_t recovery = AutoRecoveryOf(code, &found);
    if (!found) {
        ZUL_LOG_W(1, L"Failed ErrorTable Access. EventCode[%d] [%ls]", code, name);
    } else if (recovery == 1) {
        ZUL_LOG_W(3, L"eAutoRecovery = QYKAutoRecovery_JobAbort. EventCode[%d] [%ls]", code, name);
        AbortAllJobs();
    } else if (recovery == 2) {
        ZUL_LOG_W(3, L"eAutoRecovery = QYKAutoRecovery_JobRetry. EventCode[%d] [%ls]", code, name);
        RetryAllJobs();
    } else {
        ZUL_LOG_W(3, L"eAutoRecovery = QYKAutoRecovery_JobNoTouch. EventCode[%d] [%ls]", code, name);
    }
    // Without the flag set below, the next monitoring cycle would see waiting jobs and a free lock
    // and take it straight back. The flag is set whatever Unlock returned, as that result is only
    // logged.
    if (IsPrintLockReleaseEvent(code) && IsOwnPrintingLock()) {
        const int unlocked = m_pPrinter->Unlock(QRM_LOCK_TARGET_PRINTING);
        ZUL_LOG_W(3, L"Detect PaperType Mismatch. Execute Unlock[QRM_LOCK_TARGET_PRINTING] [%d] [%ls]", unlocked, name);
        m_bUnlockEvent = true;
    }
}

// Used for both the start and the end of an event, so a code added here releases the lock when it
// occurs and allows relocking when it ends. The codes are not a closed range: 22304, for one, is
// not among them.
bool CQRMPrintProcessor::IsPrintLockReleaseEvent(int32_t code)
{
    switch (code) {
    case 22301:
    case 22302:
    case 22303:
    case 22305:
    case 22306:
    case 22311:
    case 22404: return true;
    default: return false;
    }
}

// Restarts the idle count of DoMonitoringFunctionLock, so the next time the lock is owned the full
// number of idle cycles passes before it is released.
void CQRMPrintProcessor::NoteLockGivenAway() { m_nUnlockCount = 0; }

// Looks through the printer's active events and stops at the first whose recovery is 1 (abort).
// Codes without a table entry are logged and skipped, and an exception counts as no such event.
bool CQRMPrintProcessor::IsAbortEventOccured()
{
    try {
        for (const QRMEventEntry& e : m_pPrinter->GetActiveEvents()) {
            bool found = false;
            const int32_t recovery = AutoRecoveryOf(e.EventCode, &found);
            if (!found) {
                ZUL_LOG_W(1, L"Failed ErrorTable Access. [%ls] EventCode[%d]", m_pPrinter->PrinterName().c_str(), e.EventCode);
                continue;
            }
            if (recovery == 1) return true;
        }
    } catch (...) {
    }
    return false;
}

// Works on a list of the active jobs taken beforehand. After each abort, UpdateStatusFromJob
// carries the job's new state over to its NJob. An exception ends the round with -202.
int CQRMPrintProcessor::AbortAllJobs()
{
    try {
        std::vector<CQRMJob*> jobs;
        m_pRequestQueue->GetActiveJobs(jobs);
        for (CQRMJob* j : jobs) {
            j->DoAbortEventProcess();
            m_pRequestNQueue->UpdateStatusFromJob(j);
        }
    } catch (...) {
        return -202;
    }
    return 0;
}

// Puts the active jobs that have a document in the spooler up for retry and blocks new printing
// until the printer is idle.
int CQRMPrintProcessor::RetryAllJobs()
{
    try {
        {
            // Test and set happen under one lock, so a second retry event that arrives before the
            // printer is idle again returns here and does not retry the jobs twice. The lock is
            // given back before the jobs are called.
            std::unique_lock<std::shared_mutex> lock(m_eventCancellationLock);
            if (m_bEventCancellation) return 0;
            m_bEventCancellation = true;
        }
        std::vector<CQRMJob*> jobs;
        m_pRequestQueue->GetActiveJobs(jobs);
        for (CQRMJob* j : jobs) {
            if (j->IsNoDocumentInSpooler()) continue;
            j->DoRetryEventProcess();
            m_pRequestNQueue->UpdateStatusFromJob(j);
        }
    } catch (...) {
        return -202;
    }
    return 0;
}

// Retries the given job and those behind it in the queue's order: with A, B and C active and B
// given, B and C are retried and A is left alone. A job that is not in the list leads to no retry
// at all.
int CQRMPrintProcessor::RetryFollowingJobs(CQRMJob* job)
{
    try {
        std::vector<CQRMJob*> jobs;
        m_pRequestQueue->GetActiveJobs(jobs);
        bool reached = false, any = false;
        for (CQRMJob* j : jobs) {
            if (j == job) reached = true;
            if (!reached) continue;
            // Jobs with nothing in the spooler, or already waiting to be printed again, are passed
            // over.
            if (j->IsNoDocumentInSpooler() || j->IsWaitRePrint()) continue;
            j->DoRetryEventProcess();
            any = true;
        }
        // The application is told once for the whole group, and not at all if no job was retried.
        if (any) {
            QRMEventCallbackData record{};
            record.EventCode = 11321;
            record.NotifyTime = kv::platform::UnixTimeNow();
            record.IsEventOccurred = 1;
            record.IsResetRequired = 2;
            m_pPrinter->NotifyEventEx(record);
        }
    } catch (...) {
        return -202;
    }
    return 0;
}

// Applies the user's answer only if the next job to print is still the one the event was raised
// for; otherwise the answer is logged and dropped. A null item, or one of another kind, fails the
// cast. The result is 0 even when no job took the answer.
int CQRMPrintProcessor::ReplyEventPaperMismatch(CQRMSoftEventItem* item)
{
    auto* mismatch = dynamic_cast<CQRMSoftEventItemPaperMismatch*>(item);
    if (mismatch == nullptr) return QRMERROR_PARAMETER;
    const wchar_t* name = m_pPrinter->PrinterName().c_str();
    CQRMJob* job = m_pRequestQueue ? m_pRequestQueue->GetNextPrintProcessJob() : nullptr;
    if (job == nullptr) {
        ZUL_LOG(2, "NotFound Paper Mismatch Job. in_pEventInfo->TargetJobID()[%d]", static_cast<int>(mismatch->TargetJobID()));
    } else if (job->GetJobID() != mismatch->TargetJobID()) {
        ZUL_LOG_W(2, L"Unknown Paper Mismatch Job. in_pEventInfo->TargetJobID()[%d] pJob->GetJobID()[%d] [%ls]",
                  static_cast<int>(mismatch->TargetJobID()), static_cast<int>(job->GetJobID()), name);
    } else if (mismatch->IsContinue()) {
        // Continue marks this one job to be printed despite the mismatch; the other answer leaves
        // the job unchanged.
        job->SetForcePrint(true);
        ZUL_LOG_W(3, L"ReplyEvent(Paper Mismatch). Select ForcePrint.[%d] [%ls]", static_cast<int>(job->GetJobID()), name);
    } else {
        ZUL_LOG_W(3, L"ReplyEvent(Paper Mismatch). Select OK. [%ls]", name);
    }
    return 0;
}

int CQRMPrintProcessor::ReplyEventInkNonGenuine(CQRMSoftEventItem* item)
{
    if (item == nullptr) return QRMERROR_PARAMETER;
    // No job id is compared here: the mark goes to whichever job is next in line.
    if (CQRMJob* job = m_pRequestQueue ? m_pRequestQueue->GetNextPrintProcessJob() : nullptr)
        job->SetNonGenuineInkChecked(true);
    return 0;
}

// ---- predicates ----

bool CQRMPrintProcessor::IsPrintablePrinterState()
{
    int32_t state = 0;
    const int got = m_pPrinter->GetStatus(&state);
    if (got != 0) {
        ZUL_LOG_W(1, L"GetStatus() Fail. [%d] [%ls]", got, m_pPrinter->PrinterName().c_str());
        state = 0;
    }
    // Only error and offline hold printing back, so a printer in power save still gets its job.
    return state != QRM_PRINTER_STATUS_ERROR && state != QRM_PRINTER_STATUS_OFFLINE;
}

// Nine spooled pages still leave room, ten do not.
bool CQRMPrintProcessor::IsSpoolerRoomAvailable() { return m_pRequestQueue->GetSpooledPageCount() < 10; }

// While an event waits for the user's reply, the printing cycle draws nothing and the lock is not
// taken again. Without a controller there is nothing to wait for.
bool CQRMPrintProcessor::IsSoftEventOccurred()
{
    CQRMSoftEventController* controller = m_pPrinter->SoftEventController();
    return controller && controller->IsHappenReplyWaitingEvent();
}

bool CQRMPrintProcessor::IsEventCancellation() const
{
    std::shared_lock<std::shared_mutex> lock(m_eventCancellationLock);
    return m_bEventCancellation;
}

void CQRMPrintProcessor::SetEventCancellation(bool value)
{
    std::unique_lock<std::shared_mutex> lock(m_eventCancellationLock);
    m_bEventCancellation = value;
}

// True only when this process holds the printing lock; a free lock and one held elsewhere both
// give false.
bool CQRMPrintProcessor::IsOwnPrintingLock()
{
    uint32_t bits = 0;
    return m_pPrinter->CheckLock(QRM_LOCK_TARGET_PRINTING, &bits) == QRM_LOCK_STATE_OWNS_LOCK;
}

// Tells documents in this queue from other jobs in the same spooler. Before Initialize no document
// is its own.
bool CQRMPrintProcessor::IsOwnSpoolJob(const std::wstring& name)
{
    return m_pRequestQueue && m_pRequestQueue->FindDocument(name) != nullptr;
}

// The whole name must match, upper and lower case included.
bool CQRMPrintProcessor::IsJobInfoOfDocument(const std::wstring& name, const MC_JobInfo& record)
{
    return JobName(record) == name;
}

// The first record is the newer one and is tested first, so it wins if both carry the name.
// Without a match the output is left unchanged.
bool CQRMPrintProcessor::GetJobInfoByDocName(const std::wstring& name, MC_JobInfo* out)
{
    std::lock_guard<std::mutex> lock(m_jobInfoLock);
    if (IsJobInfoOfDocument(name, m_stJIJobInfo_1st)) {
        *out = m_stJIJobInfo_1st;
        return true;
    }
    if (IsJobInfoOfDocument(name, m_stJIJobInfo_2nd)) {
        *out = m_stJIJobInfo_2nd;
        return true;
    }
    return false;
}

// Copies the records under the lock that UpdateJobInfoJI stores them with, so no half-written
// record is seen. Either pointer may be null.
int CQRMPrintProcessor::GetJobInfo(MC_JobInfo* first, MC_JobInfo* second)
{
    std::lock_guard<std::mutex> lock(m_jobInfoLock);
    if (first) *first = m_stJIJobInfo_1st;
    if (second) *second = m_stJIJobInfo_2nd;
    return 0;
}

// ---- threads ----

void CQRMPrintProcessor::DoPrintingEntryASync()
{
    // Stored before any work, so IsOwnThread already recognises calls made from within the first
    // cycle.
    m_nPrintingThreadId = GetCurrentThreadId();
    const wchar_t* name = m_pPrinter->PrinterName().c_str();
    ZUL_LOG_W(5, L"Start Thread. [%ls]", name);
    for (;;) {
        // A fault in one cycle is logged and the next cycle runs: jobs are never left without
        // their thread.
        try {
            PrintingCycle();
        } catch (...) {
            ZUL_LOG_W(1, L"Exception in the printing cycle : %d [%ls]", -202, name);
        }
        ++m_nPrintingCycles;
        // The stop is tested after the cycle, so even a thread told to stop at once runs one
        // cycle. This plain test notices a stop set during the cycle before the platform's timed
        // wait begins.
        if (WaitForSingleObject(m_hPrintingStop.get(), 0) == WAIT_OBJECT_0) break;
        if (kv::platform::WaitForObject(m_hPrintingStop.get(), kPrintingPeriodMs) == WAIT_OBJECT_0) break;
    }
    ZUL_LOG_W(5, L"End Thread. [%ls]", name);
}

// Advances at most one job per call, then carries out all requested cancellations. These do not
// depend on the lock, the printer's state or the spooler, so a job can be cancelled while printing
// is held back.
void CQRMPrintProcessor::PrintingCycle()
{
    if (IsOwnPrintingLock() && IsPrintablePrinterState() && IsSpoolerRoomAvailable() && !IsSoftEventOccurred() &&
        !IsEventCancellation()) {
        if (CQRMJob* job = m_pRequestQueue->GetNextPrintProcessJob()) {
            int32_t state = 0;
            // Read again because the state may have changed since the test above. A failed read is
            // passed on as an error state here, so the job does not take an unknown state for a
            // ready printer.
            const int got = m_pPrinter->GetStatus(&state);
            if (got != 0) {
                ZUL_LOG_W(1, L"GetStatus() Fail. [%d] [%ls]", got, m_pPrinter->PrinterName().c_str());
                state = QRM_PRINTER_STATUS_ERROR;
            }
            job->DoPrintProcess(state);
        }
    } else if (IsOwnPrintingLock() && !IsSpoolerRoomAvailable()) {
        // Ten pages in the spooler: no new page is drawn, but a document the time-out closed is
        // still ended (its waiting pages move to the job's next document), so the printer gets
        // what is spooled and the room frees; otherwise the pipeline would wait for ever.
        if (CQRMJob* job = m_pRequestQueue->GetNextPrintProcessJob())
            if (CQRMDocument* d = job->GetNextPrintDocument()) d->EndClosedWithoutWaitingPages();
    }
    // The loop ends when no NJob asks for cancellation any more, so DoCancel has to take its NJob
    // out of that set. The following jobs are retried at most once per cycle, starting from the
    // job of the first cancellation that asks for it.
    bool retryDone = false;
    while (CQRMNJob* njob = m_pRequestNQueue->GetCancelRequestedNJob()) {
        bool retry = false;
        njob->DoCancel(&retry);
        if (retry && !retryDone) {
            retryDone = true;
            RetryFollowingJobs(njob->GetJob());
        }
    }
}

// Built like the printing loop, but with its own stop event and pause. An exception drops the
// remaining steps of that cycle only.
void CQRMPrintProcessor::DoMonitoringEntryASync()
{
    m_nMonitorThreadId = GetCurrentThreadId();
    const wchar_t* name = m_pPrinter->PrinterName().c_str();
    ZUL_LOG_W(5, L"Start Thread. [%ls]", name);
    for (;;) {
        try {
            MonitoringCycle();
        } catch (...) {
            ZUL_LOG_W(1, L"Exception in the monitoring cycle : %d [%ls]", -202, name);
        }
        ++m_nMonitorCycles;
        if (WaitForSingleObject(m_hMonitorStop.get(), 0) == WAIT_OBJECT_0) break;
        if (kv::platform::WaitForObject(m_hMonitorStop.get(), kMonitorPeriodMs) == WAIT_OBJECT_0) break;
    }
    ZUL_LOG_W(5, L"End Thread. [%ls]", name);
}

// The order matters: fresh printer information and time-outs come before the notifications, so
// these report the newest state, and the lock is looked at after them, when notified jobs no
// longer count as waiting. Results of the steps are ignored, so a step that returns an error does
// not stop the next.
void CQRMPrintProcessor::MonitoringCycle()
{
    DoMonitoringJI();
    DoMonitoringJobStatus();
    DoMonitoringNotify();
    DoMonitoringPrinterStatus();
    DoMonitoringFunctionLock();
    DoMonitoringGarbageCollect();
}

// Asks the printer for its two newest job records and returns true if at least one differs from
// the kept one. A failed request leaves the older record in place and does not prevent the other
// from being read.
bool CQRMPrintProcessor::UpdateJobInfoJI()
{
    bool changed = false;
    const wchar_t* name = m_pPrinter->PrinterName().c_str();
    MC_JobInfo records[2] = {};
    for (int index = 0; index < 2; ++index) {
        const int got = CQRMPrintHelper::GetJobInfo(m_pPrinter->MachineCtrl(), index, &records[index]);
        const wchar_t* which = index == 0 ? L"m_stJIJobInfo_1st" : L"m_stJIJobInfo_2nd";
        if (got != 0) {
            ZUL_LOG_W(1, L"Error : %ls nResult[%d] [%ls]", which, got, name);
            continue;
        }
        // Taken only after the request has returned, so readers of the records never wait for the
        // printer.
        std::lock_guard<std::mutex> lock(m_jobInfoLock);
        MC_JobInfo& kept = index == 0 ? m_stJIJobInfo_1st : m_stJIJobInfo_2nd;
        if (!CQRMPrintHelper::IsSameJobInfo(records[index], kept)) {
            kept = records[index];
            ZUL_LOG_W(3, L"%ls / DocName[%ls] eState[%ls] nPictCount[%d] [%ls]", which, JobName(kept).c_str(),
                      StateName(kept.nState), static_cast<int>(kept.dwPictureCount), name);
            changed = true;
        }
    }
    return changed;
}

void CQRMPrintProcessor::DoMonitoringJI()
{
    // Spares the printer the requests when no job is waiting for its result.
    if (!m_pRequestQueue->IsFoundNoNotifiedJob()) return;
    // Unchanged records carry no news; after a change in either one, both are passed on below.
    if (!UpdateJobInfoJI()) return;
    MC_JobInfo first{}, second{};
    GetJobInfo(&first, &second);
    for (const MC_JobInfo* info : {&first, &second}) {
        // Jobs are matched by document name, so records of documents that are not in this queue
        // are passed over.
        if (CQRMJob* job = m_pRequestQueue->FindJobByDocumentName(JobName(*info))) {
            job->UpdateStatusJI(*info);
            m_pRequestNQueue->UpdateStatusFromJob(job);
        }
    }
    // A cancelled second record is also given straight to its document, provided that is being
    // cancelled, is still printing, and its result has neither been reported nor is waiting to be.
    if (second.nState == MCJobState_Canceled) {
        CQRMDocument* d = m_pRequestQueue->FindDocument(JobName(second));
        if (d && d->IsCanceling() && d->IsPrinting() && !d->IsNotified() && !d->IsWaitingNotify()) {
            ZUL_LOG_W(3, L"Detect Recover Cancel.[%ls] [%ls]", JobName(second).c_str(), m_pPrinter->PrinterName().c_str());
            d->UpdateStatusJI(second);
        }
    }
}

// Page length and time-out are worked out once for the whole queue and apply to each running job.
// The top flag is shared by the loop: it starts true, and a job can change it for those behind it.
int CQRMPrintProcessor::DoMonitoringJobStatus()
{
    try {
        int32_t length = 0, timeout = 0;
        m_pRequestQueue->CalcTimeout(&length, &timeout);
        std::vector<CQRMJob*> jobs;
        m_pRequestQueue->GetRunningJobs(jobs);
        bool top = true;
        for (CQRMJob* j : jobs) {
            j->DoMonitorStatus(length, timeout, &top);
            m_pRequestNQueue->UpdateStatusFromJob(j);
        }
    } catch (...) {
        return -202;
    }
    return 0;
}

// Notifies the NJobs first and then the jobs, each from a list taken beforehand.
int CQRMPrintProcessor::DoMonitoringNotify()
{
    try {
        std::vector<CQRMNJob*> njobs;
        m_pRequestNQueue->GetActiveNJobs(njobs);
        for (CQRMNJob* n : njobs) n->DoNotify();
        std::vector<CQRMJob*> jobs;
        m_pRequestQueue->GetActiveJobs(jobs);
        for (CQRMJob* j : jobs) j->DoNotify();
    } catch (...) {
        return -202;
    }
    return 0;
}

// Ends the block set by RetryAllJobs. Only ready or power save clears the flag; in another state,
// or when the status cannot be read, printing stays blocked and the next cycle looks again.
int CQRMPrintProcessor::DoMonitoringPrinterStatus()
{
    if (!IsEventCancellation()) return 0;
    int32_t state = 0;
    const int got = m_pPrinter->GetStatus(&state);
    if (got != 0) {
        ZUL_LOG_W(1, L"GetStatus() Fail. [%d] [%ls]", got, m_pPrinter->PrinterName().c_str());
        return got;
    }
    if (state == QRM_PRINTER_STATUS_READY || state == QRM_PRINTER_STATUS_POWERSAVE) {
        ZUL_LOG_W(5, L"[Event cancellation] Detect Printer Idle State.[%d] [%ls]", state, m_pPrinter->PrinterName().c_str());
        SetEventCancellation(false);
    } else {
        ZUL_LOG_W(5, L"[Event cancellation] Waiting Printer Idle State.[%d] [%ls]", state, m_pPrinter->PrinterName().c_str());
    }
    return 0;
}

// Five calls only count (1 to 5) and the sixth collects and starts over, which with pauses of 2
// seconds is roughly every 12 seconds.
void CQRMPrintProcessor::DoMonitoringGarbageCollect()
{
    if (m_nGarbageCollectCount < 5) {
        ++m_nGarbageCollectCount;
        return;
    }
    CollectGarbage();
    m_nGarbageCollectCount = 0;
}

// An NJob leads to its job through GetJob, so the NJob queue is cleaned before the queue that
// holds the jobs.
void CQRMPrintProcessor::CollectGarbage()
{
    m_pRequestNQueue->GabageColellect();
    m_pRequestQueue->GabageColellect();
}

// Keeps the printing lock only as long as there is work: an owned lock is released after some idle
// cycles, and a free one is taken when an NJob still waits for its notification. A lock held by
// another process is left alone and looked at again in the next cycle.
int CQRMPrintProcessor::DoMonitoringFunctionLock()
{
    const wchar_t* name = m_pPrinter->PrinterName().c_str();
    uint32_t bits = 0;
    const int state = m_pPrinter->CheckLock(QRM_LOCK_TARGET_PRINTING, &bits);
    const bool waiting = m_pRequestNQueue->IsFoundNoNotifiedNJob();
    if (state == QRM_LOCK_STATE_OWNS_LOCK) {
        if (waiting) return 0;
        // Counted from 0, three idle cycles raise the count to 3 and the fourth unlocks, so an
        // application that prints again shortly afterwards keeps its lock. If Unlock fails, the
        // count stays at 3 and the next idle cycle tries again.
        if (m_nUnlockCount == 3) {
            ReleaseKeepAwake();
            const int unlocked = m_pPrinter->Unlock(QRM_LOCK_TARGET_PRINTING);
            ZUL_LOG_W(3, L"Not Found Wait Print Job. Execute Unlock[QRM_LOCK_TARGET_PRINTING] [%d] [%ls]", unlocked, name);
            if (unlocked == 0)
                m_nUnlockCount = 0;
            else
                ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", unlocked);
            return unlocked;
        }
        ++m_nUnlockCount;
        return 0;
    }
    if (state == QRM_LOCK_STATE_LOCKED_BY_OTHER) {
        if (waiting) ZUL_LOG_W(3, L"Found Wait Print Job. Other Process Locking[QRM_LOCK_TARGET_PRINTING] [%ls]", name);
        return 0;
    }
    if (!waiting) return 0;
    if (IsSoftEventOccurred()) {
        ZUL_LOG_W(3, L"Found Wait Print Job. Now SoftEvent Occured. Waiting ReLock[QRM_LOCK_TARGET_PRINTING] [%ls]", name);
        return 0;
    }
    // The event that made NotifyEvent give the lock away is still active; taking it back now would
    // undo that release.
    if (m_bUnlockEvent) {
        ZUL_LOG_W(3, L"Found Wait Print Job. Now UnlockEvent Occured. Waiting ReLock[QRM_LOCK_TARGET_PRINTING] [%ls]", name);
        return 0;
    }
    // A processor asked to end (its client closed) takes no lock again: its owner has given
    // the process's locks back, and no cycle of this processor would give this one back.
    if (StopRequested()) {
        ZUL_LOG_W(3, L"Found Wait Print Job. Now Stopping. No ReLock[QRM_LOCK_TARGET_PRINTING] [%ls]", name);
        return 0;
    }
    uint32_t current = 0;
    const int locked = m_pPrinter->Lock(QRM_LOCK_TARGET_PRINTING, &current);
    ZUL_LOG_W(3, L"Found Wait Print Job. Execute ReLock[QRM_LOCK_TARGET_PRINTING] [%d] [%ls]", locked, name);
    // The computer is kept awake only once the lock is really held. After a failed attempt nothing
    // is kept, and the next cycle tries again.
    if (locked == 0)
        HoldKeepAwake();
    else
        ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", locked);
    return locked;
}
