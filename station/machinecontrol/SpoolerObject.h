// One raw job's path into the spooler: the printer handle and a worker thread that hands the
// queued document, page and data operations to the spooler in order. The first spooler error
// of the job is kept and returned when the document is ended.
#pragma once

#include "station/machinecontrol/SpoolerIF.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum MCSpoolDataType : int32_t {
    MCSpoolData_Begin = 1000,
    MCSpoolData_StartDoc = 1001,
    MCSpoolData_StartPage = 1002,
    MCSpoolData_Write = 1003,
    MCSpoolData_EndPage = 1004,
    MCSpoolData_EndDoc = 1005,
    MCSpoolData_Close = 1006,
};

struct MCSpoolData {
    int32_t type = 0;
    std::vector<uint8_t> data;
    uint64_t sequence = 0;
};

class CSpoolerObject {
public:
    // The live counter is shared: a spool thread may end after its queue object is gone.
    CSpoolerObject(ISpoolerIF* spooler, std::shared_ptr<std::atomic<int>> liveCounter);
    virtual ~CSpoolerObject();
    CSpoolerObject(const CSpoolerObject&) = delete;
    CSpoolerObject& operator=(const CSpoolerObject&) = delete;

    int Open(const wchar_t* printer);
    int StartDoc(const wchar_t* document);
    int StartPage();
    int Write(const void* bytes, uint32_t count);
    int EndPage();
    // Queues the document end and waits until the thread has handed it to the spooler; the
    // first spooler error of the job (0 when none).
    int EndDoc();
    // Queues the close; the thread closes the handle and deletes the object.
    int Close();
    int AddSpoolData(int32_t type, const void* bytes, uint32_t count);

    HANDLE GetPrinterHandle() const { return m_printer; }
    ISpoolerIF* GetSpoolerIF() const { return m_spooler; }
    DWORD JobId() const { return m_jobId; }
    int FirstError() const;
    void SetTransferMode(uint32_t threshold);
    uint32_t MaxBufferedBytes() const;

private:
    static void SpoolProc(CSpoolerObject* self);
    void Run();
    int Process(const MCSpoolData& item);
    int OnStartDoc(const MCSpoolData& item);
    int OnWrite(const MCSpoolData& item);
    int LastErrorResult();
    void EndBuffering();
    void Latch(int error);
    int CheckOpen() const;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    ISpoolerIF* m_spooler;
    HANDLE m_printer = nullptr;  // closed by the queued close request, whose result the caller gets
    DWORD m_jobId = 0;
    bool m_terminate = false;
    uint32_t m_bufferedBytes = 0;
    uint32_t m_maxBufferedBytes = 0;
    bool m_buffering = false;
    uint32_t m_bufferingThreshold = 0;
    int m_writeCounter = 0;
    int m_backoffInterval = 100;
    int32_t m_fullLevel = 100000000;
    int32_t m_overLevel = 500000000;
    uint32_t m_currentDelay = 0;
    uint32_t m_normalDelay = 0;
    uint32_t m_fullDelay = 1;
    uint32_t m_overDelay = 50;
    std::deque<MCSpoolData> m_queue;
    uint64_t m_queued = 0;      // items queued so far
    uint64_t m_processed = 0;   // items the thread has finished
    int m_firstError = 0;
    std::shared_ptr<std::atomic<int>> m_liveCounter;
};
