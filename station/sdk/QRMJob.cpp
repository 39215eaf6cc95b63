#include "station/sdk/QRMJob.h"

#include "common/ZULLog.h"
#include "common/ZULStationUtil.h"
#include "station/sdk/QRMDocument.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMLock.h"
#include "station/sdk/QRMPage.h"
#include "station/sdk/QRMPrintProcessor.h"
#include "station/sdk/QRMPrinter.h"
#include "station/sdk/QRMSoftEvent.h"
#include "station/sdk/QRMWendrinController.h"

namespace {
std::mutex g_jobIdLock;
uint32_t g_jobsCreated = 0;
}  // namespace

CQRMJob::CQRMJob(CQRMPrintProcessor* processor, CQRMPrinter* printer, void* handle, const DEVMODEW* devmode, HDC printDC)
    : CQRMPrintRequestBase(processor, printer, devmode), m_handle(handle), m_hPrintDC(printDC)
{
}

CQRMJob* CQRMJob::CreateJob(CQRMPrintProcessor* processor, CQRMPrinter* printer, void* handle, const DEVMODEW* devmode,
                            HDC printDC, const QRMPrintSettingEX* settings)
{
    std::unique_ptr<CQRMJob> job;
    const wchar_t* name = printer ? printer->PrinterName().c_str() : L"";
    try {
        job.reset(new CQRMJob(processor, printer, handle, devmode, printDC));
    } catch (...) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "NULL != pNewJob", QRMERROR_CREATE_OBJECT);
        ZUL_LOG_W(1, L"CreateJob fail. [%ls]", name);
        ZULLogCheckBail(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult");
        return nullptr;
    }
    if (settings && settings->Header[0] == 0) job->SetPrintSettingEX(settings);
    if (processor && processor->IsAbortEventOccured()) {
        job->UpdateStatusAbortEvent();
        ZUL_LOG_W(5, L"Job Initial State [Error]. JobID[%d] [%ls]", 0, name);
    } else if (devmode == nullptr) {
        ZUL_LOG_W(5, L"QRM_BeginJob() in_pDevmode is NULL. waiting QRM_PrintRequest()-in_pDevmode. JobID[%d] [%ls]", 0, name);
    } else if (job->GetInnerYotAdjustDevMode() == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != pInnerDevmode");
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(g_jobIdLock);
        job->SetJobID(++g_jobsCreated);
    }
    return job.release();
}

CQRMJob::~CQRMJob()
{
    {
        std::unique_lock<std::shared_mutex> lock(m_documentListLock);
        for (CQRMDocument* d : m_documents) delete d;
        m_documents.clear();
    }
    std::unique_lock<std::shared_mutex> lock(m_pageListLock);
    for (CQRMPage* p : m_pages) delete p;
    m_pages.clear();
}

void CQRMJob::SetJobID(uint32_t id)
{
    {
        std::unique_lock<std::shared_mutex> lock(m_idLock);
        m_nJobID = id;
    }
    std::unique_lock<std::shared_mutex> lock(m_completionLock);
    m_stCompletion.Handle = m_handle;
    m_stCompletion.nNJobID = id;
    m_stCompletion.eCompleteObject = 0;
}

uint32_t CQRMJob::GetJobID() const
{
    std::shared_lock<std::shared_mutex> lock(m_idLock);
    return m_nJobID;
}

bool CQRMJob::IsJobEnd() const
{
    std::shared_lock<std::shared_mutex> lock(m_endLock);
    return m_bJobEnd;
}

std::vector<CQRMDocument*> CQRMJob::Documents() const
{
    std::shared_lock<std::shared_mutex> lock(m_documentListLock);
    return m_documents;
}
std::vector<CQRMPage*> CQRMJob::PageList() const
{
    std::shared_lock<std::shared_mutex> lock(m_pageListLock);
    return m_pages;
}

int CQRMJob::AppendPrintRequest(CQRMPage* page)
{
    if (IsJobEnd()) {
        ZULLogCheckBail(__FILE__, __LINE__, "! IsJobEnd()");
        delete page;
        return -201;
    }
    try {
        std::unique_lock<std::shared_mutex> lock(m_pageListLock);
        m_pages.push_back(page);
    } catch (...) {
        delete page;
        return QRMERROR_CREATE_OBJECT;
    }
    page->SetParentJob(this);
    return 0;
}

