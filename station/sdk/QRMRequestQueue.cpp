/*
 * Keeps jobs and notification jobs in arrival order as owned raw pointers, each list behind its
 * own shared mutex: lookups and scans lock it shared, changes to the list lock it exclusively. A
 * notification job enters through AppendNJob, which ties it to the latest job or to a new one
 * appended to the job queue, so the notification list's lock is taken before the job list's.
 * Status travels the other way, from a job to the notification jobs that point at it. Entries
 * leave when they are collected after being notified, or when a queue is emptied, and a pointer
 * returned by a lookup is good only until then.
 */
#include "station/sdk/QRMRequestQueue.h"

#include "common/ZULLog.h"
#include "station/sdk/QRMDocument.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMJob.h"
#include "station/sdk/QRMNJob.h"
#include "station/sdk/QRMPage.h"
#include "station/sdk/QRMYotAccessor.h"

#include <algorithm>
#include <mutex>

// ---- job queue ----

CQRMRequestQueue::~CQRMRequestQueue() { DeleteAllJobs(); }

size_t CQRMRequestQueue::Count() const
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    return m_jobs.size();
}

// The queue owns the job once this returns 0. On any other result the list is unchanged and the
// job still belongs to the caller, as SelectJob relies on when it deletes it. An int thrown inside
// is passed on as the error code.
int CQRMRequestQueue::AppendJob(CQRMJob* job)
{
    try {
        std::unique_lock<std::shared_mutex> lock(m_listLock);
        m_jobs.push_back(job);
    } catch (int code) {
        return code;
    } catch (...) {
        return QRMERROR_CREATE_OBJECT;
    }
    return 0;
}

CQRMJob* CQRMRequestQueue::FindJob(uint32_t id)
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    for (CQRMJob* j : m_jobs)
        if (j->GetJobID() == id) return j;
    return nullptr;
}

CQRMJob* CQRMRequestQueue::GetLatestJob()
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    // The back is the newest job, because appends go to the end and the collection keeps the order
    // of what remains.
    return m_jobs.empty() ? nullptr : m_jobs.back();
}

// Writes the whole list to the log, then returns the oldest job that can go on printing, or null.
// The shared lock spans both passes, so the logged list has the same jobs as the one searched.
CQRMJob* CQRMRequestQueue::GetNextPrintProcessJob()
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    const wchar_t* name = m_strPrinterName.c_str();
    ZUL_LOG_W(5, L"vvv JobList vvv");
    for (CQRMJob* j : m_jobs) {
        ZUL_LOG_W(5, L"Job. ID[%d] State[0x%08X] [%ls]", static_cast<int>(j->GetJobID()), j->GetStatus(), name);
        int docIndex = 0;
        for (CQRMDocument* d : j->Documents()) {
            ZUL_LOG_W(5, L"  Doc. Index[%d] State[0x%08X] Transfer[%d] Name[%ls] [%ls]", docIndex++, d->GetStatus(),
                      d->IsTransferred() ? 1 : 0, d->GetDocumentName().c_str(), name);
            int pageIndex = 0;
            for (CQRMPage* p : d->Pages())
                ZUL_LOG_W(5, L"    Page. Index[%d] State[0x%08X] PrintID[%d] [%ls]", pageIndex++, p->GetStatus(),
                          static_cast<int>(p->GetPrintID()), name);
        }
    }
    ZUL_LOG_W(5, L"^^^ JobList ^^^");
    for (CQRMJob* j : m_jobs) {
        // Read once so that the test and the log line below use the same value. 0 and 0x2 count as
        // running; 0x10002 has ended, and 0x10, a retry with neither spooling nor printing set, is
        // passed over.
        const uint32_t s = j->GetStatus();
        const bool running = s == 0 || ((s & (REQ_STATUS_SPOOLING | REQ_STATUS_PRINTING)) && !qrmstatus::IsEnded(s));
        if (!running || j->IsCancelRequested() || j->IsCanceling()) continue;
        // A running job with no document to print next does not hold up the jobs behind it.
        if (j->GetNextPrintDocument() == nullptr) continue;
        ZUL_LOG_W(3, L"Next Job. ID[%d] State[0x%08X] [%ls]", static_cast<int>(j->GetJobID()), s, name);
        return j;
    }
    return nullptr;
}

CQRMJob* CQRMRequestQueue::FindJobByDocumentName(const std::wstring& name)
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    for (CQRMJob* j : m_jobs)
        if (j->HasDocument(name)) return j;
    return nullptr;
}

CQRMDocument* CQRMRequestQueue::FindDocument(const std::wstring& name)
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    for (CQRMJob* j : m_jobs)
        if (CQRMDocument* d = j->FindDocument(name)) return d;
    return nullptr;
}

