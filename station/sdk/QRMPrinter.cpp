#include "station/sdk/QRMPrinter.h"

#include "platform/clock.h"
#include "platform/spooler.h"
#include "station/common/PrinterDBAccessor.h"
#include "station/common/ZULLog.h"
#include "station/common/ZULStationUtil.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMKeepAwake.h"
#include "station/sdk/QRMPrinterState.h"

#include <winspool.h>

#include <cstring>
#include <ctime>

namespace {
void* HandleValue(uint32_t handle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }
}  // namespace

CQRMPrinter::CQRMPrinter(const wchar_t* printerName, uint32_t dbIndex, CQRMCallbackMgr* callbackMgr,
                         CPrinterDBAccessor* dbAccessor, uint32_t openFlags)
    : m_strPrinterName(printerName ? printerName : L""), m_nDBIndex(dbIndex), m_nOpenFlags(openFlags),
      m_pPrinterDBAccessor(dbAccessor), m_pCallbackMgr(callbackMgr), m_stm(m_strPrinterName)
{
    const wchar_t* name = m_strPrinterName.c_str();
    ZUL_LOG_W(3, L"IN Printer=%ls", name);
    kv::platform::Spooler& spooler = kv::platform::CurrentSpooler();
    {
        std::wstring queue = m_strPrinterName;
        HANDLE printer = nullptr;
        const BOOL opened = spooler.OpenPrinter(&queue[0], &printer, nullptr);
        m_hPrinter.reset(opened ? printer : nullptr);
    }
    ZUL_CHECK_THROW(m_hPrinter.get() != nullptr, QRMERROR_OPEN_QUEUE);
    {
        DWORD needed = 0;
        spooler.GetPrinter(m_hPrinter.get(), 2, nullptr, 0, &needed);
        ZUL_CHECK_THROW(needed != 0, QRMERROR_DRIVER_INFO);
        std::vector<BYTE> info(needed);
        ZUL_CHECK_THROW(spooler.GetPrinter(m_hPrinter.get(), 2, info.data(), needed, &needed) != FALSE,
                        QRMERROR_DRIVER_INFO);
        const auto* level2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        if (level2->pDriverName) m_strDriverName = level2->pDriverName;
    }
    const int created = MC_CreateInstance(name, &m_pMachineCtrl);
    ZUL_CHECK_THROW(created == MCERROR_NO_ERROR, created);

    int nResult;
    {
        CMCVariant in, out;
        nResult = m_pMachineCtrl->Request(MC_REQ_ST_STATUS, in, out, true);
        if (nResult == MCERROR_NO_ERROR) {
            if (out.GetTag() == MCTag_MC_PrtStatus && out.GetElementSize() == static_cast<int>(sizeof(QRMPrinterStatusRecord)) &&
                out.GetElementCount() == 1 && out.GetData() != nullptr) {
                std::memcpy(&m_status, out.GetData(), sizeof(m_status));
                m_bConnected = true;
                m_nPrinterState = QRMToPrinterState(true, m_status);
                CMCVariant time, none;
                const int64_t now = kv::platform::UnixTimeNow();
                time.SetData(MCTag_TIME, 8, 1, &now, 0);
                const int sent = m_pMachineCtrl->Request(MC_REQ_OP_SET_TIME, time, none, true);
                ZUL_LOG_W(3, L"SendTime %ls. [%ls]", sent == MCERROR_NO_ERROR ? L"Success" : L"Failed", name);
            } else {
                nResult = QRMERROR_DETAIL_OUT_OF_MEMORY;  // a reply of another kind
            }
        }
    }
    for (int slot = 0; slot < 6; ++slot) {
        const QRMInkSlot& ink = m_status.ink[slot];
        ZUL_LOG_W(3, L"Ink %d: state[%d] raw[%d] info2[%d][%d] [%ls]", slot, ink.state, ink.rawValue, ink.info2First,
                  ink.info2Second, name);
    }
    ZUL_LOG_W(3, L"MainteTank raw[%d] [%ls]", m_status.tankRawValue, name);
    if (nResult == MCERROR_NO_ERROR) {
        if (m_pPrinterDBAccessor) {
            m_pPrinterDBAccessor->SetPaperRemain(static_cast<int>(m_nDBIndex), m_status.paperRemain);
            m_pPrinterDBAccessor->SetPaperWidth(static_cast<int>(m_nDBIndex), m_status.paperWidth);
        }
        m_bStatusKnown = true;
    } else {
        ZUL_LOG_W(1, L"Error : %d [%ls]", nResult, name);
    }
    m_bOfflineAtOpen = !m_bConnected;

    const int started = m_statusMonitor.StartPolling(this, m_pMachineCtrl);
    if (started != QRMERROR_NO_ERROR) {
        MC_DeleteInstance(m_pMachineCtrl);
        m_pMachineCtrl = nullptr;
        ZUL_CHECK_THROW(started == QRMERROR_NO_ERROR, started);
    }
    try {
        m_pLock = std::make_unique<CQRMLock>(name);
    } catch (int) {
        ZUL_LOG_W(1, L"%ls:Lock object create error", name);
    }
    if (IsNeedSpoolFileSizeCheck()) m_jobMonitor.StartMonitor(m_hPrinter.get());
    {
        // No counter mapping: nobody keeps the status monitor off.
        kv::platform::UniqueHandle mapping(
            OpenFileMappingW(FILE_MAP_READ, FALSE, QRMSTMCounterMappingName(m_strPrinterName).c_str()));
        if (!mapping) m_stm.SetSTMSetting(true);
    }
    ZUL_LOG_W(5, L"OUT [%ls]", name);
}

