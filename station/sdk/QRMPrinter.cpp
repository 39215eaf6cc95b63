#include "station/sdk/QRMPrinter.h"

#include "platform/clock.h"
#include "platform/spooler.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULLog.h"
#include "common/ZULStationUtil.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMKeepAwake.h"
#include "station/sdk/QRMPrinterState.h"
#include "station/sdk/QRMPrintProcessor.h"
#include "station/sdk/QRMPrintRequestBase.h"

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
        m_pSoftEventController = std::make_unique<CQRMSoftEventController>(this);
        m_pWendrinController = std::make_unique<CQRMWendrinController>(this);
    } catch (const std::bad_alloc&) {
        m_statusMonitor.Stop();
        MC_DeleteInstance(m_pMachineCtrl);
        m_pMachineCtrl = nullptr;
        ZUL_CHECK_THROW(false, QRMERROR_CREATE_OBJECT);
    }
    const int initialized = m_pWendrinController->Initialize();
    if (initialized != QRMERROR_NO_ERROR) {
        m_statusMonitor.Stop();
        MC_DeleteInstance(m_pMachineCtrl);
        m_pMachineCtrl = nullptr;
        ZUL_CHECK_THROW(initialized == QRMERROR_NO_ERROR, initialized);
    }
    try {
        m_pLock = std::make_unique<CQRMLock>(name);
    } catch (int) {
        ZUL_LOG_W(1, L"%ls:Lock object create error", name);
    }
    if (IsNeedSpoolFileSizeCheck()) {
        m_jobMonitor.StartMonitor(m_hPrinter.get());
        const std::wstring settings = QRMSdkSettingsFile();
        if (!settings.empty())
            m_nSpoolSizeWarning = GetPrivateProfileIntW(L"spoolfile", L"SizeWarning", 0, settings.c_str());
    }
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
    m_bClosing = true;
    {
        std::lock_guard<std::mutex> lock(m_maintenanceLock);
        if (m_hMaintenanceEvent) SetEvent(m_hMaintenanceEvent.get());
        if (m_hInitializeEvent) SetEvent(m_hInitializeEvent.get());
    }
    {
        // The print processor's threads end first: they use the object to the last.
        std::shared_ptr<CQRMPrintProcessor> processor;
        std::vector<std::shared_ptr<CQRMPrintProcessor>> retired;
        {
            std::lock_guard<std::mutex> lock(m_processorLock);
            processor.swap(m_pPrintProcessor);
            retired.swap(m_retiredProcessors);
        }
        retired.clear();
        processor.reset();
    }
    m_jobMonitor.Stop();
    m_statusMonitor.Stop();
    JoinWorkers();  // no thread uses the object after this
    {
        std::lock_guard<std::mutex> lock(m_callbackLock);
        for (auto& list : m_callbacks) list.clear();
    }
    m_pSoftEventController.reset();
    m_pWendrinController.reset();
    m_pLock.reset();
    if (m_pMachineCtrl) MC_DeleteInstance(m_pMachineCtrl);
    ZUL_LOG_W(5, L"OUT [%ls]", m_strPrinterName.c_str());
}

void CQRMPrinter::CallbackPostProcess(uint32_t handle, int32_t type)
{
    if (type != TYPE_FINISH_MAINTENANCE && type != TYPE_FINISH_INITIALIZE) return;
    QRMKeepAwakeRelease(false);
    const int unlocked = Unlock(type == TYPE_FINISH_MAINTENANCE ? QRM_LOCK_TARGET_MAINTENANCE : QRM_LOCK_TARGET_INITIALIZE);
    if (unlocked != QRMERROR_NO_ERROR) {
        ZUL_LOG(1, "error:%d ClientID[%d] CallbackType[%d]", unlocked, static_cast<int>(handle), type);
    }
}

void CQRMPrinter::SetErrorTable(const CZULErrorTblUtil* table)
{
    m_pErrorTable = table;
    if (m_pSoftEventController) m_pSoftEventController->SetErrorTable(table);
}

void CQRMPrinter::SetCustomMediaLengths(std::map<int32_t, int32_t> lengths) { m_customMediaLengths = std::move(lengths); }

// ---- Worker threads ------------------------------------------------------------------------

void CQRMPrinter::StartWorker(std::function<void()> body)
{
    std::lock_guard<std::mutex> lock(m_workersLock);
    m_workers.emplace_back(std::move(body));  // throws std::system_error when it cannot start
}

void CQRMPrinter::JoinWorkers()
{
    for (;;) {
        std::vector<CQRMThread> running;
        {
            std::lock_guard<std::mutex> lock(m_workersLock);
            running.swap(m_workers);
        }
        if (running.empty()) return;
        for (CQRMThread& t : running) {
            if (t.IsCurrent()) {
                t.detach();
            } else if (t.joinable()) {
                t.join();
            }
        }
    }
}

