// The SDK's object for one printer queue, shared by every handle of the process that opens the
// queue: its machine-control instance, the last status, the active events, the handles'
// callbacks, the SDK lock, the status-monitor switch, the job monitor and the status polling.
#pragma once

#include "platform/handles.h"
#include "station/machinecontrol/PrinterStatusRecord.h"
#include "station/sdk/Ashgrove.h"
#include "station/sdk/QRMCallbackMgr.h"
#include "station/sdk/QRMJobMonitor.h"
#include "station/sdk/QRMLock.h"
#include "station/sdk/QRMPrinterState.h"
#include "station/sdk/QRMSTMCounter.h"
#include "station/sdk/QRMStatusEvents.h"
#include "station/sdk/QRMStatusMonitor.h"
#include "station/sdk/QRMSoftEvent.h"
#include "station/sdk/QRMThread.h"
#include "station/sdk/QRMWendrinController.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IMachineCtrlIF;
class CMCVariant;
class CQRMPrintProcessor;
class CPrinterDBAccessor;
class CZULErrorTblUtil;

enum : int {
    QRMERROR_OPEN_QUEUE = -2009,    // the queue cannot be opened
    QRMERROR_DRIVER_INFO = -2010,   // the queue's driver information is unavailable
    QRMERROR_DETAIL_EVENT = -2007,  // a kernel event could not be made
    QRMERROR_DETAIL_WAIT = -2008,   // a wait timed out
    QRMERROR_DETAIL_LOCKED = -2015, // a lock check refused
};

// Why the maintenance event was last set.
enum : int32_t {
    QRM_FINISH_NOTICE_NONE = 0,
    QRM_FINISH_NOTICE_PRINTED = 1,
    QRM_FINISH_NOTICE_POLL = 2,
};

class CQRMPrinter {
public:
    // Throws an int result code when the queue, its driver information, the machine-control
    // instance or the polling thread cannot be had. openFlags are the opening handle's.
    CQRMPrinter(const wchar_t* printerName, uint32_t dbIndex, CQRMCallbackMgr* callbackMgr,
                CPrinterDBAccessor* dbAccessor, uint32_t openFlags);
    virtual ~CQRMPrinter();
    CQRMPrinter(const CQRMPrinter&) = delete;
    CQRMPrinter& operator=(const CQRMPrinter&) = delete;

    // Registers a handle's five callbacks (each may be null); the first registration starts
    // the status polling.
    int SetCallbackAddress(uint32_t handle, QRMEventCallback onEvent, QRMFinishPrintCallback onPrint,
                           QRMFinishMaintenanceCallback onMaintenance, QRMFinishInitializeCallback onInitialize,
                           QRMChangeStateCallback2 onChangeState);
    // Drops a handle: its queued and registered callbacks, status-monitor holds, the print
    // processor (unless another handle's jobs keep it), then the process's lock targets.
    int CloseClient(uint32_t handle);
    // The SDK printer state (QRM_GetPrinterStatus).
    int GetStatus(int32_t* state);
    int32_t GetPrinterState(bool connected, const QRMPrinterStatusRecord& status);
    QRMPrinterStatusRecord GetStatusRecord();
    std::vector<QRMEventEntry> GetActiveEvents();
    const std::wstring& PrinterName() const { return m_strPrinterName; }
    CQRMLock* LockObject() { return m_pLock.get(); }
    CQRMSTMCounter& STMSwitch() { return m_stm; }
    uint32_t DBIndex() const { return m_nDBIndex; }
    CPrinterDBAccessor* DBAccessor() const { return m_pPrinterDBAccessor; }
    uint32_t OpenFlags() const { return m_nOpenFlags; }
    // The main object's flags of the latest open (shared by the handles of the object).
    void SetOpenFlags(uint32_t flags) { m_nOpenFlags = flags; }
    // The process's error-text table (the software events' automatic answers); may be null.
    void SetErrorTable(const CZULErrorTblUtil* table);
    CQRMSoftEventController* SoftEventController() { return m_pSoftEventController.get(); }
    CQRMWendrinController* WendrinController() { return m_pWendrinController.get(); }

    // SDK lock operations: 0, -1000, -1002, or -1 without a lock object.
    int Lock(uint32_t target, uint32_t* current);
    int Unlock(uint32_t target);
    // The lock state of a target set; unlocked without a lock object.
    int CheckLock(uint32_t targets, uint32_t* current);
    // QRM_PreparePrint (1) and QRM_CancelPreparePrint (0).
    int PreparePrint(int32_t execute);