// A job that has ended but is not yet notified still counts as active. On -202 the output may hold
// just part of the list, so callers should use it only after a 0.
int CQRMRequestQueue::GetActiveJobs(std::vector<CQRMJob*>& out)
{
    try {
        out.clear();
        std::shared_lock<std::shared_mutex> lock(m_listLock);
        for (CQRMJob* j : m_jobs)
            if (!j->IsNotified()) out.push_back(j);
    } catch (...) {
        return -202;
    }
    return 0;
}

// Narrower than GetActiveJobs: jobs that have ended and merely wait for their notification are
// left out.
int CQRMRequestQueue::GetRunningJobs(std::vector<CQRMJob*>& out)
{
    try {
        out.clear();
        std::shared_lock<std::shared_mutex> lock(m_listLock);
        for (CQRMJob* j : m_jobs)
            if (!j->IsEnded() && !j->IsNotified()) out.push_back(j);
    } catch (...) {
        return -202;
    }
    return 0;
}

bool CQRMRequestQueue::IsFoundNoNotifiedJob()
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    return std::any_of(m_jobs.begin(), m_jobs.end(), [](CQRMJob* j) { return !j->IsNotified(); });
}

bool CQRMRequestQueue::IsFoundNoEndJob()
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    return std::any_of(m_jobs.begin(), m_jobs.end(), [](CQRMJob* j) { return !j->IsJobEnd(); });
}

int CQRMRequestQueue::GetUnfinishedPageCount()
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    int total = 0;
    for (CQRMJob* j : m_jobs) {
        int unfinished = 0, spooled = 0;
        // CountPages fills both counts in one call; the spooled one is dropped here, and
        // GetSpooledPageCount does the reverse.
        j->CountPages(&unfinished, &spooled);
        total += unfinished;
    }
    return total;
}

int CQRMRequestQueue::GetSpooledPageCount()
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    int total = 0;
    for (CQRMJob* j : m_jobs) {
        int unfinished = 0, spooled = 0;
        j->CountPages(&unfinished, &spooled);
        total += spooled;
    }
    return total;
}

// Adds up the times of all jobs, takes off the last job's own l value, and reports the last job's
// timeout. With two jobs giving t 100 and 50 and l 0 and 20, the length is 100 + 50 - 20 = 130. An
// empty queue gives 0 for both.
void CQRMRequestQueue::CalcTimeout(int32_t* length, int32_t* timeout)
{
    *length = *timeout = 0;
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    // Shared by the calls for all jobs, so a change made by one job is seen by the next; the jobs
    // must be visited in list order.
    bool skip = true;
    // Summed in 64 bits so that adding many jobs cannot wrap; the result is clamped to the 32-bit
    // range at the end, 3000000000 becoming 2147483647.
    int64_t total = 0;
    int32_t last = 0;
    for (CQRMJob* j : m_jobs) {
        int32_t t = 0, l = 0, out = 0;
        j->CalcTimeout(&skip, &t, &l, &out);
        total += t;
        last = l;
        *timeout = out;
    }
    *length = static_cast<int32_t>(std::clamp<int64_t>(total - last, INT32_MIN, INT32_MAX));
    ZUL_LOG_W(5, L"nLength[%d] nTimeout[%d] [%ls]", *length, *timeout, m_strPrinterName.c_str());
}

// Unlinks the notified jobs under the exclusive lock and deletes them after releasing it, so job
// destructors do not run while the list is locked.
int CQRMRequestQueue::GabageColellect()
{
    std::vector<CQRMJob*> gone;
    {
        std::unique_lock<std::shared_mutex> lock(m_listLock);
        if (m_jobs.empty()) return 0;
        // Notified jobs move to the tail, and both groups keep their order. For A and C notified
        // in A B C D, the list becomes B D and the tail A C, so GetLatestJob still finds D. The
        // tail must hold intact pointers for the copy that follows, which std::remove_if would not
        // promise.
        auto keep = std::stable_partition(m_jobs.begin(), m_jobs.end(), [](CQRMJob* j) { return !j->IsNotified(); });
        gone.assign(keep, m_jobs.end());
        m_jobs.erase(keep, m_jobs.end());
    }
    for (CQRMJob* j : gone) {
        ZUL_LOG_W(5, L"Delete Job. ID[%d] State[%x] [%ls]", static_cast<int>(j->GetJobID()), j->GetStatus(),
                  m_strPrinterName.c_str());
        delete j;
    }
    // Count takes the list lock itself, and a std::shared_mutex must not be locked twice by one
    // thread, so this has to stay outside the block above.
    ZUL_LOG_W(5, L"Remain Job Count.[%d] [%ls]", static_cast<int>(Count()), m_strPrinterName.c_str());
    return 0;
}

