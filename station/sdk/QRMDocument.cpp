/*
 * Takes one document of a print job through the spooler, from its first page to its reported end.
 * DoPrintProcess starts the document with its first waiting page, prints one page per call and
 * ends the document once it is closed and no page waits. DoMonitorStatus and UpdateStatusJI run
 * beside it and turn what the spooler and the printer report into status changes. Closing merely
 * raises a flag that a later DoPrintProcess acts on, and status 0 means waiting, for pages and
 * document alike. The document name is the key that ties the printer's job records to this object.
 * Flags, name, tick and page list have a lock each, and m_criticalSection keeps ending and
 * deleting apart.
 */
#include "station/sdk/QRMDocument.h"

#include "platform/clock.h"
#include "platform/device_context.h"
#include "common/ZULLog.h"
#include "common/ZULStationUtil.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMJob.h"
#include "station/sdk/QRMPage.h"
#include "station/sdk/QRMPrintHelper.h"
#include "station/sdk/QRMPrintProcessor.h"
#include "station/sdk/QRMPrinter.h"

#include <rpc.h>
#include <winspool.h>

#include <algorithm>

namespace {
// Cut to 32 bits, so it wraps; elapsed times must be taken by unsigned subtraction, as
// IsValidRequestProcessTick does.
uint32_t TickNow() { return static_cast<uint32_t>(kv::platform::NowMs()); }
}  // namespace

CQRMDocument::CQRMDocument(CQRMPrintProcessor* processor, CQRMPrinter* printer, CQRMJob* job)
    : CQRMPrintRequestBase(processor, printer, nullptr), m_pJob(job)
{
    // Without a settings file the members keep their initial values; with one, a missing key gives
    // the default named in the call. The start waits are in seconds.
    const std::wstring settings = QRMSdkSettingsFile();
    if (!settings.empty()) {
        const wchar_t* file = settings.c_str();
        m_nRequestTimeoutLength = static_cast<int32_t>(GetPrivateProfileIntW(L"Document", L"TimeoutLength", 250, file));
        m_nStartWaitStandby = static_cast<int32_t>(GetPrivateProfileIntW(L"Document", L"TimeoutStartWaitStandby", 1, file));
        m_nStartWaitSleep = static_cast<int32_t>(GetPrivateProfileIntW(L"Document", L"TimeoutStartWaitSleep", 30, file));
        m_nStartWaitPrinting = static_cast<int32_t>(GetPrivateProfileIntW(L"Document", L"TimeoutStartWaitPrinting", 4, file));
    }
}

// No exception leaves this method: a failure is logged and returned as null. The name is set
// before the caller sees the document, since the spooler job and later lookups depend on it.
CQRMDocument* CQRMDocument::CreateDocument(CQRMPrintProcessor* processor, CQRMPrinter* printer, CQRMJob* job)
{
    try {
        CQRMDocument* document = new CQRMDocument(processor, printer, job);
        document->SetDocumentName(CreateDocumentName());
        return document;
    } catch (...) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "NULL != pNewDoc", QRMERROR_CREATE_OBJECT);
        ZUL_LOG(1, "CreateDocument fail.");
        return nullptr;
    }
}

// The 36 characters of a UUID's text lose their four hyphens, which leaves 32. The final resize
// keeps that length when the text could not be made.
std::wstring CQRMDocument::CreateDocumentName()
{
    UUID uuid{};
    UuidCreate(&uuid);
    RPC_WSTR text = nullptr;
    std::wstring name;
    if (UuidToStringW(&uuid, &text) == RPC_S_OK && text != nullptr) {
        for (const wchar_t* p = reinterpret_cast<const wchar_t*>(text); *p; ++p)
            if (*p != L'-') name += *p;
        RpcStringFreeW(&text);
    }
    name.resize(32, L'0');
    return name;
}

CQRMDocument::~CQRMDocument()
{
    const uint32_t s = GetStatus();
    // Ends a document that was started but not yet handed over. EndDocument sets the transferred
    // flag, so a document it ended is not ended again here.
    if ((s & (REQ_STATUS_SPOOLING | REQ_STATUS_PRINTING)) && !qrmstatus::IsEnded(s) && !IsTransferred()) {
        HDC dc = GetPrintDC();
        if (dc) {
            const int ended = kv::platform::EndPrinterDoc(dc);
            ZUL_LOG_W(3, L"EndDoc(). JobID[%d] Name[%ls] m_nDocJobID[%d] nRet[%d] ::GetLastError[%lu] [%ls]", JobID(),
                      GetDocumentName().c_str(), m_nDocJobID, ended, GetLastError(), PrinterName());
        }
    }
    DeletePrintDC();
    // The deletion thread works on this object, so destruction waits for it; that can take over
    // five seconds when DeleteJob is in its sleep.
    if (m_deleteThread.joinable()) m_deleteThread.join();
}

