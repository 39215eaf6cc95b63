// The per-printer object's print-job entry points: the SDK lock checks, then the print
// processor, which the first job call makes and a close of the last handle with jobs drops.
#include "station/sdk/QRMPrinter.h"

#include "common/ZULLog.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMPrintProcessor.h"
#include "station/sdk/QRMRequestQueue.h"

namespace {
// Goes through uintptr_t so that the cast to a pointer has the right width on 32-bit and 64-bit
// builds. The value is passed to the processor as the identity of a job's owner; nothing here
// dereferences it.
void* HandleOf(uint32_t handle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }
}  // namespace

// Hands out a shared copy made under the lock, so the caller can finish its work on the processor
// even when a close empties the member meanwhile. It makes nothing: the result is null before the
// first creation and after a drop.
std::shared_ptr<CQRMPrintProcessor> CQRMPrinter::PrintProcessor()
{
    std::lock_guard<std::mutex> lock(m_processorLock);
    return m_pPrintProcessor;
}

std::shared_ptr<CQRMPrintProcessor> CQRMPrinter::CreatePrintProcessor()
{
    // Declared outside the locked block, so the retired processors are destroyed at the return,
    // when m_processorLock is free. Destroying one joins its threads, and a thread waiting for
    // this lock, for example in IsPrintThread, could not end while it was held.
    std::vector<std::shared_ptr<CQRMPrintProcessor>> retired;
    std::shared_ptr<CQRMPrintProcessor> processor;
    {
        std::lock_guard<std::mutex> lock(m_processorLock);
        // Retired processors go here, on a thread that is not theirs.
        for (auto it = m_retiredProcessors.begin(); it != m_retiredProcessors.end();) {
            // A thread cannot join itself, so a processor whose own thread is calling stays in the
            // list until a call comes from another thread.
            if (!(*it)->IsOwnThread()) {
                retired.push_back(*it);
                it = m_retiredProcessors.erase(it);
            } else {
                ++it;
            }
        }
        // Test and creation share one lock, so two first calls at the same time still get one
        // processor between them.
        if (!m_pPrintProcessor) {
            try {
                m_pPrintProcessor = std::make_shared<CQRMPrintProcessor>(this);
            } catch (...) {
                // The member stays empty after an exception, so the next call tries again. The job
                // methods turn the null into QRMERROR_CREATE_OBJECT.
                return nullptr;
            }
        }
        processor = m_pPrintProcessor;
    }
    return processor;
}

// The retired processors count too: after a close from inside a callback, the running thread
// belongs to a processor that m_pPrintProcessor no longer holds.
bool CQRMPrinter::IsPrintThread()
{
    std::lock_guard<std::mutex> lock(m_processorLock);
    if (m_pPrintProcessor && m_pPrintProcessor->IsOwnThread()) return true;
    for (const auto& p : m_retiredProcessors)
        if (p->IsOwnThread()) return true;
    return false;
}

// Ends in one of three ways: the processor stays because other handles have live jobs, it is
// retired because its own thread is calling, or it is destroyed here. The handle only serves to
// tell the closing handle's jobs from the rest.
void CQRMPrinter::DropPrintProcessor(uint32_t handle)
{
    std::shared_ptr<CQRMPrintProcessor> gone;
    {
        std::lock_guard<std::mutex> lock(m_processorLock);
        if (!m_pPrintProcessor) return;
        // Another handle's jobs keep the processor (and their callbacks).
        if (m_pPrintProcessor->HasLiveJobsOtherThan(HandleOf(handle))) {
            ZUL_LOG_W(3, L"Keep the print processor: jobs of other handles. [%ls]", m_strPrinterName.c_str());
            return;
        }
        if (m_pPrintProcessor->IsOwnThread()) {
            // A close from inside a completion callback: the threads are asked to end, and the
            // processor is destroyed later by another thread.
            m_pPrintProcessor->RequestStop();
            // The move leaves the member null, so the next job call makes a fresh processor while
            // this one winds down.
            m_retiredProcessors.push_back(std::move(m_pPrintProcessor));
            return;
        }
        // Only the pointer changes hands under the lock; from here new callers find no processor.
        gone.swap(m_pPrintProcessor);
    }
    gone.reset();  // joins its threads, outside the lock
}

// Asks the targets in table order and stops at the first one that refuses, whose bits choose the
// error. Printing and exclusive may be held by the caller itself; maintenance and initialize must
// be free for everyone. On success lastBits holds the bits of the last check, which the callers
// use to refine a later QRMERROR_LOCKED.
int CQRMPrinter::CheckJobLocks(bool printingOwned, uint32_t* lastBits)
{
    struct Check {
        uint32_t target;
        bool ownAllowed;
        const char* text;
    };
    const Check checks[] = {
        {QRM_LOCK_TARGET_PRINTING, true, "(QRM_LOCK_STATE_UNLOCKED == eLockState) || (QRM_LOCK_STATE_OWNS_LOCK == eLockState)"},
        {QRM_LOCK_TARGET_MAINTENANCE, false, "QRM_LOCK_STATE_UNLOCKED == eLockState"},
        {QRM_LOCK_TARGET_EXCLUSIVE, true, "(QRM_LOCK_STATE_UNLOCKED == eLockState) || (QRM_LOCK_STATE_OWNS_LOCK == eLockState)"},
        {QRM_LOCK_TARGET_INITIALIZE, false, "QRM_LOCK_STATE_UNLOCKED == eLockState"},
    };
    for (const Check& c : checks) {
        // BeginJob passes false because it has just taken the printing target itself; the calls on
        // a running job pass true.
        if (c.target == QRM_LOCK_TARGET_PRINTING && !printingOwned) continue;
        uint32_t bits = 0;
        const int state = CheckLock(c.target, &bits);
        *lastBits = bits;
        const bool ok = state == QRM_LOCK_STATE_UNLOCKED || (c.ownAllowed && state == QRM_LOCK_STATE_OWNS_LOCK);
        if (!ok) {
            ZULLogCheckBail(__FILE__, __LINE__, c.text);
            return RefusalOf(bits);
        }
    }
    return 0;
}