    // Printer information (ids of QRMPrinterInfoID).
    int GetPrinterInformation(int32_t id, void* record);
    int SetPrinterInformation(uint32_t handle, int32_t id, const void* record);
    int SetPrinterInformation2(uint32_t handle, int32_t id, const void* record);
    QRMPaperInfo GetPaperInfo();
    QRMInkInfo GetInkRemaining();
    // The periodic nozzle check flag of the printer's current settings (1 on).
    int GetAIDFlag(uint8_t* flag);
    bool IsRegistMedia(int32_t printerMediaId);
    bool IsCustomMedia(int32_t printerMediaId);
    // Ink slots (0-5) whose non-genuine marks are set.
    std::vector<int32_t> GetNonGenuineInkList();
    bool IsAllInkGenuine() { return GetNonGenuineInkList().empty(); }
    // Custom media known to the process: printer media id -> paper length (the main object's list).
    void SetCustomMediaLengths(std::map<int32_t, int32_t> lengths);

    // Maintenance (ids of QRMMaintenanceID).
    int PerformMaintenance(uint32_t handle, int32_t id, const void* parameter, void* resultTarget, bool internal,
                           bool resume);
    int ResumeMaintenance(const CQRMSoftEventTriggerMaintenance& held);
    int CheckNonGenuineInkEvent(bool* happened, uint32_t handle, int32_t id, const void* parameter, void* resultTarget);
    void ErrorRecovery();
    int32_t RunningMaintenanceID() const { return m_nMaintenanceId.load(); }

    // Initialisation.
    int InitializePrinter(uint32_t handle, uint16_t flags);
    bool Initializing() const { return m_bInitializing.load(); }
    // Whether an initialisation of the object counted it in the status-monitor-off counter.
    bool CountedInSTM() { return m_stm.Holds(m_nInitializeHandle, CQRMSTMCounter::kInitialize); }

    // Events.
    int ResetEvent(int32_t eventCode, int32_t button);
    // Answers the event on a reset thread of the object (the caller is the polling thread).
    int AutoResetEvent(int32_t eventCode, int32_t button);
    // Reset threads of AutoResetEvent not yet ended (tests wait on it: the threads run outside
    // the clock).
    uint32_t EventResetsRunning() const { return m_nEventResetsRunning.load(); }
    void NotifyEventEx(const QRMEventCallbackData& record);
    void MaintenanceComplete(uint32_t handle, int32_t id, bool error, void* resultTarget);

    // Notifications (the polling thread and the other parts of the object).
    void NotifyEvent(const std::vector<QRMEventEntry>& occurred, const std::vector<QRMEventEntry>& cleared,
                     int32_t fatalErrorCode);
    void NotifyChangeSystemStatus(int32_t oldState, int32_t newState);
    void NotifyFnishPrint(const wchar_t* documentName, uint32_t number);

    // Polls made so far (tests wait on it).
    uint32_t PollCount() const { return m_statusMonitor.PollCount(); }

    // Print jobs: the lock checks, then the print processor (made on the first job call).
    int BeginJob(uint32_t handle, const DEVMODEW* devmode, uint32_t* jobId, QRMPrintCompletionCallback callback,
                 HDC printDC, const QRMPrintSettingEX* settings);
    int PrintRequest(uint32_t handle, uint32_t jobId, uint32_t kind, const void* image, const RECT* position,
                     uint32_t copies, uint32_t* printId, const DEVMODEW* devmode, bool callbackOnly,
                     QRMOptionalDrawCallback draw, void* context);
    int EndJob(uint32_t handle, uint32_t jobId);
    int CancelJob(uint32_t handle, uint32_t jobId);
    int GetPrintingInformation(uint32_t handle, QRMPrintingInformation* out);
    // The print processor (made when there is none; null when it cannot be made).
    std::shared_ptr<CQRMPrintProcessor> CreatePrintProcessor();
    std::shared_ptr<CQRMPrintProcessor> PrintProcessor();
    // Whether the calling thread is one of the print processor's (a callback runs on it).
    bool IsPrintThread();
    // The software events' answers for the print pipeline.
    int ReplyEventPaperMismatch(CQRMSoftEventItem* item);
    int ReplyEventInkNonGenuine(CQRMSoftEventItem* item);