CQRMPrinter::~CQRMPrinter()
{
    ZUL_LOG_W(5, L"IN [%ls]", m_strPrinterName.c_str());
    m_jobMonitor.Stop();
    m_statusMonitor.Stop();
    {
        std::lock_guard<std::mutex> lock(m_callbackLock);
        for (auto& list : m_callbacks) list.clear();
    }
    m_pLock.reset();
    if (m_pMachineCtrl) MC_DeleteInstance(m_pMachineCtrl);
    ZUL_LOG_W(5, L"OUT [%ls]", m_strPrinterName.c_str());
}

void CQRMPrinter::CallbackPostProcess(uint32_t handle, int32_t type)
{
    if (type != TYPE_FINISH_MAINTENANCE && type != TYPE_FINISH_INITIALIZE) return;
    QRMKeepAwakeRelease(false);
    const int unlocked = m_pLock ? m_pLock->Unlock(type == TYPE_FINISH_MAINTENANCE ? QRM_LOCK_TARGET_MAINTENANCE
                                                                                   : QRM_LOCK_TARGET_INITIALIZE)
                                 : QRMERROR_PARAMETER;
    if (unlocked != QRMERROR_NO_ERROR) {
        ZUL_LOG(1, "error:%d ClientID[%d] CallbackType[%d]", unlocked, static_cast<int>(handle), type);
    }
}

int CQRMPrinter::SetCallbackAddress(uint32_t handle, QRMEventCallback onEvent, QRMFinishPrintCallback onPrint,
                                    QRMFinishMaintenanceCallback onMaintenance, QRMFinishInitializeCallback onInitialize,
                                    QRMChangeStateCallback2 onChangeState)
{
    void* const functions[5] = {reinterpret_cast<void*>(onEvent), reinterpret_cast<void*>(onPrint),
                                reinterpret_cast<void*>(onMaintenance), reinterpret_cast<void*>(onInitialize),
                                reinterpret_cast<void*>(onChangeState)};
    {
        std::lock_guard<std::mutex> lock(m_callbackLock);
        for (int type = TYPE_EVENT; type <= TYPE_CHANGE_STATE; ++type) {
            m_callbacks[type - 1].emplace_back(
                static_cast<int32_t>(handle), functions[type - 1], [](void*) {},
                [this, handle, type](void*) { CallbackPostProcess(handle, type); });
        }
    }
    m_statusMonitor.Resume();
    return QRMERROR_NO_ERROR;
}

int CQRMPrinter::CloseClient(uint32_t handle)
{
    if (m_pLock) m_pLock->UnlockAll();
    if (m_pCallbackMgr) m_pCallbackMgr->DelCallback(static_cast<int32_t>(handle));
    {
        std::lock_guard<std::mutex> lock(m_callbackLock);
        for (auto& list : m_callbacks) {
            for (auto it = list.begin(); it != list.end();) {
                it = it->IsClientID(static_cast<int32_t>(handle)) ? list.erase(it) : it + 1;
            }
        }
    }
    m_stm.ReleaseHandle(handle);
    return QRMERROR_NO_ERROR;
}

