/*
 * Represents one print job towards the application: it collects pages, follows their states and
 * reports the end through a completion callback. AppendPrintRequest passes each page on to the
 * attached CQRMJob, which owns it, while this class keeps plain pointers for counting, cancelling
 * and notifying. SetJob must therefore come before the first page, and SetNJobEnd after the last.
 * DoNotify lets the pages report first and then, once the job is closed and its pages are done,
 * ends and reports the job itself.
 */
#include "station/sdk/QRMNJob.h"

#include "common/ZULLog.h"
#include "station/sdk/QRMApplicationCall.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMJob.h"
#include "station/sdk/QRMPage.h"
#include "station/sdk/QRMPrintProcessor.h"
#include "station/sdk/QRMPrinter.h"

#include <mutex>

namespace {
std::mutex g_njobIdLock;
uint32_t g_njobsCreated = 0;
}  // namespace

CQRMNJob::CQRMNJob(CQRMPrintProcessor* processor, CQRMPrinter* printer, void* handle, const DEVMODEW* devmode,
                   QRMPrintCompletionCallback callback, HDC printDC)
    : CQRMPrintRequestBase(processor, printer, devmode), m_handle(handle), m_pCallback(callback), m_hPrintDC(printDC)
{
}

// The caller owns the returned job. Null comes back when construction throws or when
// GetInnerYotAdjustDevMode yields nothing for a given devmode. The number is drawn last, so a
// failed creation uses none up and the first job made gets 1.
CQRMNJob* CQRMNJob::CreateNJob(CQRMPrintProcessor* processor, CQRMPrinter* printer, void* handle, const DEVMODEW* devmode,
                               QRMPrintCompletionCallback callback, HDC printDC, const QRMPrintSettingEX* settings)
{
    std::unique_ptr<CQRMNJob> njob;
    const wchar_t* name = printer ? printer->PrinterName().c_str() : L"";
    try {
        njob.reset(new CQRMNJob(processor, printer, handle, devmode, callback, printDC));
    } catch (...) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "NULL != pNewNJob", QRMERROR_CREATE_OBJECT);
        ZUL_LOG_W(1, L"CreateNJob fail. [%ls]", name);
        ZULLogCheckBail(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult");
        return nullptr;
    }
    // Settings whose first header value is not 0 are passed over without an error.
    if (settings && settings->Header[0] == 0) njob->SetPrintSettingEX(settings);
    if (processor && processor->IsAbortEventOccured()) {
        // After an abort event the job is still created and numbered, but starts out with the
        // abort status.
        njob->UpdateStatusAbortEvent();
        ZUL_LOG_W(3, L"Job Initial State [Error]. NJobID[%d] [%ls]", 0, name);
    } else if (devmode == nullptr) {
        ZUL_LOG(5, "QRM_BeginJob() in_pDevmode is NULL. waiting QRM_PrintRequest()-in_pDevmode. NJobID[%d]", 0);
    } else if (njob->GetInnerYotAdjustDevMode() == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != pInnerDevmode");
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(g_njobIdLock);
        njob->SetNJobID(++g_njobsCreated);
    }
    return njob.release();
}

CQRMNJob::~CQRMNJob() { DetachAllPages(); }

void CQRMNJob::SetNJobID(uint32_t id)
{
    {
        std::unique_lock<std::shared_mutex> lock(m_idLock);
        m_nNJobID = id;
    }
    std::unique_lock<std::shared_mutex> lock(m_completionLock);
    m_stCompletion.Handle = m_handle;
    m_stCompletion.nNJobID = id;
    m_stCompletion.eCompleteObject = 0;
}