    HANDLE SpoolerHandle() const { return m_hPrinter.get(); }
    const std::wstring& DriverName() const { return m_strDriverName; }
    IMachineCtrlIF* MachineCtrl() const { return m_pMachineCtrl; }
    uint64_t SpoolSizeWarning() const { return m_nSpoolSizeWarning; }
    CQRMJobMonitor& JobMonitor() { return m_jobMonitor; }
    const CZULErrorTblUtil* ErrorTable() const { return m_pErrorTable; }

private:
    friend class CQRMStatusMonitor;
    void CallbackPostProcess(uint32_t handle, int32_t type);
    template <class Record>
    void QueueToAll(int32_t type, const Record& record);
    template <class Record>
    void QueueToHandle(int32_t type, uint32_t handle, const Record& record);
    int RefusalOf(uint32_t bits) const;
    int CheckJobLocks(bool printingOwned, uint32_t* lastBits);
    void DropPrintProcessor(uint32_t handle);
    int Request(uint32_t id, const CMCVariant& in, CMCVariant& out);
    int SetPrinterInformationChecked(int32_t id, const void* record);
    // The paper values of a status record.
    static QRMPaperInfo PaperInfoOf(const QRMPrinterStatusRecord& status);
    int ReadFirmwareVersion(QRMFirmwareVersionInfo* out);
    // The 7-character version of the firmware file (data id 1009); false when the file is missing
    // or too short to hold it.
    bool ReadFirmwareFileVersion(std::string& version);
    // After an update: whether the printer now reports the image's version.
    bool PrinterReportsFirmware(const std::string& version);
    void DoCheckFinishMaintenance();
    bool DecideMaintenance(bool connectedBefore, const QRMPrinterStatusRecord& before, bool connected,
                           const QRMPrinterStatusRecord& now, bool* error);
    void EndMaintenanceWaiter(bool error);
    void SetMaintenanceEvent(int32_t notice);
    void DoInitialize();
    int InitializePrinterSub(int step);
    void ReportInitialize(int result);
    void StartWorker(std::function<void()> body);
    void JoinWorkers();

    std::wstring m_strPrinterName;
    uint32_t m_nDBIndex;
    std::atomic<uint32_t> m_nOpenFlags;
    std::wstring m_strDriverName;
    kv::platform::UniquePrinter m_hPrinter;
    IMachineCtrlIF* m_pMachineCtrl = nullptr;
    CPrinterDBAccessor* m_pPrinterDBAccessor;
    CQRMCallbackMgr* m_pCallbackMgr;

    std::mutex m_statusLock;   // the four below
    bool m_bStatusKnown = false;
    QRMPrinterStatusRecord m_status{};
    int32_t m_nPrinterState = QRM_PRINTER_STATUS_OFFLINE;
    bool m_bConnected = false;

    std::mutex m_callbackLock;  // the five lists
    std::array<std::vector<CQRMCallbackInfo>, 5> m_callbacks;

    std::mutex m_eventLock;
    std::vector<QRMEventEntry> m_activeEvents;

    std::mutex m_requestLock;  // one poll, or an event reset
    std::atomic<int32_t> m_nMaintenanceId{-1};
    std::atomic<bool> m_bOfflineAtOpen{false};  // suppress-communication-error
    std::atomic<bool> m_bClosing{false};
    std::atomic<uint32_t> m_nEventResetsRunning{0};

    // Maintenance and initialisation.
    std::mutex m_maintenanceLock;  // the event below, the finish notice
    kv::platform::UniqueHandle m_hMaintenanceEvent;
    int32_t m_nFinishNotice = QRM_FINISH_NOTICE_NONE;
    uint32_t m_nRequestHandle = 0;
    bool m_bMaintenanceConnectedBefore = false;   // the printer when the request was sent
    QRMPrinterStatusRecord m_maintenanceBefore{};  // (under the status lock)
    void* m_pResultTarget = nullptr;
    std::mutex m_fileJobLock;   // the file-job members
    std::wstring m_strFileJobName;
    bool m_bFileJobWatch = false;
    int64_t m_tmFileJobStart = 0;
    bool m_bFileJobTimedOut = false;
    std::mutex m_permitLock;
    bool m_bNozzleCheckToPermit = false;
    std::atomic<bool> m_bInitializing{false};
    kv::platform::UniqueHandle m_hInitializeEvent;
    std::atomic<bool> m_bFirmwareUpdateFailed{false};
    std::string m_strFirmwareTarget;  // the version the running update sends (under m_fileJobLock)
    uint16_t m_nInitializeFlags = 0;
    uint32_t m_nInitializeHandle = 0;
    std::mutex m_workersLock;   // the object's worker threads (maintenance, initialisation, resets)
    std::vector<CQRMThread> m_workers;
    std::map<int32_t, int32_t> m_customMediaLengths;
    const CZULErrorTblUtil* m_pErrorTable = nullptr;

    std::unique_ptr<CQRMSoftEventController> m_pSoftEventController;
    std::unique_ptr<CQRMWendrinController> m_pWendrinController;

    std::mutex m_processorLock;  // the two below
    std::shared_ptr<CQRMPrintProcessor> m_pPrintProcessor;
    std::vector<std::shared_ptr<CQRMPrintProcessor>> m_retiredProcessors;  // stopping; destroyed by another thread
    uint64_t m_nSpoolSizeWarning = 0;

    std::unique_ptr<CQRMLock> m_pLock;
    CQRMSTMCounter m_stm;
    CQRMJobMonitor m_jobMonitor;
    CQRMStatusMonitor m_statusMonitor;
};