// ---- SDK lock operations and prepare-print --------------------------------------------------

int CQRMPrinter::RefusalOf(uint32_t bits) const
{
    return (bits & QRM_LOCK_TARGET_EXCLUSIVE) != 0 ? QRMERROR_LOCKED_EXCLUSIVE : QRMERROR_LOCKED;
}

int CQRMPrinter::Lock(uint32_t target, uint32_t* current)
{
    ZUL_LOG_W(5, L"IN [%ls]", m_strPrinterName.c_str());
    uint32_t bits = 0;
    int nResult = QRMERROR_PARAMETER;  // no lock object: nothing can be taken
    if (m_pLock) {
        nResult = m_pLock->Lock(static_cast<eTarget>(target), &bits);
        if (nResult == QRMERROR_LOCKED) nResult = RefusalOf(bits);
    }
    if (current) *current = bits;
    ZUL_LOG_W(5, L"OUT lock:[%d] result:[%d] [%ls]", static_cast<int>(target), nResult, m_strPrinterName.c_str());
    return nResult;
}

int CQRMPrinter::Unlock(uint32_t target)
{
    ZUL_LOG_W(5, L"IN [%ls]", m_strPrinterName.c_str());
    const int nResult = m_pLock ? m_pLock->Unlock(static_cast<eTarget>(target)) : QRMERROR_PARAMETER;
    ZUL_LOG_W(5, L"OUT unlock:[%d] result:[%d] [%ls]", static_cast<int>(target), nResult, m_strPrinterName.c_str());
    return nResult;
}

int CQRMPrinter::CheckLock(uint32_t targets, uint32_t* current)
{
    ZUL_LOG_W(5, L"IN [%ls]", m_strPrinterName.c_str());
    uint32_t bits = 0;
    const int state = m_pLock ? m_pLock->CheckLock(targets, &bits) : QRM_LOCK_STATE_UNLOCKED;
    if (current) *current = bits;
    ZUL_LOG_W(5, L"OUT checklock:[%d] result:[%d] [%ls]", static_cast<int>(targets), state, m_strPrinterName.c_str());
    return state;
}

int CQRMPrinter::Request(uint32_t id, const CMCVariant& in, CMCVariant& out)
{
    return m_pMachineCtrl->Request(id, const_cast<CMCVariant&>(in), out, true);
}

int CQRMPrinter::PreparePrint(int32_t execute)
{
    const wchar_t* name = m_strPrinterName.c_str();
    ZUL_LOG_W(5, L"IN Execute = %d [%ls]", execute, name);
    bool connected;
    int32_t state;
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        connected = m_bConnected;
        state = QRMToPrinterState(m_bConnected, m_status);
    }
    if (!connected) return QRMERROR_OFFLINE;
    if (state == QRM_PRINTER_STATUS_ERROR || state == QRM_PRINTER_STATUS_MAINTENANCE) {
        ZUL_LOG_W(5, L"OUT QRMERROR_DIFFERENT_STATUS : status=%d [%ls]", state, name);
        return QRMERROR_DIFFERENT_STATUS;
    }
    MC_PreparePrintInfo info{0, execute ? 1 : 0};
    CMCVariant in, out;
    in.SetData(MCTag_MC_PreparePrintInfo, sizeof(info), 1, &info, 0);
    const int sent = Request(MC_REQ_JB_PREPARE_PRINT, in, out);
    int nResult = QRMERROR_NO_ERROR;
    if (sent == MCERROR_RESULT_BUSY) {
        ZUL_LOG_W(3, L"Busy : bExecute=%d [%ls]", execute, name);
        nResult = QRMERROR_PRINTER_BUSY;
    } else if (sent != MCERROR_NO_ERROR) {
        ZUL_LOG_W(1, L"Error : %d : bExecute=%d [%ls]", sent, execute, name);
        nResult = execute ? QRMERROR_PREPARE_PRINT : QRMERROR_CANCEL_PREPARE_PRINT;
    }
    ZUL_LOG_W(5, L"OUT %d [%ls]", nResult, name);
    return nResult;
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
    // The processor goes before the process's locks are given back: its monitoring thread, in a
    // cycle when the close came, takes the printing lock again for a job still waiting for its
    // end, and once the processor is gone no cycle would give that lock back.
    DropPrintProcessor(handle);
    if (m_pLock) m_pLock->UnlockAll();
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