uint32_t CQRMNJob::GetNJobID() const
{
    std::shared_lock<std::shared_mutex> lock(m_idLock);
    return m_nNJobID;
}
CQRMJob* CQRMNJob::GetJob() const
{
    std::shared_lock<std::shared_mutex> lock(m_jobLock);
    return m_pJob;
}
void CQRMNJob::SetJob(CQRMJob* job)
{
    std::unique_lock<std::shared_mutex> lock(m_jobLock);
    m_pJob = job;
}
bool CQRMNJob::IsNJobEnd() const
{
    std::shared_lock<std::shared_mutex> lock(m_flagLock);
    return m_bNJobEnd;
}
bool CQRMNJob::IsCancelDone() const
{
    std::shared_lock<std::shared_mutex> lock(m_flagLock);
    return m_bCancelDone;
}
int CQRMNJob::SetNJobEnd()
{
    std::unique_lock<std::shared_mutex> lock(m_flagLock);
    m_bNJobEnd = true;
    return 0;
}
int CQRMNJob::RequestCancel()
{
    UpdateStatusCancelRequest();
    return 0;
}
std::vector<CQRMPage*> CQRMNJob::PageList() const
{
    std::shared_lock<std::shared_mutex> lock(m_pageListLock);
    return m_pages;
}

// Takes the page over whatever the result: on failure it is already destroyed, so the caller must
// not touch it again. The back pointer is set before the hand-over, since the page may be gone
// afterwards. The list lock spans both appends, which keeps pages from simultaneous callers in the
// same relative order here and in the job.
int CQRMNJob::AppendPrintRequest(CQRMPage* page)
{
    if (IsNJobEnd()) {
        ZULLogCheckBail(__FILE__, __LINE__, "! IsNJobEnd()");
        delete page;
        return -201;
    }
    CQRMJob* job = GetJob();
    if (job == nullptr) {
        delete page;
        return QRMERROR_PARAMETER;
    }
    std::unique_lock<std::shared_mutex> lock(m_pageListLock);
    page->SetNJob(this);
    const int nResult = job->AppendPrintRequest(page);  // the job owns (or has destroyed) the page
    if (nResult != 0) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", nResult);
        return nResult;
    }
    m_pages.push_back(page);
    return 0;
}

// Notified pages drop out of both counts. With one page notified, one printing and two at status
// 0, unfinished is 3 and spooled is 1.
void CQRMNJob::CountPages(int* unfinished, int* spooled)
{
    *unfinished = *spooled = 0;
    for (CQRMPage* p : PageList()) {
        const uint32_t s = p->GetStatus();
        if (qrmstatus::IsNotified(s)) continue;
        ++*unfinished;
        if (s & (REQ_STATUS_SPOOLING | REQ_STATUS_PRINTING)) ++*spooled;
    }
}

int CQRMNJob::GetSpooledPageCount()
{
    int unfinished = 0, spooled = 0;
    CountPages(&unfinished, &spooled);
    return spooled;
}

// Compares the count kept by DoNotify with the list length, and only for a closed job, since an
// open one may still receive pages. A closed job without pages passes as 0 == 0.
bool CQRMNJob::IsAllPageNotified()
{
    const size_t pages = PageList().size();
    std::shared_lock<std::shared_mutex> lock(m_flagLock);
    return m_bNJobEnd && static_cast<size_t>(m_nNotifiedPages) == pages;
}

bool CQRMNJob::IsAllPageEnded()
{
    for (CQRMPage* p : PageList())
        if (!p->IsNotified() && !p->IsEnded()) return false;
    return true;
}

// The pages belong to the CQRMJob and can outlive this object, so their pointers back to it are
// cleared before it goes.
void CQRMNJob::DetachAllPages()
{
    std::unique_lock<std::shared_mutex> lock(m_pageListLock);
    for (CQRMPage* p : m_pages) p->SetNJob(nullptr);
    m_pages.clear();
}

void CQRMNJob::CancelWaitingPages()
{
    for (CQRMPage* p : PageList())
        if (p->GetStatus() == 0 || p->IsWaitRePrint()) p->UpdateStatusPrintCompleteCancel();
}