int CQRMJob::SetJobEnd()
{
    {
        std::shared_lock<std::shared_mutex> lock(m_pageListLock);
        if (!m_pages.empty()) m_pages.back()->SetEndPage(true);
    }
    {
        std::unique_lock<std::shared_mutex> lock(m_endLock);
        m_bJobEnd = true;
    }
    if (IsJobFinished()) UpdateEndStatus();
    return 0;
}

CQRMDocument* CQRMJob::GetCurrentDocument()
{
    std::lock_guard<std::mutex> lock(m_currentLock);
    if (m_pCurrentDocument && m_pCurrentDocument->IsClosed()) m_pCurrentDocument = nullptr;
    if (m_pCurrentDocument == nullptr) {
        CQRMDocument* created = CQRMDocument::CreateDocument(GetPrintProcessor(), GetPrinter(), this);
        if (created == nullptr) {
            ZULLogCheckBail(__FILE__, __LINE__, "NULL != pRetObj");
            return nullptr;
        }
        try {
            std::unique_lock<std::shared_mutex> list(m_documentListLock);
            m_documents.push_back(created);
        } catch (...) {
            delete created;
            return nullptr;
        }
        m_pCurrentDocument = created;
    }
    return m_pCurrentDocument;
}

CQRMDocument* CQRMJob::GetNextPrintDocument()
{
    for (CQRMDocument* d : Documents()) {
        const uint32_t s = d->GetStatus();
        if ((s == 0 || ((s & (REQ_STATUS_SPOOLING | REQ_STATUS_PRINTING)) && !qrmstatus::IsEnded(s))) && !d->IsTransferred()) {
            ZUL_LOG_W(3, L"Next Doc. Name[%ls] State[0x%08X] [%ls]", d->GetDocumentName().c_str(), s, PrinterName());
            return d;
        }
    }
    return nullptr;
}

CQRMPage* CQRMJob::GetPrintingPage()
{
    for (CQRMPage* p : PageList())
        if (p->IsPrinting()) return p;
    return nullptr;
}

CQRMPage* CQRMJob::GetEndPage()
{
    if (!IsJobEnd()) return nullptr;
    std::shared_lock<std::shared_mutex> lock(m_pageListLock);
    return !m_pages.empty() && m_pages.back()->IsEndPage() ? m_pages.back() : nullptr;
}

CQRMPage* CQRMJob::GetNextUnplacedPage()
{
    for (CQRMPage* p : PageList())
        if (p->GetDocument() == nullptr && !p->IsNotified() && !p->IsWaitingNotify()) return p;
    return nullptr;
}

CQRMDocument* CQRMJob::FindDocument(const std::wstring& name)
{
    for (CQRMDocument* d : Documents())
        if (d->GetDocumentName() == name) return d;
    return nullptr;
}

bool CQRMJob::IsNoDocumentInSpooler()
{
    for (CQRMDocument* d : Documents()) {
        const uint32_t s = d->GetStatus();
        if (!(s == 0 || qrmstatus::IsWaitingNotify(s))) return false;
    }
    return true;
}

int CQRMJob::CountFinishedPages()
{
    int n = 0;
    for (CQRMPage* p : PageList())
        if (p->IsNotified()) ++n;
    return n;
}

bool CQRMJob::IsAllPageFinished(int* pageCount)
{
    const std::vector<CQRMPage*> pages = PageList();
    *pageCount = static_cast<int>(pages.size());
    return CountFinishedPages() == *pageCount;
}

bool CQRMJob::IsJobFinished()
{
    int count = 0;
    return IsJobEnd() && IsAllPageFinished(&count);
}

void CQRMJob::CompletePrintingPage()
{
    if (CQRMPage* p = GetPrintingPage()) p->UpdateStatusPrintComplete();
}

void CQRMJob::UpdateEndStatus()
{
    const PagesEnd pages = PagesEndOf(PageList());
    if (pages.allNotified && IsJobEnd()) EndAfterPages(pages);
}

