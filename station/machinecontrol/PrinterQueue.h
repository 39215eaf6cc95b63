// The printer's spooler queue: creates spool objects (one raw job each, with its own thread),
// forwards document, page and data operations to them, runs the spooler's job and printer
// queries on their printer handle, and at shutdown waits for their threads.
#pragma once

#include "station/machinecontrol/MCByte.h"
#include "station/machinecontrol/SpoolerIF.h"
#include "station/machinecontrol/SpoolerObject.h"

#include <atomic>
#include <memory>

class CPrinterQueue {
public:
    CPrinterQueue();
    virtual ~CPrinterQueue();
    CPrinterQueue(const CPrinterQueue&) = delete;
    CPrinterQueue& operator=(const CPrinterQueue&) = delete;

    virtual int Initialize();
    // Waits (100 ms at a time, at most 100 times) for the spool threads; threads still running
    // afterwards keep the live counter they share and end on their own.
    virtual void Finalize();
    virtual int CreateSpoolObject(const wchar_t* printer, CSpoolerObject*& spoolObject);
    virtual int StartDoc(CSpoolerObject* spoolObject, const wchar_t* document);
    virtual int Write(CSpoolerObject* spoolObject, const void* bytes, uint32_t count);
    virtual int WriteBytes(CSpoolerObject* spoolObject, const CMCByte& bytes);
    // The first spooler error of the job, once its document end has reached the spooler.
    virtual int EndDoc(CSpoolerObject* spoolObject);
    virtual int Close(CSpoolerObject* spoolObject);
    virtual int SetJob(CSpoolerObject* spoolObject, DWORD jobId, DWORD command);
    virtual int GetPrinter(CSpoolerObject* spoolObject, DWORD level, LPBYTE buffer, DWORD size, DWORD& needed);
    virtual int SetPrinter(CSpoolerObject* spoolObject, DWORD level, LPBYTE buffer, DWORD command);
    virtual int EnumJobs(CSpoolerObject* spoolObject, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer,
                         DWORD size, DWORD& needed, DWORD& returned);
    virtual int StartPage(CSpoolerObject* spoolObject);
    virtual int EndPage(CSpoolerObject* spoolObject);
    virtual int SetTransferMode(CSpoolerObject* spoolObject, const uint32_t* threshold);

    int LiveSpoolObjects() const { return m_live->load(); }
    std::shared_ptr<std::atomic<int>> LiveCounter() const { return m_live; }
    ISpoolerIF* GetSpoolerIF() const { return m_spooler; }

private:
    int QueryResult(BOOL ok);

    ISpoolerIF* m_spooler = nullptr;
    std::shared_ptr<std::atomic<int>> m_live;
};