// Swapping the list out first leaves an empty queue behind, so a second call, such as the
// destructor's after an explicit one, deletes nothing twice.
void CQRMRequestQueue::DeleteAllJobs()
{
    std::vector<CQRMJob*> gone;
    {
        std::unique_lock<std::shared_mutex> lock(m_listLock);
        gone.swap(m_jobs);
    }
    for (CQRMJob* j : gone) delete j;
}

// ---- notification queue ----

CQRMRequestNQueue::~CQRMRequestNQueue() { DeleteAllNJobs(); }

size_t CQRMRequestNQueue::Count() const
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    return m_njobs.size();
}

// The exclusive lock covers both the choice of job and the append. Two notification jobs arriving
// together are therefore handled one after the other, and the second sees the job created for the
// first instead of creating another.
int CQRMRequestNQueue::AppendNJob(CQRMNJob* njob)
{
    try {
        std::unique_lock<std::shared_mutex> lock(m_listLock);
        const int selected = SelectJob(njob);
        if (selected == 0) m_njobs.push_back(njob);
        return selected;
    } catch (int code) {
        return code;
    } catch (...) {
        return QRMERROR_CREATE_OBJECT;
    }
}

// Finds or creates the job for a notification job and copies its status over. A result of 0 does
// not promise a job: without a DEVMODE the notification job is accepted with none attached.
// AppendNJob calls this with the notification list locked, so it must not take that lock.
int CQRMRequestNQueue::SelectJob(CQRMNJob* n)
{
    // A job attached beforehand is kept, and the comparison with the latest one is skipped.
    if (n->GetJob() != nullptr) return 0;
    if (m_pRequestQueue == nullptr) return QRMERROR_CREATE_OBJECT;
    const DEVMODEW* d = n->GetApplicationDevMode();
    CQRMJob* latest = m_pRequestQueue->GetLatestJob();
    const wchar_t* name = m_strPrinterName.c_str();
    const int id = static_cast<int>(n->GetNJobID());
    bool separate = latest == nullptr;
    if (latest) {
        // Presence alone separates: if either side has extended settings a new job is made, even
        // when both point to the same ones.
        if (n->GetPrintSettingEX() || latest->GetPrintSettingEX()) {
            ZUL_LOG_W(3, L"Separate Job. PrintSettingEX NJob[%d] NJobSetting[%d] LatestJobSetting[%d] [%ls]", id,
                      static_cast<int>(reinterpret_cast<uintptr_t>(n->GetPrintSettingEX())),
                      static_cast<int>(reinterpret_cast<uintptr_t>(latest->GetPrintSettingEX())), name);
            separate = true;
        } else if (latest->IsWaitingNotify() || latest->IsAbortEvent() || latest->IsCancelRequested()) {
            ZUL_LOG_W(3, L"Separate Job. NJob[%d] LatestJobStatus[%d] [%ls]", id, latest->GetStatus(), name);
            separate = true;
        } else if (n->GetPrintDC() != latest->GetPrintDC()) {
            ZUL_LOG_W(3, L"Separate Job. NJob[%d] hDC[%d] hDCLatest[%d] [%ls]", id,
                      static_cast<int>(reinterpret_cast<uintptr_t>(n->GetPrintDC())),
                      static_cast<int>(reinterpret_cast<uintptr_t>(latest->GetPrintDC())), name);
            separate = true;
        } else if (d == nullptr) {
            ZUL_LOG_W(5, L"No DEVMODE. NJob[%d] [%ls]", id, name);
            return 0;
        } else if (!CQRMYotAccessor::IsSameDevmodeWithoutPaperLength(d, latest->GetApplicationDevMode(), name)) {
            // Paper length is left out of the comparison, so two requests that differ in length
            // alone can share a job.
            ZUL_LOG_W(3, L"Separate Job. Different Devmode NJob[%d] [%ls]", id, name);
            separate = true;
        }
    }
    // Reached with null when there is no latest job or a check above already asked for separation;
    // a job is not created without a DEVMODE.
    if (d == nullptr) return 0;
    if (!separate) {
        n->SetJob(latest);
        // The end and notified bits belong to the job's past and must not make the newcomer look
        // finished: 0x1010002 is taken over as 0x2.
        n->SetStatus(latest->GetStatus() & ~(REQ_STATUS_END_MASK | REQ_STATUS_NOTIFIED));
        ZUL_LOG_W(3, L"Consolidated Job. NJob[%d] Job[%d] [%ls]", id, static_cast<int>(latest->GetJobID()), name);
        return 0;
    }
    // The previous job gets no more notification jobs by this route once a newer one stands behind
    // it, so it is marked as ended for joining.
    if (latest) latest->SetJobEnd();
    CQRMJob* job = CQRMJob::CreateJob(n->GetPrintProcessor(), n->GetPrinter(), n->GetHandle(), d, n->GetPrintDC(),
                                      n->GetPrintSettingEX());
    if (job == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != pNewJob");
        return QRMERROR_CREATE_OBJECT;
    }
    const int appended = m_pRequestQueue->AppendJob(job);
    if (appended != 0) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", appended);
        // The queue did not take the job, so it is still owned here.
        delete job;
        return appended;
    }
    n->SetJob(job);
    n->SetStatus(job->GetStatus());
    ZUL_LOG_W(5, L"Create Job. NJob[%d] Job[%d] [%ls]", id, static_cast<int>(job->GetJobID()), name);
    return 0;
}