// Cancels what has not started and leaves pages that are spooling or printing to the job's side.
// With one page printing and two waiting, the two are completed as cancelled and jobRetry becomes
// true, telling the caller that work remains; UpdateStatusFromJob finishes the cancel later. With
// nothing spooled, the job turns to canceling at once. A job already notified is left alone.
int CQRMNJob::DoCancel(bool* jobRetry)
{
    *jobRetry = false;
    if (IsNotified()) return 0;
    const int spooled = GetSpooledPageCount();
    CancelWaitingPages();
    if (spooled < 1)
        UpdateStatusCanceling();
    else
        *jobRetry = true;
    {
        std::unique_lock<std::shared_mutex> lock(m_flagLock);
        m_bCancelDone = true;
    }
    ZUL_LOG_W(3, L"DoCancel() NJobID[%d] JobRetry[%d] [%ls]", static_cast<int>(GetNJobID()), *jobRetry ? 1 : 0, PrinterName());
    return 0;
}

// Copies the job's status down, with three exceptions. A requested cancel ignores it until the job
// reports 0 and all pages here have ended, and then moves on to canceling; a job already
// canceling, ended or notified keeps its own status.
void CQRMNJob::UpdateStatusFromJob(uint32_t s)
{
    if (IsCancelRequested()) {
        if (s == 0 && IsAllPageEnded()) UpdateStatusCanceling();
        return;
    }
    if (IsCanceling()) return;
    // The job's phase and events, never its own ended state or NOTIFIED bit over ours.
    const uint32_t own = GetStatus();
    if (qrmstatus::IsEnded(own) || qrmstatus::IsNotified(own)) return;
    SetStatus(s & ~(REQ_STATUS_END_MASK | REQ_STATUS_NOTIFIED));
}

void CQRMNJob::UpdateEndStatus()
{
    // Both conditions are needed: an open job whose pages have all been notified may still get
    // another page, so it does not end yet.
    const PagesEnd pages = PagesEndOf(PageList());
    if (pages.allNotified && IsNJobEnd()) EndAfterPages(pages);
}

// Page completions go out before the job's own. The notified count rises only for pages that turn
// notified during this call, so a page that is not ready stays uncounted and is tried again on the
// next one.
int CQRMNJob::DoNotify()
{
    if (IsNotified()) return 0;
    // The pages are called after the list lock is let go: a completion function may print
    // again on this job (which appends under the lock) without a deadlock.
    for (CQRMPage* p : PageList()) {
        if (p->IsNotified()) continue;
        p->DoNotify();
        if (p->IsNotified()) {
            std::unique_lock<std::shared_mutex> lock(m_flagLock);
            ++m_nNotifiedPages;
        }
    }
    if (IsAllPageNotified()) UpdateEndStatus();
    if (IsEnded() && !IsNotified()) {
        if (m_pCallback != nullptr) {
            // The callback gets a local copy, so the completion lock is not held while application
            // code runs.
            QRMPrintCompletionData copy;
            {
                std::shared_lock<std::shared_mutex> lock(m_completionLock);
                copy = m_stCompletion;
            }
            ZUL_LOG_W(3, L"Complete Notify. eCompleteResult[%d], NJobID[%d] [%ls]", copy.eCompleteResult,
                      static_cast<int>(GetNJobID()), PrinterName());
            ZUL_LOG_W(3,
                      L"Application Callback Begin. Handle[%d] nNJobID[%d] nPageID[%d] eCompleteObject[%d] "
                      L"eCompleteResult[%d] stPrintProgress[%d/%d] [%ls]",
                      static_cast<int>(reinterpret_cast<uintptr_t>(copy.Handle)), copy.nNJobID, copy.nPageID,
                      copy.eCompleteObject, copy.eCompleteResult, copy.stPrintProgress[0], copy.stPrintProgress[1],
                      PrinterName());
            // NOTIFIED is set before the callback: a close or a new job from inside it finds
            // this job done and never calls it twice.
            UpdateStatusNotified();
            QRMCallCdecl("completion", m_pCallback, &copy);
            ZUL_LOG(3, "Application Callback End.");
        } else {
            UpdateStatusNotified();
        }
    }
    return 0;
}