int CQRMDocument::JobID() const { return m_pJob ? static_cast<int>(m_pJob->GetJobID()) : 0; }

bool CQRMDocument::IsClosed() const
{
    std::shared_lock<std::shared_mutex> lock(m_flagLock);
    return m_bClosed;
}
// Ends nothing by itself: pages already waiting are still printed, and GetNextPrintPage reports
// the end after them. ResetStatus does not lower this flag, so a closed document that is printed
// again stays closed.
void CQRMDocument::CloseDocument()
{
    std::unique_lock<std::shared_mutex> lock(m_flagLock);
    m_bClosed = true;
}
bool CQRMDocument::IsTransferred() const
{
    std::shared_lock<std::shared_mutex> lock(m_flagLock);
    return m_bTransferred;
}
void CQRMDocument::SetTransferred(bool value)
{
    std::unique_lock<std::shared_mutex> lock(m_flagLock);
    m_bTransferred = value;
}
bool CQRMDocument::IsDeleting() const
{
    std::shared_lock<std::shared_mutex> lock(m_flagLock);
    return m_bDeleting;
}
void CQRMDocument::SetDeleting(bool value)
{
    std::unique_lock<std::shared_mutex> lock(m_flagLock);
    m_bDeleting = value;
}
// Returns a copy, because ResetStatus can rename the document while a caller still uses the old
// name.
std::wstring CQRMDocument::GetDocumentName() const
{
    std::shared_lock<std::shared_mutex> lock(m_nameLock);
    return m_strDocumentName;
}
void CQRMDocument::SetDocumentName(const std::wstring& name)
{
    std::unique_lock<std::shared_mutex> lock(m_nameLock);
    m_strDocumentName = name;
}
void CQRMDocument::ClearRequestProcessTick()
{
    std::unique_lock<std::shared_mutex> lock(m_tickLock);
    m_nRequestProcessTick = 0;
    m_bRequestProcessTickArmed = false;
}
void CQRMDocument::StartRequestProcessTick()
{
    std::unique_lock<std::shared_mutex> lock(m_tickLock);
    // Armed in a flag of its own: a tick of 0 (the tick wrapping at that moment) is a time like
    // any other. Stored as 1 in its place, the elapsed time of the same pass was 0 - 1, 49.7
    // days, and the document closed at once.
    m_nRequestProcessTick = TickNow();
    m_bRequestProcessTickArmed = true;
}
bool CQRMDocument::IsRequestProcessTickArmed() const
{
    std::shared_lock<std::shared_mutex> lock(m_tickLock);
    return m_bRequestProcessTickArmed;
}
uint32_t CQRMDocument::GetRequestProcessTick() const
{
    std::shared_lock<std::shared_mutex> lock(m_tickLock);
    return m_nRequestProcessTick;
}

// A snapshot that lets callers loop without holding the list lock. It copies pointers and does not
// keep the pages alive.
std::vector<CQRMPage*> CQRMDocument::Pages() const
{
    std::shared_lock<std::shared_mutex> lock(m_pageListLock);
    return m_pages;
}
CQRMPage* CQRMDocument::GetPage(size_t index)
{
    std::shared_lock<std::shared_mutex> lock(m_pageListLock);
    return index < m_pages.size() ? m_pages[index] : nullptr;
}
// Status is a bit mask, so the spooling bit alone does not show that a page is still under way;
// the end test is needed too.
CQRMPage* CQRMDocument::GetSpoolingPage()
{
    std::shared_lock<std::shared_mutex> lock(m_pageListLock);
    for (CQRMPage* p : m_pages) {
        const uint32_t s = p->GetStatus();
        if ((s & REQ_STATUS_SPOOLING) && !qrmstatus::IsEnded(s)) return p;
    }
    return nullptr;
}

// Adds the page at the end, which is also its place in the printing order. Exceptions become error
// codes, and on those paths the time-out keeps running.
int CQRMDocument::AppendPrintRequest(CQRMPage* page)
{
    try {
        std::unique_lock<std::shared_mutex> lock(m_pageListLock);
        m_pages.push_back(page);
        // Set under the list lock, as the detaching methods do, so that membership and the page's
        // document pointer change together.
        page->SetDocument(this);
    } catch (int code) {
        return code;
    } catch (...) {
        return QRMERROR_CREATE_OBJECT;
    }
    // A new page is what the time-out was waiting for, so its clock stops; DoMonitorStatus arms it
    // afresh later.
    ClearRequestProcessTick();
    ZUL_LOG_W(3, L"Request Timeout. Check Stop [%ls]", PrinterName());
    return 0;
}

