// Printer initialisation: keep the status monitor off, bring the firmware up to date when the
// firmware file is newer, and set the automatic nozzle check before printing; the end reaches
// the requesting handle as a finish-initialise callback.
#include "station/sdk/QRMPrinter.h"

#include "platform/clock.h"
#include "common/ZULInterProcessSynch.h"
#include "common/ZULLog.h"
#include "common/ZULStationUtil.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMKeepAwake.h"

namespace {
constexpr DWORD kFirmwareWaitMs = 600000;
enum : uint32_t { kOpenFlagKeepStatusMonitor = 0x1 };
}  // namespace

int CQRMPrinter::InitializePrinter(uint32_t handle, uint16_t flags)
{
    const wchar_t* name = m_strPrinterName.c_str();
    ZUL_LOG_W(3, L"IN Flag = %d [%ls]", flags, name);
    bool connected;
    int32_t state;
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        connected = m_bConnected;
        state = QRMToPrinterState(m_bConnected, m_status);
    }
    if (!connected) {
        ZUL_LOG_W(2, L"OUT QRMERROR_OFFLINE [%ls]", name);
        return QRMERROR_OFFLINE;
    }
    if (m_nMaintenanceId.load() >= 0 || m_bInitializing.load()) {
        ZUL_LOG_W(2, L"Error : %d : InitializeFlag=%x [%ls]", QRMERROR_BUSY, flags, name);
        return QRMERROR_BUSY;
    }
    if ((m_nOpenFlags & kOpenFlagKeepStatusMonitor) == 0) flags |= QRM_INIT_STATUSMONITOR_OFF;
    if (flags & QRM_INIT_STATUSMONITOR_OFF) {
        try {
            CZULInterProcessSynch guard;
            if (guard.IsLockedObject()) {
                ZUL_LOG_W(1, L"STM Error : %d : InitializeFlag=%x [%ls]", QRMERROR_BUSY, flags, name);
                return QRMERROR_BUSY;
            }
        } catch (...) {
            // No guard object: nobody can hold it.
        }
    }
    uint32_t bits = 0;
    const int locked = Lock(QRM_LOCK_TARGET_INITIALIZE, &bits);
    if (locked != QRMERROR_NO_ERROR) {
        ZUL_LOG_W(1, L"Error:%d : Printer:%ls", locked, name);
        return locked;
    }
    int nResult = QRMERROR_NO_ERROR;
    if (state != QRM_PRINTER_STATUS_READY && state != QRM_PRINTER_STATUS_POWERSAVE) {
        nResult = QRMERROR_DIFFERENT_STATUS;
    } else if (!ZULUtilIsSpoolerQueueEmpty(m_hPrinter.get())) {
        nResult = QRMERROR_EXIST_JOBS;
    } else {
        m_nInitializeHandle = handle;
        m_nRequestHandle = handle;
        m_nInitializeFlags = flags;
        m_bInitializing = true;
        try {
            StartWorker([this] { DoInitialize(); });
            QRMKeepAwakeRequest();
        } catch (const std::system_error&) {
            m_bInitializing = false;
            ZUL_LOG_W(1, L"Error : %d [%ls]", QRMERROR_DETAIL_THREAD, name);
            nResult = QRMERROR_INITIALIZE;
        }
    }
    if (nResult != QRMERROR_NO_ERROR) {
        const int unlocked = Unlock(QRM_LOCK_TARGET_INITIALIZE);
        if (unlocked != QRMERROR_NO_ERROR) ZUL_LOG_W(1, L"Unlock : %d [%ls]", unlocked, name);
    }
    ZUL_LOG_W(3, L"OUT %d [%ls]", nResult, name);
    return nResult;
}