bool CQRMJob::IsForcePrint() const
{
    std::shared_lock<std::shared_mutex> lock(m_flagLock);
    return m_bForcePrint;
}
void CQRMJob::SetForcePrint(bool value)
{
    std::unique_lock<std::shared_mutex> lock(m_flagLock);
    m_bForcePrint = value;
}
bool CQRMJob::IsNonGenuineInkChecked() const
{
    std::shared_lock<std::shared_mutex> lock(m_flagLock);
    return m_bNonGenuineInkChecked;
}
void CQRMJob::SetNonGenuineInkChecked(bool value)
{
    std::unique_lock<std::shared_mutex> lock(m_flagLock);
    m_bNonGenuineInkChecked = value;
}

bool CQRMJob::GeneratePaperMismatch()
{
    if (IsForcePrint()) return false;
    CQRMPrinter* printer = GetPrinter();
    if (printer == nullptr) return false;
    const QRMPrinterStatusRecord status = printer->GetStatusRecord();
    const DEVMODEW* dev = GetInnerYotAdjustDevMode();
    if (dev == nullptr) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != pDev");
        return false;
    }
    const int width = static_cast<int>(status.paperWidth);
    if (width == 0) return false;
    const int id = static_cast<int>(GetJobID());
    bool mismatch = false;
    uint32_t driverMedia = 0;
    if (ZULUtilConvertPrintModeIDForSDK(static_cast<uint32_t>(status.paperKind), &driverMedia) != 0 ||
        driverMedia != dev->dmMediaType) {
        mismatch = true;
        ZUL_LOG_W(3, L"Detect PaperType Mismatch. JobID[%d] nDriverMediaID[%d] DEVMODE.dmMediaType[%d] [%ls]", id,
                  static_cast<int>(driverMedia), static_cast<int>(dev->dmMediaType), PrinterName());
    }
    if (!ZULUtilIsSamePaperWidth(width, dev->dmPaperWidth)) {
        mismatch = true;
        ZUL_LOG_W(3, L"Detect PaperWidth Mismatch. JobID[%d] SMCPrinterStatus.stPaper.nWidth[%d] DEVMODE.dmPaperWidth[%d] [%ls]",
                  id, width, dev->dmPaperWidth, PrinterName());
    }
    if (!mismatch) return false;
    if (!IsNoDocumentInSpooler()) {
        ZUL_LOG_W(2, L"Already Document in Spooler. JobID[%d] [%ls]", id, PrinterName());
        return false;
    }
    bool raised = false;
    CQRMSoftEventController* controller = printer->SoftEventController();
    try {
        auto trigger = std::make_unique<CQRMSoftEventTriggerPrint>(GetJobID());
        auto item = std::make_unique<CQRMSoftEventItemPaperMismatch>(std::move(trigger));
        const int nResult = controller ? controller->HappenEvent(std::move(item)) : QRMERROR_PARAMETER;
        if (nResult != QRMERROR_NO_ERROR)
            ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", nResult);
        else
            raised = true;
    } catch (const std::bad_alloc&) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "NULL != pTrigger", -100);
    }
    const int unlocked = printer->Unlock(QRM_LOCK_TARGET_PRINTING);
    ZUL_LOG_W(3, L"Detect PaperType Mismatch. Execute Unlock[QRM_LOCK_TARGET_PRINTING] [%d] [%ls]", unlocked, PrinterName());
    if (unlocked != 0) ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", unlocked);
    if (GetPrintProcessor()) GetPrintProcessor()->NoteLockGivenAway();
    return raised;
}

bool CQRMJob::GenerateNonGenuineInk()
{
    if (IsNonGenuineInkChecked()) return false;
    CQRMPrinter* printer = GetPrinter();
    CQRMWendrinController* wendrin = printer ? printer->WendrinController() : nullptr;
    if (wendrin == nullptr) {
        SetNonGenuineInkChecked(true);
        return false;
    }
    bool raised = false;
    const int nResult = wendrin->GenerateFrequencyNonGenuineInkEvent(std::make_unique<CQRMSoftEventTriggerPrint>(GetJobID()), &raised);
    if (nResult != QRMERROR_NO_ERROR) {
        ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", nResult);
        return false;
    }
    if (!raised) SetNonGenuineInkChecked(true);
    return raised;
}