// Picks the first page in list order whose status is 0. The end is reported when no such page is
// left and the document is closed; an open document with nothing to print gives null and false,
// which means wait.
CQRMPage* CQRMDocument::GetNextPrintPage(bool* documentEnd)
{
    CQRMPage* found = nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(m_pageListLock);
        for (CQRMPage* p : m_pages) {
            if (p->GetStatus() == 0) {
                found = p;
                break;
            }
        }
    }
    if (found) ZUL_LOG_W(3, L"Next Page. PrintID[%d] State[0x%08X] [%ls]", found->GetPrintID(), 0u, PrinterName());
    *documentEnd = found == nullptr && IsClosed();
    return found;
}

// The job's DC comes first and is not kept here. The document's own DC is created on first need
// and reused until DeletePrintDC; the result is null when creation fails.
HDC CQRMDocument::GetPrintDC()
{
    HDC jobDC = m_pJob ? m_pJob->GetPrintDC() : nullptr;
    if (jobDC) return jobDC;
    if (m_hOwnDC == nullptr) CreatePrintDC();
    return m_hOwnDC;
}

void CQRMDocument::CreatePrintDC()
{
    const DEVMODEW* inner = m_pJob ? m_pJob->GetInnerYotAdjustDevMode() : nullptr;
    CQRMPrinter* printer = GetPrinter();
    if (printer == nullptr) return;
    m_hOwnDC = kv::platform::CreatePrinterDC(printer->DriverName().c_str(), printer->PrinterName().c_str(), inner);
}

// Frees the document's own DC and leaves the job's alone. Clearing the handle makes a second call
// harmless and lets GetPrintDC create a new one.
void CQRMDocument::DeletePrintDC()
{
    if (m_hOwnDC) kv::platform::DeletePrinterDC(m_hOwnDC);
    m_hOwnDC = nullptr;
}

int CQRMDocument::StartDocument()
{
    HDC dc = GetPrintDC();
    if (dc == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != hDC");
        return -202;
    }
    // The DC may be the job's and not freshly created, so the job's DEVMODE is applied before the
    // document starts.
    if (const DEVMODEW* inner = m_pJob ? m_pJob->GetInnerYotAdjustDevMode() : nullptr)
        kv::platform::ResetPrinterDC(dc, inner);
    // This local copy has to live until StartPrinterDoc returns, because DOCINFOW holds a bare
    // pointer into it.
    const std::wstring name = GetDocumentName();
    DOCINFOW info{};
    info.cbSize = sizeof(DOCINFOW);
    info.lpszDocName = name.c_str();
    // The spooler's number for this document, which DoMonitorStatusWaitForPrint and DeleteJob
    // later use to find it.
    m_nDocJobID = kv::platform::StartPrinterDoc(dc, &info);
    ZUL_LOG_W(3, L"StartDoc(). JobID[%d] Name[%ls] m_nDocJobID[%d] ::GetLastError[%lu] [%ls]", JobID(), name.c_str(),
              m_nDocJobID, GetLastError(), PrinterName());
    // Leaving status 0 keeps DoPrintProcess from starting the document again with its next page.
    SetStatus(REQ_STATUS_SPOOLING);
    return 0;
}

int CQRMDocument::EndDocument()
{
    {
        // Shared with DeleteJob, so the deletion thread cannot remove the spooler job while the
        // document is being ended and its DC freed.
        std::lock_guard<std::recursive_mutex> lock(m_criticalSection);
        HDC dc = GetPrintDC();
        const int ended = dc ? kv::platform::EndPrinterDoc(dc) : -1;
        ZUL_LOG_W(3, L"EndDoc(). JobID[%d] Name[%ls] m_nDocJobID[%d] nRet[%d] ::GetLastError[%lu] [%ls]", JobID(),
                  GetDocumentName().c_str(), m_nDocJobID, ended, GetLastError(), PrinterName());
        DeletePrintDC();
    }
    // Tells the destructor, UpdateStatusJI and DeleteDocument that the document needs no second
    // end. The time-out has nothing left to close, so its clock stops as well.
    SetTransferred(true);
    ClearRequestProcessTick();
    return 0;
}

// Handles at most one page per call. The end flag is set only when no page was found, so the
// document ends in a later pass than its last page.
int CQRMDocument::DoPrintProcess(int32_t printerState)
{
    bool end = false;
    CQRMPage* page = GetNextPrintPage(&end);
    CQRMPrinter* printer = GetPrinter();
    if (page) {
        if (GetStatus() == 0) {
            // Must be asked before StartDocument, which puts this very document into the queue.
            const bool empty = printer && ZULUtilIsSpoolerQueueEmpty(printer->SpoolerHandle());
            const int started = StartDocument();
            if (started != 0) {
                ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", started);
                return started;
            }
            // With an empty queue this document may be what wakes the printer, so the printer's
            // state and the time are kept for the start wait in DoMonitorStatus.
            if (empty) {
                m_eStartPrinterStatus = printerState;
                m_tmStart = kv::platform::UnixTimeNow();
            }
        }
        bool printed = false;
        const int result = page->DoPrint(&printed);
        if (result != 0) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", result);
            return result;
        }
    }
    if (end) {
        const int result = EndDocument();
        if (result != 0) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", result);
            return result;
        }
        return 0;
    }
    // Reached while the document stays open, after a page or an idle pass, so its growth is
    // checked as it is spooled.
    CloseAtTransferSizeLimit();
    return 0;
}