CQRMNJob* CQRMRequestNQueue::FindNJob(uint32_t id)
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    for (CQRMNJob* n : m_njobs)
        if (n->GetNJobID() == id) return n;
    return nullptr;
}

// Returns the oldest notification job whose cancel was asked for but not yet carried out. One
// comes back per call, so a caller gets to the next after the first is marked done, ended or
// notified.
CQRMNJob* CQRMRequestNQueue::GetCancelRequestedNJob()
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    for (CQRMNJob* n : m_njobs)
        if (n->IsCancelRequested() && !n->IsCancelDone() && !n->IsEnded() && !n->IsNotified()) return n;
    return nullptr;
}

int CQRMRequestNQueue::GetActiveNJobs(std::vector<CQRMNJob*>& out)
{
    try {
        out.clear();
        std::shared_lock<std::shared_mutex> lock(m_listLock);
        for (CQRMNJob* n : m_njobs)
            if (!n->IsNotified()) out.push_back(n);
    } catch (...) {
        return -202;
    }
    return 0;
}

bool CQRMRequestNQueue::IsFoundNoNotifiedNJob()
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    return std::any_of(m_njobs.begin(), m_njobs.end(), [](CQRMNJob* n) { return !n->IsNotified(); });
}

bool CQRMRequestNQueue::IsFoundNoEndNJob()
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    return std::any_of(m_njobs.begin(), m_njobs.end(), [](CQRMNJob* n) { return !n->IsNJobEnd(); });
}

// Notified entries waiting for collection do not count, so this can turn false before
// GabageColellect has removed them.
bool CQRMRequestNQueue::HasLiveNJobsOf(void* handle)
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    return std::any_of(m_njobs.begin(), m_njobs.end(),
                       [&](CQRMNJob* n) { return !n->IsNotified() && n->GetHandle() == handle; });
}

bool CQRMRequestNQueue::HasLiveNJobsOtherThan(void* handle)
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    return std::any_of(m_njobs.begin(), m_njobs.end(),
                       [&](CQRMNJob* n) { return !n->IsNotified() && n->GetHandle() != handle; });
}

// Several consolidated notification jobs can share one job, so the scan does not stop at the first
// match. Those already ended keep their own end state. The job must not be null, since it would
// match entries that have no job attached. A shared lock is enough because the list itself does
// not change.
void CQRMRequestNQueue::UpdateStatusFromJob(CQRMJob* job)
{
    std::shared_lock<std::shared_mutex> lock(m_listLock);
    for (CQRMNJob* n : m_njobs)
        if (n->GetJob() == job && !n->IsEnded() && !n->IsNotified()) n->UpdateStatusFromJob(job->GetStatus());
}

// Works like the job queue's collection, but the jobs these entries point at belong to the other
// queue and are collected there.
int CQRMRequestNQueue::GabageColellect()
{
    std::vector<CQRMNJob*> gone;
    {
        std::unique_lock<std::shared_mutex> lock(m_listLock);
        if (m_njobs.empty()) return 0;
        auto keep = std::stable_partition(m_njobs.begin(), m_njobs.end(), [](CQRMNJob* n) { return !n->IsNotified(); });
        gone.assign(keep, m_njobs.end());
        m_njobs.erase(keep, m_njobs.end());
    }
    for (CQRMNJob* n : gone) {
        ZUL_LOG_W(5, L"Delete NJob. ID[%d] State[%x] [%ls]", static_cast<int>(n->GetNJobID()), n->GetStatus(),
                  m_strPrinterName.c_str());
        delete n;
    }
    ZUL_LOG_W(5, L"Remain NJob Count.[%d] [%ls]", static_cast<int>(Count()), m_strPrinterName.c_str());
    return 0;
}

// Empties the list under the lock and deletes afterwards, leaving the attached jobs to the queue
// that owns them.
void CQRMRequestNQueue::DeleteAllNJobs()
{
    std::vector<CQRMNJob*> gone;
    {
        std::unique_lock<std::shared_mutex> lock(m_listLock);
        gone.swap(m_njobs);
    }
    for (CQRMNJob* n : gone) delete n;
}