int32_t CQRMPrinter::GetPrinterState(bool connected, const QRMPrinterStatusRecord& status)
{
    uint32_t bits = 0;
    const int lockState = m_pLock ? m_pLock->CheckLock(QRM_LOCK_TARGET_MAINTENANCE | QRM_LOCK_TARGET_PRINTING |
                                                           QRM_LOCK_TARGET_INITIALIZE,
                                                       &bits)
                                  : QRM_LOCK_STATE_UNLOCKED;
    return QRMObjectPrinterState(lockState, bits, m_nMaintenanceId.load(), connected, status);
}

int CQRMPrinter::GetStatus(int32_t* state)
{
    if (state == nullptr) return QRMERROR_PARAMETER;
    bool connected;
    QRMPrinterStatusRecord status;
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        connected = m_bConnected;
        status = m_status;
    }
    *state = GetPrinterState(connected, status);
    ZUL_LOG_W(5, L"Status = %d [%ls]", *state, m_strPrinterName.c_str());
    return QRMERROR_NO_ERROR;
}

QRMPrinterStatusRecord CQRMPrinter::GetStatusRecord()
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    return m_status;
}

std::vector<QRMEventEntry> CQRMPrinter::GetActiveEvents()
{
    std::lock_guard<std::mutex> lock(m_eventLock);
    return m_activeEvents;
}

template <class Record>
void CQRMPrinter::QueueToAll(int32_t type, const Record& record)
{
    std::lock_guard<std::mutex> lock(m_callbackLock);
    if (m_pCallbackMgr == nullptr) return;
    for (const CQRMCallbackInfo& info : m_callbacks[type - 1]) {
        QRMCallbackRecord copy = MakeCallbackRecord(sizeof(Record));
        Record* r = reinterpret_cast<Record*>(copy.get());
        std::memcpy(r, &record, sizeof(Record));
        r->Handle = HandleValue(static_cast<uint32_t>(info.GetClientID()));
        m_pCallbackMgr->AddCallback(info, type, std::move(copy));
    }
}

void CQRMPrinter::NotifyEvent(const std::vector<QRMEventEntry>& occurred, const std::vector<QRMEventEntry>& cleared,
                              int32_t fatalErrorCode)
{
    const int64_t now = kv::platform::UnixTimeNow();
    for (const QRMEventEntry& e : occurred) {
        if (e.EventCode == 35101 && m_bOfflineAtOpen) continue;  // offline since the open: not news
        QRMEventCallbackData record{};
        record.EventCode = static_cast<uint32_t>(e.EventCode);
        record.FatalErrorCode = static_cast<uint32_t>(fatalErrorCode);
        record.NotifyTime = now;
        record.IsEventOccurred = 1;
        record.IsResetRequired = e.IsResetRequired == 1 ? 1 : 0;
        for (int i = 0; i < 8; ++i) record.Parameter[i] = static_cast<uint32_t>(e.Parameter[i]);
        QueueToAll(TYPE_EVENT, record);
    }
    for (const QRMEventEntry& e : cleared) {
        QRMEventCallbackData record{};
        record.EventCode = static_cast<uint32_t>(e.EventCode);
        record.NotifyTime = now;
        QueueToAll(TYPE_EVENT, record);
    }
}

void CQRMPrinter::NotifyChangeSystemStatus(int32_t oldState, int32_t newState)
{
    QRMChangeStateCallbackData record{};
    record.stNewStatus = static_cast<uint32_t>(newState);
    record.stOldStatus = static_cast<uint32_t>(oldState);
    QueueToAll(TYPE_CHANGE_STATE, record);
}

void CQRMPrinter::NotifyFnishPrint(const wchar_t* documentName, uint32_t number)
{
    QRMFinishPrintCallbackData record{};
    if (documentName) wcsncpy(record.DocumentName, documentName, 127);
    record.Number = number;
    QueueToAll(TYPE_FINISH_PRINT, record);
}