// One monitoring pass: notices a vanished spooler job, waits out the printer's start, then arms or
// checks the time-out that closes a document left without new pages. The length is the paper
// queued ahead and the time-out is in milliseconds.
int CQRMDocument::DoMonitorStatus(int32_t length, int32_t timeout, bool* top)
{
    DoMonitorStatusWaitForPrint();
    const uint32_t s = GetStatus();
    bool isTop = false;
    // The flag is shared across the caller's documents: the first one that is under way takes it
    // and clears it, so later ones count as not top.
    if (*top && s != 0 && !qrmstatus::IsEnded(s) && !qrmstatus::IsNotified(s)) {
        *top = false;
        isTop = true;
    }
    const std::wstring name = GetDocumentName();
    // Until the start wait is over nothing is armed or checked. By default a document that woke a
    // sleeping printer gets 30 seconds, the 30th included, and one started in another state gets
    // 1.
    if (m_eStartPrinterStatus != QRM_PRINTER_STATUS_OFFLINE) {
        const int32_t wait = m_eStartPrinterStatus == QRM_PRINTER_STATUS_POWERSAVE ? m_nStartWaitSleep : m_nStartWaitStandby;
        const int32_t span = static_cast<int32_t>(kv::platform::UnixTimeNow() - m_tmStart);
        if (span <= wait) {
            ZUL_LOG_W(3, L"Request Timeout. First Wait span[%d]<=nStartWait[%d] m_eStartPrinterStatus[%d] JobID[%d] DocName[%ls] [%ls]",
                      span, wait, m_eStartPrinterStatus, JobID(), name.c_str(), PrinterName());
            return 0;
        }
    }
    const uint32_t now = GetStatus();
    // The paper queued ahead only falls while the printer prints. The top document the printer
    // has not begun (still spooling: a queue or a printer that takes a document whole once it
    // has ended) would never see it fall, and stayed open for ever while the application had
    // nothing more to send: it arms whatever the length, and gives up that arm once the printer
    // begins it with more paper queued than the time-out length.
    const bool notBegun = isTop && (now & REQ_STATUS_SPOOLING) && !(now & REQ_STATUS_PRINTING);
    if (m_bArmedNotBegun && !notBegun && length > m_nRequestTimeoutLength && IsRequestProcessTickArmed()) {
        ClearRequestProcessTick();
        ZUL_LOG_W(3, L"Request Timeout. Check Stop, printing in_nLength[%d] > m_nRequestTimeoutLength[%d] JobID[%d] "
                     L"DocName[%ls] [%ls]",
                  length, m_nRequestTimeoutLength, JobID(), name.c_str(), PrinterName());
    }
    // With the default length of 250, 100 queued ahead arms the clock and 600 does not, unless
    // this is the top document and the printer has not begun it. An armed clock is left running,
    // so repeated passes do not extend it.
    if (!IsClosed() && (now & (REQ_STATUS_SPOOLING | REQ_STATUS_PRINTING)) && !qrmstatus::IsEnded(now) &&
        !IsRequestProcessTickArmed() && (length <= m_nRequestTimeoutLength || notBegun)) {
        // Remembers that the length alone would not have armed the clock; only such an arm is
        // withdrawn above once printing begins.
        m_bArmedNotBegun = length > m_nRequestTimeoutLength;
        // In 64 bits and clamped: a large time-out plus the start wait cannot wrap.
        int64_t armed = timeout;
        // Another document is ahead, so this one gets the extra start wait: 8000 ms with the
        // default 4 seconds becomes 12000.
        if (!isTop) {
            armed += static_cast<int64_t>(m_nStartWaitPrinting) * 1000;
            ZUL_LOG_W(3, L"Request Timeout. Not Top document +nTimeout[%d] JobID[%d] DocName[%ls] [%ls]",
                      m_nStartWaitPrinting * 1000, JobID(), name.c_str(), PrinterName());
        }
        m_nRequestTimeout = static_cast<int32_t>(std::clamp<int64_t>(armed, 0, INT32_MAX));
        StartRequestProcessTick();
        ZUL_LOG_W(3,
                  L"Request Timeout. Check Start in_nLength[%d] <= m_nRequestTimeoutLength[%d] nTimeout[%d] JobID[%d] "
                  L"DocName[%ls] [%ls]",
                  length, m_nRequestTimeoutLength, m_nRequestTimeout, JobID(), name.c_str(), PrinterName());
    }
    CheckRequestTimeout();
    return 0;
}

