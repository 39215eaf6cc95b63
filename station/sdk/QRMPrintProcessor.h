// The print engine of one opened printer: the job queue and notification-job queue, the
// printer-information accessor, and two threads: the printing thread (a step every 1500 ms,
// and the pending cancels) and the monitoring thread (every 2000 ms: the printer's job
// information, time-outs and status, completion callbacks, the end of an error recovery, the
// cross-process printing lock, the collection of finished requests).
#pragma once

#include "platform/handles.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/sdk/Ashgrove.h"
#include "station/sdk/QRMThread.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

class CQRMPrinter;
class CQRMJob;
class CQRMRequestQueue;
class CQRMRequestNQueue;
class CQRMYotAccessor;
class CQRMSoftEventItem;
class CZULErrorTblUtil;

class CQRMPrintProcessor {
public:
    explicit CQRMPrintProcessor(CQRMPrinter* printer);
    // Stops the monitoring thread, then the printing thread, then destroys the queues and the
    // accessor (in this order).
    virtual ~CQRMPrintProcessor();
    CQRMPrintProcessor(const CQRMPrintProcessor&) = delete;
    CQRMPrintProcessor& operator=(const CQRMPrintProcessor&) = delete;

    virtual int BeginJob(void* handle, const DEVMODEW* devmode, uint32_t* jobId, QRMPrintCompletionCallback callback,
                         HDC printDC, const QRMPrintSettingEX* settings);
    virtual int PrintRequest(void* handle, uint32_t jobId, uint32_t kind, const void* image, const RECT* position,
                             uint32_t copies, uint32_t* printId, const DEVMODEW* devmode, bool callbackOnly,
                             QRMOptionalDrawCallback draw, void* context);
    virtual int EndJob(void* handle, uint32_t jobId);
    virtual int CancelJob(void* handle, uint32_t jobId);
    virtual int GetPrintingInformation(void* handle, QRMPrintingInformation* out);
    virtual int AbortAllJobs();
    virtual int RetryAllJobs();
    virtual int ReplyEventPaperMismatch(CQRMSoftEventItem* item);
    virtual int ReplyEventInkNonGenuine(CQRMSoftEventItem* item);
    virtual void NotifyCompletePrint(const QRMFinishPrintCallbackData& record);
    virtual void NotifyEvent(bool occurred, const QRMEventCallbackData& record);

    virtual bool IsPrintablePrinterState();
    virtual bool IsSpoolerRoomAvailable();
    virtual bool IsSoftEventOccurred();
    static bool IsPrintLockReleaseEvent(int32_t eventCode);
    bool IsEventCancellation() const;
    void SetEventCancellation(bool value);
    virtual bool IsOwnPrintingLock();
    virtual bool IsAbortEventOccured();
    virtual bool IsOwnSpoolJob(const std::wstring& documentName);
    CQRMYotAccessor* GetYotAccess() const { return m_pYotAccess.get(); }
    bool GetJobInfoByDocName(const std::wstring& name, MC_JobInfo* out);
    int GetJobInfo(MC_JobInfo* first, MC_JobInfo* second);
    static bool IsJobInfoOfDocument(const std::wstring& name, const MC_JobInfo& record);
    const CZULErrorTblUtil* GetErrorTable() const;
    // The printing lock was given away by a job (a paper mismatch).
    void NoteLockGivenAway();
    // The keep-awake count is raised once per hold of the printing lock (a BeginJob or a
    // re-lock) and lowered once when the hold is given back (and when the processor goes).
    void HoldKeepAwake();
    void ReleaseKeepAwake();

    // Whether a notification job of another handle still waits for its end (a close of one
    // handle keeps the processor then); and of the handle itself.
    bool HasLiveJobsOtherThan(void* handle);
    // Asks both threads to end (no wait): the processor is destroyed later, elsewhere.
    void RequestStop();
    // Whether the threads were asked to end (by RequestStop or the destructor).
    bool StopRequested() const;
    // Whether the calling thread is one of the processor's.
    bool IsOwnThread() const;
    // Monitoring cycles run (tests wait on it).
    uint32_t MonitorCycles() const { return m_nMonitorCycles.load(); }
    uint32_t PrintingCycles() const { return m_nPrintingCycles.load(); }
    CQRMRequestQueue* RequestQueue() const { return m_pRequestQueue.get(); }
    CQRMRequestNQueue* RequestNQueue() const { return m_pRequestNQueue.get(); }

    int Initialize();

private:
    int CreateYotAccess();
    int StartThreads();
    void StopThreads();
    void DoPrintingEntryASync();
    void DoMonitoringEntryASync();
    void PrintingCycle();
    void MonitoringCycle();
    void DoMonitoringJI();
    int DoMonitoringJobStatus();
    int DoMonitoringNotify();
    int DoMonitoringPrinterStatus();
    void DoMonitoringGarbageCollect();
    int DoMonitoringFunctionLock();
    bool UpdateJobInfoJI();
    void CollectGarbage();
    int RetryFollowingJobs(CQRMJob* job);
    int32_t AutoRecoveryOf(int32_t eventCode, bool* found) const;

    CQRMPrinter* m_pPrinter;
    std::unique_ptr<CQRMRequestQueue> m_pRequestQueue;
    std::unique_ptr<CQRMRequestNQueue> m_pRequestNQueue;
    std::unique_ptr<CQRMYotAccessor> m_pYotAccess;
    std::mutex m_initLock;   // Initialize, the threads' start and stop
    bool m_bYotTried = false;
    kv::platform::UniqueHandle m_hPrintingStop;
    kv::platform::UniqueHandle m_hMonitorStop;
    CQRMThread m_printingThread;
    CQRMThread m_monitorThread;
    std::atomic<DWORD> m_nPrintingThreadId{0};
    std::atomic<DWORD> m_nMonitorThreadId{0};
    std::atomic<bool> m_bUnlockEvent{false};
    std::mutex m_jobInfoLock;  // the two records below
    MC_JobInfo m_stJIJobInfo_1st{};
    MC_JobInfo m_stJIJobInfo_2nd{};
    mutable std::shared_mutex m_eventCancellationLock;
    bool m_bEventCancellation = false;
    std::atomic<int> m_nGarbageCollectCount{0};
    std::atomic<int> m_nUnlockCount{0};
    std::mutex m_keepAwakeLock;
    bool m_bKeepAwake = false;
    std::atomic<uint32_t> m_nMonitorCycles{0};
    std::atomic<uint32_t> m_nPrintingCycles{0};
};
