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

#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IMachineCtrlIF;
class CPrinterDBAccessor;

enum : int {
    QRMERROR_OPEN_QUEUE = -2009,    // the queue cannot be opened
    QRMERROR_DRIVER_INFO = -2010,   // the queue's driver information is unavailable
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
    // Drops a handle: its lock targets, queued and registered callbacks, status-monitor holds.
    int CloseClient(uint32_t handle);
    // The SDK printer state (QRM_GetPrinterStatus).
    int GetStatus(int32_t* state);
    int32_t GetPrinterState(bool connected, const QRMPrinterStatusRecord& status);
    QRMPrinterStatusRecord GetStatusRecord();
    std::vector<QRMEventEntry> GetActiveEvents();
    const std::wstring& PrinterName() const { return m_strPrinterName; }
    CQRMLock* Lock() { return m_pLock.get(); }
    CQRMSTMCounter& STMSwitch() { return m_stm; }

    // Notifications (the polling thread and the other parts of the object).
    void NotifyEvent(const std::vector<QRMEventEntry>& occurred, const std::vector<QRMEventEntry>& cleared,
                     int32_t fatalErrorCode);
    void NotifyChangeSystemStatus(int32_t oldState, int32_t newState);
    void NotifyFnishPrint(const wchar_t* documentName, uint32_t number);

    // Polls made so far (tests wait on it).
    uint32_t PollCount() const { return m_statusMonitor.PollCount(); }

private:
    friend class CQRMStatusMonitor;
    void CallbackPostProcess(uint32_t handle, int32_t type);
    template <class Record>
    void QueueToAll(int32_t type, const Record& record);

    std::wstring m_strPrinterName;
    uint32_t m_nDBIndex;
    uint32_t m_nOpenFlags;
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

    std::mutex m_requestLock;  // one poll, or one request of a client
    std::atomic<int32_t> m_nMaintenanceId{-1};
    bool m_bOfflineAtOpen = false;  // suppress-communication-error

    std::unique_ptr<CQRMLock> m_pLock;
    CQRMSTMCounter m_stm;
    CQRMJobMonitor m_jobMonitor;
    CQRMStatusMonitor m_statusMonitor;
};