// Closing is the whole effect of a time-out; the next DoPrintProcess that finds no waiting page
// ends the document.
void CQRMDocument::CheckRequestTimeout()
{
    if (IsRequestProcessTickArmed() && !IsValidRequestProcessTick()) CloseDocument();
}

bool CQRMDocument::IsValidRequestProcessTick()
{
    // Unsigned subtraction stays right across the wrap: armed at 0xFFFFFF00 and read at
    // 0x00000100, it gives 0x200, or 512 ms. A time-out of 0 means no limit.
    const uint32_t elapsed = TickNow() - GetRequestProcessTick();
    if (m_nRequestTimeout == 0 || elapsed <= static_cast<uint32_t>(m_nRequestTimeout)) return true;
    ZUL_LOG_W(3, L"Request Timeout. Close Document. JobID[%d] DocName[%ls] ([%u] > nRequestTimeout[%d]) [%ls]", JobID(),
              GetDocumentName().c_str(), elapsed, m_nRequestTimeout, PrinterName());
    return false;
}

// Finds out that the spooler job has gone while the document still counts as spooling, and decides
// how the document ended. Present and not marked deleted means nothing to do; a failed query
// counts as gone.
void CQRMDocument::DoMonitorStatusWaitForPrint()
{
    const uint32_t s = GetStatus();
    if (!(s & REQ_STATUS_SPOOLING) || qrmstatus::IsEnded(s)) return;
    CQRMPrinter* printer = GetPrinter();
    JOB_INFO_2W info{};
    if (printer && CQRMPrintHelper::GetSpoolJobInfo(printer->SpoolerHandle(), static_cast<DWORD>(m_nDocJobID), &info) &&
        !(info.Status & JOB_STATUS_DELETED))
        return;
    const std::wstring name = GetDocumentName();
    ZUL_LOG_W(3, L"Detect Direct Job Delete. JobID[%d] DocName[%ls] [%ls]", JobID(), name.c_str(), PrinterName());
    // The order decides the outcome: an abort ends in error even if a reprint is waiting, and a
    // reprint comes before whatever the printer recorded for the old job.
    if (s & REQ_STATUS_ABORT) {
        UpdateStatusPrintCompleteError();
        return;
    }
    if (IsWaitRePrint()) {
        ResetStatus();
        ZUL_LOG_W(3, L"Reset Status - Wait RePrint(1). JobID[%d] DocName[%ls] [%ls]", JobID(), name.c_str(), PrinterName());
        return;
    }
    // The spooler no longer knows the job, so the printer's own record, found by document name,
    // tells completion from cancellation. Without a record it counts as canceled.
    MC_JobInfo ji{};
    if (!GetPrintProcessor() || !GetPrintProcessor()->GetJobInfoByDocName(name, &ji)) {
        ZUL_LOG_W(3, L"Detect Direct Spooler Doc Del. JobID[%d] DocName[%ls] [%ls]", JobID(), name.c_str(), PrinterName());
        UpdateStatusPrintCompleteCancel();
        return;
    }
    // Completed is the one state that ends well. A state not listed here changes nothing, and the
    // next pass asks again.
    switch (ji.nState) {
    case MCJobState_Completed:
        UpdateStatusPrintCompleteWithPages(true);
        ZUL_LOG_W(3, L"Detect Direct Job Delete. JI:[MCJobState_Completed] JobID[%d] DocName[%ls] [%ls]", JobID(),
                  name.c_str(), PrinterName());
        break;
    case MCJobState_Canceled:
        UpdateStatusPrintCompleteCancel();
        ZUL_LOG_W(3, L"Detect Direct Job Delete. JI:[MCJobState_Canceled] JobID[%d] DocName[%ls] [%ls]", JobID(),
                  name.c_str(), PrinterName());
        break;
    case MCJobState_Pending:
    case MCJobState_Printing:
    case MCJobState_Aborted:
        UpdateStatusPrintCompleteCancel();
        ZUL_LOG_W(3, L"Detect Direct Job Delete. JI:[%d] JobID[%d] DocName[%ls] [%ls]", ji.nState, JobID(), name.c_str(),
                  PrinterName());
        break;
    default: break;
    }
}