template <class Record>
void CQRMPrinter::QueueToHandle(int32_t type, uint32_t handle, const Record& record)
{
    std::lock_guard<std::mutex> lock(m_callbackLock);
    if (m_pCallbackMgr == nullptr) return;
    for (const CQRMCallbackInfo& info : m_callbacks[type - 1]) {
        if (!info.IsClientID(static_cast<int32_t>(handle))) continue;
        QRMCallbackRecord copy = MakeCallbackRecord(sizeof(Record));
        Record* r = reinterpret_cast<Record*>(copy.get());
        std::memcpy(r, &record, sizeof(Record));
        r->Handle = HandleValue(handle);
        m_pCallbackMgr->AddCallback(info, type, std::move(copy));
        return;  // the first registration of the handle only
    }
    // The handle is gone (closed meanwhile): the finished operation still gives back its hold.
    if (type == TYPE_FINISH_MAINTENANCE || type == TYPE_FINISH_INITIALIZE) {
        QRMKeepAwakeRelease(false);
        Unlock(type == TYPE_FINISH_MAINTENANCE ? QRM_LOCK_TARGET_MAINTENANCE : QRM_LOCK_TARGET_INITIALIZE);
    }
}

// The initialisation's report (QRMPrinterInitialize.cpp).
template void CQRMPrinter::QueueToHandle<QRMFinishInitializeCallbackData>(int32_t, uint32_t,
                                                                         const QRMFinishInitializeCallbackData&);

void CQRMPrinter::NotifyEvent(const std::vector<QRMEventEntry>& occurred, const std::vector<QRMEventEntry>& cleared,
                              int32_t fatalErrorCode)
{
    const wchar_t* name = m_strPrinterName.c_str();
    const int64_t now = kv::platform::UnixTimeNow();
    for (const QRMEventEntry& e : cleared) {
        if (e.EventCode == 35101) m_bOfflineAtOpen = false;
        QRMEventCallbackData record{};
        record.EventCode = static_cast<uint32_t>(e.EventCode);
        record.NotifyTime = now;
        ZUL_LOG_W(3, L"Reset Event %d [%ls]", e.EventCode, name);
        QueueToAll(TYPE_EVENT, record);
        if (e.IsSoftEvent != 1 && m_pSoftEventController) m_pSoftEventController->NotifyEvent(false, e);
        if (auto processor = PrintProcessor()) processor->NotifyEvent(false, record);
    }
    for (const QRMEventEntry& e : occurred) {
        if (e.EventCode == 35101 && m_bOfflineAtOpen) continue;  // offline since the open: not news
        QRMEventCallbackData record{};
        record.EventCode = static_cast<uint32_t>(e.EventCode);
        record.FatalErrorCode = static_cast<uint32_t>(fatalErrorCode);
        record.NotifyTime = now;
        record.IsEventOccurred = 1;
        record.IsResetRequired = e.IsResetRequired == 1 ? 1 : 0;
        for (int i = 0; i < 8; ++i) record.Parameter[i] = static_cast<uint32_t>(e.Parameter[i]);
        ZUL_LOG_W(3, L"Set Event %d [%ls]", e.EventCode, name);
        if (e.IsSoftEvent == 1) {
            std::lock_guard<std::mutex> lock(m_eventLock);
            m_activeEvents.push_back(e);
        }
        bool anyEventFunction = false;
        {
            std::lock_guard<std::mutex> lock(m_callbackLock);
            for (const CQRMCallbackInfo& info : m_callbacks[TYPE_EVENT - 1]) {
                if (info.GetCallbackFunction() != nullptr) anyEventFunction = true;
            }
        }
        QueueToAll(TYPE_EVENT, record);
        if (e.IsSoftEvent != 1 && m_pSoftEventController) m_pSoftEventController->NotifyEvent(true, e);
        if (auto processor = PrintProcessor()) processor->NotifyEvent(true, record);
        if (!anyEventFunction) {
            switch (e.EventCode) {
            case 21109:
            case 22206:
            case 35101: AutoResetEvent(e.EventCode, 1); break;
            case 25201: AutoResetEvent(e.EventCode, 2); break;
            default: break;  // stays active
            }
        }
    }
}

void CQRMPrinter::NotifyEventEx(const QRMEventCallbackData& record) { QueueToAll(TYPE_EVENT, record); }

void CQRMPrinter::NotifyChangeSystemStatus(int32_t oldState, int32_t newState)
{
    QRMChangeStateCallbackData record{};
    record.stNewStatus = static_cast<uint32_t>(newState);
    record.stOldStatus = static_cast<uint32_t>(oldState);
    ZUL_LOG_W(3, L"CallbackData stNewStatus[%d] stOldStatus[%d] [%ls]", newState, oldState, m_strPrinterName.c_str());
    QueueToAll(TYPE_CHANGE_STATE, record);
}