int CQRMPrinter::InitializePrinterSub(int step)
{
    const wchar_t* name = m_strPrinterName.c_str();
    if (m_bClosing) {
        ZUL_LOG_W(3, L"Exit [%ls]", name);
        return QRMERROR_NO_ERROR;
    }
    int nResult = QRMERROR_NO_ERROR;
    if (step == 1) {
        ZUL_LOG_W(3, L"UseStatusMonitor FALSE [%ls]", name);
        // The handle keeps the monitor off until it closes; counted once per handle.
        nResult = m_stm.HoldForInitialize(m_nInitializeHandle);
        if (nResult == QRMERROR_SET_INFORMATION) nResult = QRMERROR_DETAIL_STM_WRITE;
    } else {
        {
            std::lock_guard<std::mutex> lock(m_maintenanceLock);
            if (m_bClosing) return QRMERROR_NO_ERROR;  // the destructor has set what exists
            m_hInitializeEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        }
        if (!m_hInitializeEvent) {
            ZUL_LOG_W(1, L"Error : %d [%ls]", QRMERROR_DETAIL_EVENT, name);
            nResult = QRMERROR_MAINTENANCE;
        } else {
            m_bFirmwareUpdateFailed = false;
            ZUL_LOG_W(3, L"Call PerformMaintenance : QRM_MAINTENANCE_ID_FIRMWAREUPDATE [%ls]", name);
            nResult = PerformMaintenance(m_nInitializeHandle, QRM_MAINTENANCE_ID_FIRMWAREUPDATE, nullptr, nullptr, true,
                                         false);
            if (nResult != QRMERROR_NO_ERROR) {
                ZUL_LOG_W(2, L"FirmUpdate Error : %d [%ls]", nResult, name);
            } else if (kv::platform::WaitForObject(m_hInitializeEvent.get(), kFirmwareWaitMs) != WAIT_OBJECT_0 &&
                       !m_bClosing) {
                ZUL_LOG_W(1, L"Error : %d [%ls]", QRMERROR_DETAIL_WAIT, name);
                nResult = QRMERROR_MAINTENANCE;
            } else if (m_bFirmwareUpdateFailed && !m_bClosing) {
                nResult = QRMERROR_MAINTENANCE;
            }
            std::lock_guard<std::mutex> lock(m_maintenanceLock);
            m_hInitializeEvent.reset();
        }
    }
    ZUL_LOG_W(5, L"OUT %d [%ls]", nResult, name);
    return nResult;
}

void CQRMPrinter::ReportInitialize(int result)
{
    QRMFinishInitializeCallbackData record{};
    record.InitializeFlag = m_nInitializeFlags;
    record.Result = result == QRMERROR_NO_ERROR ? 1 : 0;
    ZUL_LOG_W(3, L"CallbackData Handle[%u] InitializeFlag[%04x] Result[%u] [%ls]", m_nInitializeHandle,
              m_nInitializeFlags, record.Result, m_strPrinterName.c_str());
    m_bInitializing = false;
    QueueToHandle(TYPE_FINISH_INITIALIZE, m_nInitializeHandle, record);
}

void CQRMPrinter::DoInitialize()
{
    const wchar_t* name = m_strPrinterName.c_str();
    ZUL_LOG_W(5, L"IN [%ls]", name);
    const uint16_t flags = m_nInitializeFlags;
    const wchar_t* finished = nullptr;  // the step done when closing ended the thread
    auto closing = [&](const wchar_t* step) {
        if (!m_bClosing) return false;
        finished = step;
        return true;
    };
    int r = QRMERROR_NO_ERROR;
    do {
        if (flags & QRM_INIT_STATUSMONITOR_OFF) {
            r = InitializePrinterSub(1);
            if (closing(L"QRM_INIT_STATUSMONITOR_OFF")) break;
            if (r != QRMERROR_NO_ERROR) {
                ZUL_LOG_W(1, L"Error : %d : QRM_PROC_INIT_STATUSMONITOR_OFF [%ls]", r, name);
                ReportInitialize(r);
                break;
            }
        }
        if ((flags & QRM_INIT_NO_FIRMWARE_UPDATE) == 0) {
            r = InitializePrinterSub(2);
            if (closing(L"QRM_INIT_NO_FIRMWARE_UPDATE")) break;
            if (r == QRMERROR_NOTNEED_FIRMUPDATE) r = QRMERROR_NO_ERROR;  // the firmware is current
            if (r != QRMERROR_NO_ERROR) {
                ZUL_LOG_W(1, L"Error : %d : QRM_PROC_INIT_FIRMWARE_UPDATE [%ls]", r, name);
                ReportInitialize(r);
                break;
            }
        }
        CMCVariant in, out;
        const int sent = Request((flags & QRM_INIT_PREPAREPRINT_NOZZLECHECK) ? MC_REQ_JB_SET_PREPARE_PRINT_AID_OFF
                                                                             : MC_REQ_JB_SET_PREPARE_PRINT_AID_ON,
                                 in, out);
        if (closing(L"QRM_INIT_PREPAREPRINT_NOZZLECHECK")) break;
        if (sent != MCERROR_NO_ERROR) {
            ZUL_LOG_W(1, L"MC_REQ_JB_SET_PREPARE_PRINT_AID nMCResult = %d [%ls]", sent, name);
            r = QRMERROR_INITIALIZE;
        }
        ReportInitialize(r);
    } while (false);
    if (finished) {
        m_bInitializing = false;
        QRMKeepAwakeRelease(false);
        ZUL_LOG_W(3, L"Thread end : %ls Exit [%ls]", finished, name);
    }
    ZUL_LOG_W(5, L"OUT [%ls]", name);
}