int CQRMPrinter::BeginJob(uint32_t handle, const DEVMODEW* devmode, uint32_t* jobId, QRMPrintCompletionCallback callback,
                          HDC printDC, const QRMPrintSettingEX* settings)
{
    uint32_t bits = 0;
    // The printing target is taken before the other targets are looked at, so the checks run with
    // it already held.
    int nResult = Lock(QRM_LOCK_TARGET_PRINTING, &bits);
    if (nResult != QRMERROR_NO_ERROR) {
        ZULLogCheckBail(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult");
        return nResult;
    }
    nResult = CheckJobLocks(false, &bits);
    if (nResult == QRMERROR_NO_ERROR) {
        std::shared_ptr<CQRMPrintProcessor> processor = CreatePrintProcessor();
        if (!processor) {
            nResult = QRMERROR_CREATE_OBJECT;
        } else {
            // A plain QRMERROR_LOCKED from the processor becomes QRMERROR_LOCKED_EXCLUSIVE when
            // the checks left the exclusive bit set. The keep-awake hold is asked for only once
            // the job has begun.
            nResult = processor->BeginJob(HandleOf(handle), devmode, jobId, callback, printDC, settings);
            if (nResult == QRMERROR_NO_ERROR)
                processor->HoldKeepAwake();
            else if (nResult == QRMERROR_LOCKED && (bits & QRM_LOCK_TARGET_EXCLUSIVE))
                nResult = QRMERROR_LOCKED_EXCLUSIVE;
        }
    }
    ZUL_LOG_W(5, L"OUT [%d][%ls]", nResult, m_strPrinterName.c_str());
    return nResult;
}

int CQRMPrinter::PrintRequest(uint32_t handle, uint32_t jobId, uint32_t kind, const void* image, const RECT* position,
                              uint32_t copies, uint32_t* printId, const DEVMODEW* devmode, bool callbackOnly,
                              QRMOptionalDrawCallback draw, void* context)
{
    uint32_t bits = 0;
    int nResult = CheckJobLocks(true, &bits);
    if (nResult != QRMERROR_NO_ERROR) return nResult;
    // The local shared pointer keeps the processor alive through the call, even if another thread
    // closes the handle.
    std::shared_ptr<CQRMPrintProcessor> processor = CreatePrintProcessor();
    if (!processor) return QRMERROR_CREATE_OBJECT;
    nResult = processor->PrintRequest(HandleOf(handle), jobId, kind, image, position, copies, printId, devmode,
                                      callbackOnly, draw, context);
    if (nResult == QRMERROR_LOCKED && (bits & QRM_LOCK_TARGET_EXCLUSIVE)) nResult = QRMERROR_LOCKED_EXCLUSIVE;
    return nResult;
}

int CQRMPrinter::EndJob(uint32_t handle, uint32_t jobId)
{
    uint32_t bits = 0;
    int nResult = CheckJobLocks(true, &bits);
    if (nResult != QRMERROR_NO_ERROR) return nResult;
    std::shared_ptr<CQRMPrintProcessor> processor = CreatePrintProcessor();
    if (!processor) return QRMERROR_CREATE_OBJECT;
    nResult = processor->EndJob(HandleOf(handle), jobId);
    if (nResult == QRMERROR_LOCKED && (bits & QRM_LOCK_TARGET_EXCLUSIVE)) nResult = QRMERROR_LOCKED_EXCLUSIVE;
    return nResult;
}

int CQRMPrinter::CancelJob(uint32_t handle, uint32_t jobId)
{
    uint32_t bits = 0;
    int nResult = CheckJobLocks(true, &bits);
    if (nResult != QRMERROR_NO_ERROR) return nResult;
    std::shared_ptr<CQRMPrintProcessor> processor = CreatePrintProcessor();
    if (!processor) return QRMERROR_CREATE_OBJECT;
    nResult = processor->CancelJob(HandleOf(handle), jobId);
    if (nResult == QRMERROR_LOCKED && (bits & QRM_LOCK_TARGET_EXCLUSIVE)) nResult = QRMERROR_LOCKED_EXCLUSIVE;
    return nResult;
}

// Makes no lock checks, so the information can be asked for while another client holds a target.
// It does create the processor if there is none.
int CQRMPrinter::GetPrintingInformation(uint32_t handle, QRMPrintingInformation* out)
{
    std::shared_ptr<CQRMPrintProcessor> processor = CreatePrintProcessor();
    if (!processor) return QRMERROR_CREATE_OBJECT;
    return processor->GetPrintingInformation(HandleOf(handle), out);
}

int CQRMPrinter::ReplyEventPaperMismatch(CQRMSoftEventItem* item)
{
    // Uses the getter that creates nothing: without a processor no job can be waiting for the
    // answer, and the reply counts as done.
    auto processor = PrintProcessor();
    return processor ? processor->ReplyEventPaperMismatch(item) : QRMERROR_NO_ERROR;
}

int CQRMPrinter::ReplyEventInkNonGenuine(CQRMSoftEventItem* item)
{
    auto processor = PrintProcessor();
    return processor ? processor->ReplyEventInkNonGenuine(item) : QRMERROR_NO_ERROR;
}