// Applies one printer job record, provided its name is this document's. The name test also drops
// late records of an earlier attempt, because ResetStatus gives the document a new name.
void CQRMDocument::UpdateStatusJI(const MC_JobInfo& ji)
{
    const std::wstring name = GetDocumentName();
    const std::u16string jobName(ji.wstrJobName);
    if (std::wstring(jobName.begin(), jobName.end()) != name) return;
    if (CQRMPage* spooling = GetSpoolingPage()) spooling->UpdateStatusJI(ji);
    int32_t state = ji.nState;
    const size_t pages = Pages().size();
    // A job that completed with a different number of pictures than pages is handled as canceled:
    // 5 pages and 4 pictures do not count as complete.
    if (state == MCJobState_Completed && pages != ji.dwPictureCount) {
        ZUL_LOG_W(3, L"Detect Completed->Cancel(JI). JobID[%d] Name[%ls] PageCount[%d] nPictCount(JI)[%d] [%ls]", JobID(),
                  name.c_str(), static_cast<int>(pages), static_cast<int>(ji.dwPictureCount), PrinterName());
        state = MCJobState_Canceled;
    }
    const uint32_t s = GetStatus();
    if (state == MCJobState_Printing) {
        // Printing is accepted from a document still spooling. A repeated report while it is
        // already printing passes silently, and other states are logged as a sequence error.
        if ((s & REQ_STATUS_SPOOLING) && !qrmstatus::IsEnded(s)) {
            UpdateStatusPrinting();
            ZUL_LOG_W(3, L"Detect Printing. JobID[%d] Name[%ls] m_nDocJobID[%d] [%ls]", JobID(), name.c_str(), m_nDocJobID,
                      PrinterName());
        } else if (!((s & REQ_STATUS_PRINTING) && !qrmstatus::IsEnded(s))) {
            ZUL_LOG_W(1, L"Print Sequence Error. ObjState:[%x] Doc:[%ls] [%ls]", s, name.c_str(), PrinterName());
        }
    } else if (state == MCJobState_Completed) {
        ZUL_LOG_W(3, L"Detect Completed(JI). JobID[%d] DocName[%ls] [%ls]", JobID(), name.c_str(), PrinterName());
        if (IsWaitRePrint()) {
            ResetStatus();
            ZUL_LOG_W(3, L"Reset Status - Wait RePrint(3). JobID[%d] DocName[%ls] [%ls]", JobID(), name.c_str(), PrinterName());
        } else {
            UpdateStatusPrintCompleteWithPages(true);
        }
    } else if (state == MCJobState_Canceled) {
        // The end is already waiting to be told or has been told, so a cancel record that arrives
        // now must not replace it.
        if (IsWaitingNotify() || IsNotified()) return;
        ZUL_LOG_W(3, L"Detect Cancel(JI). JobID[%d] DocName[%ls] [%ls]", JobID(), name.c_str(), PrinterName());
        if (s & REQ_STATUS_ABORT) {
            UpdateStatusPrintCompleteError();
        } else if (IsWaitRePrint()) {
            ResetStatus();
            ZUL_LOG_W(3, L"Reset Status - Wait RePrint(2). JobID[%d] DocName[%ls] [%ls]", JobID(), name.c_str(), PrinterName());
        } else {
            // The document is ended before its status becomes an end status, because the
            // destructor no longer ends a document whose status is ended.
            CloseDocument();
            if (!IsTransferred()) EndDocument();
            UpdateStatusPrintCompleteCancel();
        }
    }
}

// Lets the three end methods share one loop by passing the page operation in. It walks a snapshot,
// so the operation runs without the list lock held.
void CQRMDocument::EndAllPages(void (CQRMPrintRequestBase::*operation)())
{
    // Pages that already ended keep their end: one that failed, or whose end the application
    // was already told, is not made complete (or canceled) by its document's end.
    for (CQRMPage* p : Pages()) {
        if (!p->IsEnded() && !p->IsNotified()) (p->*operation)();
    }
}

// Pages are given their end before the document gets its own; false leaves the pages as they are.
void CQRMDocument::UpdateStatusPrintCompleteWithPages(bool withPages)
{
    if (withPages) EndAllPages(&CQRMPrintRequestBase::UpdateStatusPrintComplete);
    CQRMPrintRequestBase::UpdateStatusPrintComplete();
}

void CQRMDocument::UpdateStatusPrintCompleteCancel()
{
    EndAllPages(&CQRMPrintRequestBase::UpdateStatusPrintCompleteCancel);
    // The base class must be named here: an unqualified call would come back to this method and
    // recurse without end.
    CQRMPrintRequestBase::UpdateStatusPrintCompleteCancel();
}

void CQRMDocument::UpdateStatusPrintCompleteError()
{
    EndAllPages(&CQRMPrintRequestBase::UpdateStatusPrintCompleteError);
    CQRMPrintRequestBase::UpdateStatusPrintCompleteError();
}