void CQRMPrinter::NotifyFnishPrint(const wchar_t* documentName, uint32_t number)
{
    {
        std::lock_guard<std::mutex> fileJob(m_fileJobLock);
        if (!m_strFileJobName.empty()) SetMaintenanceEvent(QRM_FINISH_NOTICE_PRINTED);
    }
    QRMFinishPrintCallbackData record{};
    if (documentName) wcsncpy(record.DocumentName, documentName, 127);
    record.Number = number;
    ZUL_LOG_W(3, L"CallbackData DocumentName[%ls] Number[%u] [%ls]", record.DocumentName, number,
              m_strPrinterName.c_str());
    QueueToAll(TYPE_FINISH_PRINT, record);
    if (auto processor = PrintProcessor()) processor->NotifyCompletePrint(record);
}

void CQRMPrinter::MaintenanceComplete(uint32_t handle, int32_t id, bool error, void* resultTarget)
{
    QRMFinishMaintenanceCallbackData record{};
    record.MaintenanceID = static_cast<uint32_t>(id);
    record.Result = error ? 0 : 1;
    record.ResultTarget = resultTarget;
    ZUL_LOG_W(3, L"CallbackData Handle[%u] MaintenanceID[%d] Result[%u] [%ls]", handle, id, record.Result,
              m_strPrinterName.c_str());
    QueueToHandle(TYPE_FINISH_MAINTENANCE, handle, record);
}

int CQRMPrinter::ResetEvent(int32_t eventCode, int32_t button)
{
    const wchar_t* name = m_strPrinterName.c_str();
    ZUL_LOG_W(5, L"IN EventCode=%d Button=%d [%ls]", eventCode, button, name);
    QRMEventEntry removed{};
    {
        std::lock_guard<std::mutex> request(m_requestLock);
        std::lock_guard<std::mutex> events(m_eventLock);
        auto found = std::find_if(m_activeEvents.begin(), m_activeEvents.end(),
                                  [eventCode](const QRMEventEntry& e) { return e.EventCode == eventCode; });
        if (found == m_activeEvents.end()) return QRMERROR_NO_ERROR;
        if (eventCode == 21109) {
            CMCVariant in, out;
            const int sent = Request(MC_REQ_OP_RESET, in, out);
            if (sent != MCERROR_NO_ERROR) {
                ZUL_LOG_W(1, L"MC_REQ_OP_RESET Error : %d : EventCode=%d [%ls]", sent, eventCode, name);
                return QRMERROR_RESET_EVENT;
            }
        }
        if (eventCode == 22206 && found->IsSoftEvent != 1 && button == 1) {
            CMCVariant in, out;
            const int sent = Request(MC_REQ_ST_CANCEL_INKCHANGEDFLG, in, out);
            if (sent != MCERROR_NO_ERROR) {
                ZUL_LOG_W(1, L"MC_REQ_ST_CANCEL_INKCHANGEDFLG Error : %d : EventCode=%d [%ls]", sent, eventCode, name);
                return QRMERROR_RESET_EVENT;
            }
        }
        removed = *found;
        m_activeEvents.erase(found);
    }
    NotifyEvent({}, {removed}, 0);
    int nResult = QRMERROR_NO_ERROR;
    if (removed.IsSoftEvent == 1 && m_pSoftEventController) {
        int32_t state;
        {
            std::lock_guard<std::mutex> lock(m_statusLock);
            state = QRMToPrinterState(m_bConnected, m_status);
        }
        nResult = m_pSoftEventController->ReplyEvent(eventCode, button, state);
    }
    ZUL_LOG_W(5, L"OUT [%ls]", name);
    return nResult;
}

int CQRMPrinter::AutoResetEvent(int32_t eventCode, int32_t button)
{
    ZUL_LOG_W(3, L"EventCode=%d, Button=%d [%ls]", eventCode, button, m_strPrinterName.c_str());
    ++m_nEventResetsRunning;
    try {
        StartWorker([this, eventCode, button] {
            ResetEvent(eventCode, button);
            --m_nEventResetsRunning;
        });
    } catch (const std::bad_alloc&) {
        --m_nEventResetsRunning;
        ZUL_LOG(1, "Error : %d", QRMERROR_DETAIL_OUT_OF_MEMORY);
        return QRMERROR_DETAIL_OUT_OF_MEMORY;
    } catch (const std::system_error&) {
        --m_nEventResetsRunning;
        ZUL_LOG(1, "Error : %d", QRMERROR_DETAIL_THREAD);
        return QRMERROR_DETAIL_THREAD;
    }
    return QRMERROR_NO_ERROR;
}

std::vector<int32_t> CQRMPrinter::GetNonGenuineInkList()
{
    std::vector<int32_t> list;
    std::lock_guard<std::mutex> lock(m_statusLock);
    for (int slot = 0; slot < 6; ++slot) {
        if (m_status.ink[slot].info2First != 0 || m_status.ink[slot].info2Second != 0) list.push_back(slot);
    }
    return list;
}
