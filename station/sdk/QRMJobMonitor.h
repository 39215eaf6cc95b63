// The job monitor of one printer: a live table of the spooler jobs in its queue with their
// document names and spool sizes, kept by a thread of its own from the spooler's change
// notifications; other threads read a copy.
#pragma once

#include "platform/handles.h"
#include "station/sdk/QRMThread.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

struct QRMMonitoredJob {
    wchar_t szDocumentName[1024];  // zero-terminated; a longer name is cut to 1023 characters
    uint64_t ullSpoolSize;         // bytes
};

class CQRMJobMonitor {
public:
    CQRMJobMonitor();
    // Stops the thread and waits for it to leave, before the table goes.
    virtual ~CQRMJobMonitor();
    CQRMJobMonitor(const CQRMJobMonitor&) = delete;
    CQRMJobMonitor& operator=(const CQRMJobMonitor&) = delete;

    // Starts watching the printer (the handle is borrowed); FALSE for a null handle or a
    // thread that cannot start.
    BOOL StartMonitor(HANDLE printer);
    // Appends a copy of every entry, in ascending job-id order.
    void GetJobList(std::vector<QRMMonitoredJob>& out);
    // Asks the thread to end and waits for it.
    void Stop();

    // Notifications handled so far, and whether the watch is made (tests wait on them).
    uint32_t Handled();
    bool Watching();

private:
    void DoJobMonitoring();

    HANDLE m_hPrinter = nullptr;
    std::map<uint32_t, QRMMonitoredJob> m_jobs;
    std::mutex m_lock;
    kv::platform::UniqueHandle m_hStopEvent;
    volatile LONG m_bStop = 0;
    volatile LONG m_nHandled = 0;
    volatile LONG m_bWatching = 0;
    CQRMThread m_thread;
};