// Makes the document ready to be printed again from the start, under a new name.
void CQRMDocument::ResetStatus()
{
    const std::wstring old = GetDocumentName();
    const std::wstring renamed = CreateDocumentName();
    ZUL_LOG_W(3, L"Rename Document Name. Old[%ls] / New[%ls] [%ls]", old.c_str(), renamed.c_str(), PrinterName());
    SetDocumentName(renamed);
    SetTransferred(false);
    SetDeleting(false);
    for (CQRMPage* p : Pages()) {
        // Pages whose end was told or is about to be told keep it, so they are not printed a
        // second time.
        if (!p->IsNotified() && !p->IsWaitingNotify()) p->ResetStatus();
    }
    // Comes last because status 0 is what makes DoPrintProcess start the document; the new name
    // and the lowered flags must be in place by then.
    SetStatus(0);
}

// A waiting document is canceled on the spot. One in the spooler is deleted in the background, and
// its final status comes from the monitoring methods once the job is gone. A repeated call does
// nothing.
int CQRMDocument::DoCancel()
{
    if (IsCanceling()) return 0;
    const uint32_t s = GetStatus();
    const std::wstring name = GetDocumentName();
    if (s == 0) {
        UpdateStatusPrintCompleteCancel();
    } else if (s & (REQ_STATUS_SPOOLING | REQ_STATUS_PRINTING)) {
        const int deleted = DeleteDocument();
        if (deleted != 0) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", deleted);
            // Returns before the canceling mark is set, so a later DoCancel can try the deletion
            // again.
            return deleted;
        }
    } else {
        ZUL_LOG_W(3, L"Unknown Sequence. JobID[%d] DocName[%ls] Status[%x] [%ls]", JobID(), name.c_str(), s, PrinterName());
    }
    UpdateStatusCanceling();
    ZUL_LOG_W(3, L"DoCancel() JobID[%d] DocName[%ls] [%ls]", JobID(), name.c_str(), PrinterName());
    return 0;
}

// Unlike DoCancel, this gives the document and its open pages their error end at once, without
// waiting for the deletion thread. If the deletion cannot be started, the error code is returned
// and that end is not set.
int CQRMDocument::DoAbortEventProcess()
{
    UpdateStatusAbortEvent();
    if (GetStatus() & (REQ_STATUS_SPOOLING | REQ_STATUS_PRINTING)) {
        const int deleted = DeleteDocument();
        if (deleted != 0) {
            ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", deleted);
            return deleted;
        }
    }
    UpdateStatusPrintCompleteError();
    return 0;
}

int CQRMDocument::DoRetryEventProcess()
{
    ZUL_LOG_W(3, L"DoRetryEventProcess JobID[%d] DocName[%ls] [%ls]", JobID(), GetDocumentName().c_str(), PrinterName());
    UpdateStatusRetryEvent();
    // With nothing in the spooler the document can be reset right away. Otherwise the old job has
    // to go first, and the reset is left to the IsWaitRePrint branches of the monitoring methods.
    if (!(GetStatus() & (REQ_STATUS_SPOOLING | REQ_STATUS_PRINTING))) {
        ResetStatus();
        return 0;
    }
    const int deleted = DeleteDocument();
    if (deleted != 0) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", deleted);
        return deleted;
    }
    return 0;
}

// Starts the removal of the spooler job on a thread and returns without waiting for the result.
// Nothing spooled, or a deletion already begun, returns 0 and starts nothing.
int CQRMDocument::DeleteDocument()
{
    if (!(GetStatus() & (REQ_STATUS_SPOOLING | REQ_STATUS_PRINTING))) return 0;
    if (IsDeleting()) return 0;
    // Settled before the thread starts, because DeleteJob reads it to choose whether to pause
    // first.
    m_bEndedByDeletion = false;
    if (!IsTransferred()) {
        EndDocument();
        m_bEndedByDeletion = true;
    }
    // An earlier attempt, before a ResetStatus, may have left a finished but unjoined thread in
    // this member; it is joined before the member is reused.
    if (m_deleteThread.joinable()) m_deleteThread.join();
    try {
        m_deleteThread = CQRMThread([this] {
            ZUL_LOG(5, "IN");
            DeleteJob();
            ZUL_LOG(5, "OUT");
        });
    } catch (const std::system_error& e) {
        ZUL_LOG_W(1, L"DeleteJobThreadProc create error. (%d) JobID[%d] m_strDocumentName[%ls] m_nDocJobID[%d] [%ls]",
                  e.code().value(), JobID(), GetDocumentName().c_str(), m_nDocJobID, PrinterName());
        return -202;
    }
    std::lock_guard<std::recursive_mutex> lock(m_criticalSection);
    // Set only after the thread was created, so a failed start leaves the way open for another
    // try. ResetStatus lowers it again.
    SetDeleting(true);
    return 0;
}

