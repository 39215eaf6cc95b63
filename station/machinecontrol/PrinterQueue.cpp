#include "station/machinecontrol/PrinterQueue.h"

#include "platform/clock.h"
#include "common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"

#include <new>

#define MC_CHECK_SPOOL_OBJECT(obj)                                   \
    do {                                                             \
        if ((obj) == NULL) {                                         \
            ZULLogCheckBail(__FILE__, __LINE__, "NULL != pSpoolObj"); \
            return MCERROR_ARGUMENT;                                 \
        }                                                            \
    } while (0)

CPrinterQueue::CPrinterQueue() : m_live(std::make_shared<std::atomic<int>>(0)) {}

CPrinterQueue::~CPrinterQueue() { Finalize(); }

int CPrinterQueue::Initialize()
{
    m_spooler = CSpoolerIF::GetInstance();
    if (m_spooler == nullptr) {
        Finalize();
        return MCERROR_NO_RESOURCE;
    }
    return MCERROR_NO_ERROR;
}

void CPrinterQueue::Finalize()
{
    for (int waits = 0; m_live->load() > 0; ++waits) {
        if (waits >= 100) {
            ZUL_LOG(5, "SpoolProc Not Terminate remain(%d)", m_live->load());
            break;
        }
        ZUL_LOG(5, "Waiting SpoolProc Terminate remain(%d)", m_live->load());
        kv::platform::SleepMs(100);
    }
    m_spooler = nullptr;
}

int CPrinterQueue::CreateSpoolObject(const wchar_t* printer, CSpoolerObject*& spoolObject)
{
    spoolObject = nullptr;
    if (m_spooler == nullptr) {
        return MCERROR_NOT_INITIALIZED;
    }
    CSpoolerObject* pSpoolObj = new (std::nothrow) CSpoolerObject(m_spooler, m_live);
    if (pSpoolObj == NULL) {
        ZULLogCheckThrow(__FILE__, __LINE__, "NULL != pSpoolObj", MCERROR_MEMORY);
        return MCERROR_MEMORY;
    }
    const int nResult = pSpoolObj->Open(printer);
    if (nResult != MCERROR_NO_ERROR) {
        ZUL_LOG(1, "MCERROR_NO_ERROR == nResult\t%d", nResult);
        delete pSpoolObj;
        return nResult;
    }
    spoolObject = pSpoolObj;
    return MCERROR_NO_ERROR;
}

int CPrinterQueue::StartDoc(CSpoolerObject* pSpoolObj, const wchar_t* document)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    return pSpoolObj->StartDoc(document);
}

int CPrinterQueue::Write(CSpoolerObject* pSpoolObj, const void* bytes, uint32_t count)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    return pSpoolObj->Write(bytes, count);
}

int CPrinterQueue::WriteBytes(CSpoolerObject* pSpoolObj, const CMCByte& bytes)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    return pSpoolObj->Write(bytes.GetDataPtr(), static_cast<uint32_t>(bytes.GetSize()));
}

int CPrinterQueue::EndDoc(CSpoolerObject* pSpoolObj)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    return pSpoolObj->EndDoc();
}

int CPrinterQueue::Close(CSpoolerObject* pSpoolObj)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    return pSpoolObj->Close();
}

int CPrinterQueue::StartPage(CSpoolerObject* pSpoolObj)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    const int result = pSpoolObj->StartPage();
    ZUL_LOG(5, "StartPage from PSS : Return code=%d", result);
    return result;
}

int CPrinterQueue::EndPage(CSpoolerObject* pSpoolObj)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    const int result = pSpoolObj->EndPage();
    ZUL_LOG(5, "EndPage from PSS : Return code=%d", result);
    return result;
}

int CPrinterQueue::SetTransferMode(CSpoolerObject* pSpoolObj, const uint32_t* threshold)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    pSpoolObj->SetTransferMode(threshold ? *threshold : 0);
    return MCERROR_NO_ERROR;
}

int CPrinterQueue::QueryResult(BOOL ok)
{
    if (ok) return MCERROR_NO_ERROR;
    switch (m_spooler->GetLastError()) {
    case ERROR_INVALID_HANDLE: return MCERROR_ARGUMENT;
    case ERROR_INVALID_PRINTER_NAME: return MCERROR_INVALID_PRINTER;
    default: return MCERROR_MEMORY;
    }
}

int CPrinterQueue::SetJob(CSpoolerObject* pSpoolObj, DWORD jobId, DWORD command)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    if (m_spooler == nullptr) return MCERROR_NOT_INITIALIZED;
    return QueryResult(m_spooler->SetJob(pSpoolObj->GetPrinterHandle(), jobId, 0, nullptr, command));
}

int CPrinterQueue::GetPrinter(CSpoolerObject* pSpoolObj, DWORD level, LPBYTE buffer, DWORD size, DWORD& needed)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    if (m_spooler == nullptr) return MCERROR_NOT_INITIALIZED;
    return QueryResult(m_spooler->GetPrinter(pSpoolObj->GetPrinterHandle(), level, buffer, size, &needed));
}

int CPrinterQueue::SetPrinter(CSpoolerObject* pSpoolObj, DWORD level, LPBYTE buffer, DWORD command)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    if (m_spooler == nullptr) return MCERROR_NOT_INITIALIZED;
    return QueryResult(m_spooler->SetPrinter(pSpoolObj->GetPrinterHandle(), level, buffer, command));
}

int CPrinterQueue::EnumJobs(CSpoolerObject* pSpoolObj, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer,
                            DWORD size, DWORD& needed, DWORD& returned)
{
    MC_CHECK_SPOOL_OBJECT(pSpoolObj);
    if (m_spooler == nullptr) return MCERROR_NOT_INITIALIZED;
    return QueryResult(m_spooler->EnumJobs(pSpoolObj->GetPrinterHandle(), firstJob, jobCount, level, buffer, size,
                                           &needed, &returned));
}