int CQRMJob::DoPrintProcess(int32_t printerState)
{
    if (IsNotified() || IsCancelRequested() || IsEventOccured()) return 0;
    if (GeneratePaperMismatch()) return 0;
    if (GenerateNonGenuineInk()) return 0;
    CQRMDocument* document = GetNextPrintDocument();
    if (document == nullptr) return 0;
    const int result = document->DoPrintProcess(printerState);
    if (result != 0) ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", result);
    return result;
}

int CQRMJob::DoMonitorStatus(int32_t length, int32_t timeout, bool* top)
{
    if (IsNotified()) return 0;
    if (!IsCancelRequested()) {
        if (CQRMPage* page = GetNextUnplacedPage()) {
            CQRMDocument* current = GetCurrentDocument();
            if (current == nullptr) {
                ZULLogCheckBail(__FILE__, __LINE__, "NULL != pCurrDoc");
                return 0;
            }
            const int appended = current->AppendPrintRequest(page);
            if (appended != 0) {
                ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", appended);
                return 0;
            }
        }
    }
    if (IsJobEnd()) {
        CQRMPage* end = GetEndPage();
        if (end && end->GetDocument() && !end->GetDocument()->IsClosed()) end->GetDocument()->CloseDocument();
    }
    if (IsWaitRePrint() && IsNoDocumentInSpooler()) ResetStatus();
    for (CQRMDocument* d : Documents()) d->DoMonitorStatus(length, timeout, top);
    int pages = 0;
    if (IsAllPageFinished(&pages) && pages > 0) {
        if (CQRMDocument* next = GetNextPrintDocument()) {
            next->CloseDocument();
            ZUL_LOG_W(2, L"Document Close. All page finished. JobID[%d] DocName[%ls] [%ls]", static_cast<int>(GetJobID()),
                      next->GetDocumentName().c_str(), PrinterName());
        }
    }
    return 0;
}

void CQRMJob::UpdateStatusJI(const MC_JobInfo& ji)
{
    if (IsNotified()) return;
    const std::u16string name16(ji.wstrJobName);
    CQRMDocument* document = FindDocument(std::wstring(name16.begin(), name16.end()));
    if (document == nullptr) return;
    document->UpdateStatusJI(ji);
    if (ji.nState == MCJobState_Printing) UpdateStatusPrinting();
}

void CQRMJob::CalcTimeout(bool* skipFirst, int32_t* total, int32_t* last, int32_t* timeout)
{
    *total = *last = *timeout = 0;
    std::shared_lock<std::shared_mutex> lock(m_pageListLock);
    for (CQRMPage* p : m_pages) {
        if (p->IsNotified()) continue;
        int32_t length = 0, t = 0;
        p->CalcTimeout(&length, &t);
        *timeout = t;
        *last = length;
        if (*skipFirst) {
            *skipFirst = false;
        } else {
            *total += length;
        }
    }
    ZUL_LOG_W(5, L"JobID[%d] nTotalLength[%d] nLastLength[%d] nTimeout[%d] [%ls]", static_cast<int>(GetJobID()), *total,
              *last, *timeout, PrinterName());
}

void CQRMJob::CountPages(int* unfinished, int* spooled)
{
    *unfinished = *spooled = 0;
    for (CQRMPage* p : PageList()) {
        const uint32_t s = p->GetStatus();
        if (qrmstatus::IsNotified(s)) continue;
        ++*unfinished;
        if (s & (REQ_STATUS_SPOOLING | REQ_STATUS_PRINTING)) ++*spooled;
    }
}

int CQRMJob::DoAbortEventProcess()
{
    try {
        UpdateStatusAbortEvent();
        for (CQRMDocument* d : Documents()) d->DoAbortEventProcess();
        for (CQRMPage* p : PageList())
            if (p->GetDocument() == nullptr) p->UpdateStatusPrintCompleteError();
    } catch (...) {
        return -202;
    }
    return 0;
}

int CQRMJob::DoRetryEventProcess()
{
    if (IsWaitRePrint()) return 0;
    try {
        UpdateStatusRetryEvent();
        for (CQRMDocument* d : Documents()) d->DoRetryEventProcess();
    } catch (...) {
        return -202;
    }
    return 0;
}

int CQRMJob::DoNotify()
{
    if (IsNotified()) return 0;
    if (IsJobFinished()) UpdateEndStatus();
    if (IsEnded() && !IsNotified()) UpdateStatusNotified();
    return 0;
}