bool CQRMDocument::DeleteJob()
{
    // Taken before the sleep, so a rename in the meantime does not turn the deletion on the new
    // attempt.
    const std::wstring name = GetDocumentName();
    if (m_bEndedByDeletion) {
        // Gives the spooler five seconds with a document that was ended just for this deletion.
        // The lock is taken afterwards, so EndDocument is not held up by the pause.
        kv::platform::SleepMs(5000);
        ZUL_LOG_W(3, L"DeleteJob Sleep JobID[%d] m_strDocumentName[%ls] m_nDocJobID[%d] [%ls]", JobID(), name.c_str(),
                  m_nDocJobID, PrinterName());
    }
    ZUL_LOG_W(3, L"DeleteJob JobID[%d] m_strDocumentName[%ls] m_nDocJobID[%d] [%ls]", JobID(), name.c_str(), m_nDocJobID,
              PrinterName());
    std::lock_guard<std::recursive_mutex> lock(m_criticalSection);
    CQRMPrinter* printer = GetPrinter();
    if (printer == nullptr) return false;
    return CQRMSpoolerUtil::DeleteJob(printer->SpoolerHandle(), printer->MachineCtrl(), name,
                                      static_cast<DWORD>(m_nDocJobID));
}

// Ends a closed document early by giving up its waiting pages, which would otherwise keep
// GetNextPrintPage from reporting the end. Returns true when it ended the document.
bool CQRMDocument::EndClosedWithoutWaitingPages()
{
    const uint32_t s = GetStatus();
    if (!IsClosed() || IsTransferred() || !(s & REQ_STATUS_SPOOLING) || qrmstatus::IsEnded(s)) return false;
    {
        std::unique_lock<std::shared_mutex> lock(m_pageListLock);
        // With pages 1 and 2 started and 3 and 4 waiting, 3 and 4 move to the tail in order. A
        // partition keeps the tail's pointers intact, so those pages can be detached before they
        // are erased.
        auto waiting = std::stable_partition(m_pages.begin(), m_pages.end(), [](CQRMPage* p) { return p->GetStatus() != 0; });
        for (auto it = waiting; it != m_pages.end(); ++it) (*it)->SetDocument(nullptr);
        // Erasing them also keeps the page count in line with the picture count that
        // UpdateStatusJI compares.
        m_pages.erase(waiting, m_pages.end());
    }
    ZUL_LOG_W(3, L"Spooler full. End closed document. JobID[%d] DocName[%ls] [%ls]", JobID(), GetDocumentName().c_str(),
              PrinterName());
    EndDocument();
    return true;
}

void CQRMDocument::CloseAtTransferSizeLimit()
{
    if (!IsNeedSpoolFileSizeCheck()) return;
    CQRMPrinter* printer = GetPrinter();
    if (printer == nullptr || m_pJob == nullptr) return;
    // Lock order here is this document's page list, then the job's, then the flag lock; other code
    // that takes more than one must follow it to avoid a deadlock.
    std::unique_lock<std::shared_mutex> own(m_pageListLock);
    std::unique_lock<std::shared_mutex> jobs(m_pJob->GetPageListLock());
    std::vector<QRMMonitoredJob> list;
    printer->JobMonitor().GetJobList(list);
    const std::wstring name = GetDocumentName();
    for (const QRMMonitoredJob& j : list) {
        if (name != j.szDocumentName) continue;
        ZUL_LOG_W(5, L"Check size for 32bit Document JobID[%d] DocName[%ls] ullSpoolSize[%u] [%ls]", JobID(), name.c_str(),
                  static_cast<unsigned>(j.ullSpoolSize), PrinterName());
        // A warning size of 0 means not set and selects the built-in limit. The size must exceed
        // the limit; reaching it exactly does not close the document.
        const uint64_t limit = printer->SpoolSizeWarning() != 0 ? printer->SpoolSizeWarning() : 0xA0000000ull;
        if (j.ullSpoolSize > limit) {
            {
                std::unique_lock<std::shared_mutex> lock(m_flagLock);
                m_bClosed = true;
            }
            ZUL_LOG_W(3, L"Detect for 32bit Document Close. JobID[%d] DocName[%ls] ullSpoolSize[%u] dwCheckSize[%u] [%ls]",
                      JobID(), name.c_str(), static_cast<unsigned>(j.ullSpoolSize), static_cast<unsigned>(limit),
                      PrinterName());
            // Pages that have transferred data stay, and the rest are detached so that they do not
            // print in this document. Null entries are sorted to the kept side, which lets the
            // loop below use the tail without a test.
            auto moved = std::stable_partition(m_pages.begin(), m_pages.end(),
                                               [](CQRMPage* p) { return p == nullptr || p->GetTransferSize() != 0; });
            for (auto it = moved; it != m_pages.end(); ++it) (*it)->SetDocument(nullptr);
            m_pages.erase(moved, m_pages.end());
        }
        // Leaves after the first job with this name, whether or not it was over the limit.
        return;
    }
}
