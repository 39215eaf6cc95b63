/*
 * Polls one printer on a thread of its own, stores what it learns in the printer object and
 * notifies of the differences. StartPolling creates the thread, Run holds it until Resume or Stop,
 * then alternates CheckStatus with a wait that Stop cuts short. CheckStatus keeps the printer's
 * request lock for the whole exchange and takes the status, file job and event locks briefly
 * inside it. Its findings go into locals, and the notifications are sent after those locks are
 * released. The printer and the machine control are plain pointers and must outlive the thread.
 */
#include "station/sdk/QRMStatusMonitor.h"

#include "platform/clock.h"
#include "common/PrinterDBAccessor.h"
#include "common/ZULLog.h"
#include "common/ZULModulePath.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMPrinter.h"
#include "station/sdk/QRMPrinterState.h"

#include <cstring>
#include <string>

// Both events are manual-reset: once set they stay set, so a Resume or Stop that comes before the
// thread reaches its wait is not lost.
CQRMStatusMonitor::CQRMStatusMonitor()
    : m_hStop(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_hResume(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    // The library's settings file: its installed path with ".ini" after the whole name.
    wchar_t library[kZULPathBufferSize] = {};
    if (ZULUtilGetModulePathForSDK(ZULModuleID_QRM_SDK, 0, ZULModuleKind_Module, 0, library) == 0) {
        const std::wstring settings = std::wstring(library) + L".ini";
        // A missing entry gives -1, which makes CheckStatus choose its own limit by the kind of
        // maintenance.
        m_nJobTimeout = static_cast<int32_t>(GetPrivateProfileIntW(L"Job", L"Timeout", -1, settings.c_str()));
    }
}

CQRMStatusMonitor::~CQRMStatusMonitor() { Stop(); }

int CQRMStatusMonitor::StartPolling(CQRMPrinter* printer, IMachineCtrlIF* machineCtrl)
{
    // Both pointers are set before the thread exists, because Run uses them without a lock.
    m_pPrinter = printer;
    m_pMachineCtrl = machineCtrl;
    ZUL_LOG_W(5, L"Run StatusMonitorThreadProc [%ls]", printer->PrinterName().c_str());
    try {
        m_thread = CQRMThread([this] { Run(); });
    } catch (const std::system_error&) {
        ZUL_LOG_W(1, L"Error : %d [%ls]", QRMERROR_DETAIL_THREAD, printer->PrinterName().c_str());
        return QRMERROR_DETAIL_THREAD;
    }
    return QRMERROR_NO_ERROR;
}

void CQRMStatusMonitor::Resume() { SetEvent(m_hResume.get()); }

void CQRMStatusMonitor::Stop()
{
    // The flag goes first, so a thread woken by the event finds it set. Neither is reset
    // afterwards, so a stopped monitor does not poll again. The join waits for a poll in progress,
    // notifications included, so Stop must not be called on the polling thread. A second call
    // finds nothing to join.
    m_bStop = true;
    SetEvent(m_hStop.get());
    if (m_thread.joinable()) m_thread.join();
}

void CQRMStatusMonitor::Run()
{
    // Held until the first callback registration.
    const HANDLE start[2] = {m_hResume.get(), m_hStop.get()};
    // Either event ends the wait; after a stop the loop condition fails at once and no poll is
    // made.
    kv::platform::WaitForObjects(2, start, FALSE, INFINITE);
    while (!m_bStop) {
        // An exception costs one poll, not the thread. The lock guards have released their locks
        // by the time it is caught, and the poll is still counted.
        try {
            CheckStatus();
        } catch (...) {
            ZUL_LOG_W(1, L"exception in the status poll [%ls]", m_pPrinter->PrinterName().c_str());
        }
        ++m_nPolls;
        // The period, cut short by a stop.
        kv::platform::WaitForObject(m_hStop.get(), kPollPeriodMs);
    }
}

void CQRMStatusMonitor::CheckStatus()
{
    CQRMPrinter& p = *m_pPrinter;
    const wchar_t* name = p.PrinterName().c_str();
    // Read once, so PollAnswering and CreateEventList judge this poll by the same value.
    const bool firmwareUpdating = p.m_nMaintenanceId.load() == QRM_MAINTENANCE_ID_FIRMWAREUPDATE;

    bool printed = false;
    bool stateChanged = false;
    bool recover = false;
    int32_t oldState = 0, newState = 0;
    std::wstring printedName;
    uint32_t printedNumber = 0;
    QRMEventChanges changes;
    QRMEventList list;
    {
        // Held up to the end of the event comparison, so the status, time and ink flag requests of
        // one poll are not interleaved with work done by other holders of this lock.
        std::lock_guard<std::mutex> request(p.m_requestLock);
        QRMPrinterStatusRecord status{};
        bool requestOk = false;
        {
            CMCVariant in, out;
            int nResult = m_pMachineCtrl->Request(MC_REQ_ST_STATUS, in, out, true);
            if (nResult == MCERROR_NO_ERROR) {
                // The bytes are copied only if tag, element size and count match the record
                // exactly. Anything else is handled like a failed request.
                if (out.GetTag() == MCTag_MC_PrtStatus && out.GetElementSize() == static_cast<int>(sizeof(status)) &&
                    out.GetElementCount() == 1 && out.GetData() != nullptr) {
                    std::memcpy(&status, out.GetData(), sizeof(status));
                    requestOk = true;
                } else {
                    nResult = QRMERROR_DETAIL_OUT_OF_MEMORY;
                }
            }
            if (!requestOk) ZUL_LOG_W(1, L"Error : %d [%ls]", nResult, name);
        }
        const bool answering = CQRMStatusEvents::PollAnswering(requestOk, firmwareUpdating, p.GetActiveEvents(),
                                                               p.m_bOfflineAtOpen, p.m_nOpenFlags);
        // A poll can have a good record and still not count as answering. Blanking it keeps the
        // stored status in step with m_bConnected.
        if (!answering) status = QRMPrinterStatusRecord{};

        bool wake = false;
        bool sendTime = false;
        {
            std::lock_guard<std::mutex> lock(p.m_statusLock);
            if (answering && p.m_pPrinterDBAccessor) {
                p.m_pPrinterDBAccessor->SetPaperWidth(static_cast<int>(p.m_nDBIndex), status.paperWidth);
                p.m_pPrinterDBAccessor->SetPaperRemain(static_cast<int>(p.m_nDBIndex), status.paperRemain);
            }
            // The first poll has nothing to compare with; it only stores the status and the state.
            if (p.m_bStatusKnown) {
                const QRMPrinterStatusRecord& old = p.m_status;
                // A print counts as finished only between two answering polls. Counter 41 followed
                // by 42 reports 42, but 42 in the first answer after a lost connection does not,
                // since nothing shows that it is new. The name is compared too, so a new job under
                // the same counter is noticed.
                if (p.m_bConnected && answering && status.jobCounter2 != 0 &&
                    (status.jobCounter2 != old.jobCounter2 ||
                     std::memcmp(status.jobName, old.jobName, sizeof(status.jobName)) != 0)) {
                    printed = true;
                    printedName.assign(reinterpret_cast<const wchar_t*>(status.jobName));
                    printedNumber = static_cast<uint32_t>(status.jobCounter2);
                    ZUL_LOG_W(3, L"Printed: new\"%ls\"(%d) [%ls]", printedName.c_str(), status.jobCounter2, name);
                }
                // A connection change is tested first, because the state of a blanked record says
                // nothing about the printer. The clock is sent on reconnecting and on reaching
                // idle or power save.
                if (answering != p.m_bConnected) {
                    ZUL_LOG_W(3, L"ChangeConnectStatus Old=%d, New=%d, Status=%d [%ls]", p.m_bConnected ? 1 : 0,
                              answering ? 1 : 0, status.eState, name);
                    wake = true;
                    sendTime = answering;
                } else if (answering && status.eState != old.eState) {
                    ZUL_LOG_W(3, L"ChangePrinterStatus Old=%d, New=%d [%ls]", old.eState, status.eState, name);
                    wake = true;
                    recover = status.eState == MCPrtStt_Idle || status.eState == MCPrtStt_PowerSave;
                    sendTime = recover;
                }
            }
            oldState = p.m_nPrinterState;
            p.m_status = status;
            p.m_bConnected = answering;
            p.m_bStatusKnown = true;
            newState = p.GetPrinterState(answering, status);
            p.m_nPrinterState = newState;
            stateChanged = newState != oldState;
        }
        {
            // The file job of a maintenance times out.
            std::lock_guard<std::mutex> fileJob(p.m_fileJobLock);
            // The timed-out flag makes this fire once per watch. The limit must be exceeded: with
            // 150 seconds and a start at 1000, 1150 is still in time and 1151 is not.
            if (p.m_bFileJobWatch && !p.m_bFileJobTimedOut) {
                const int64_t limit = m_nJobTimeout != -1 ? m_nJobTimeout
                                      : p.m_nMaintenanceId.load() == QRM_MAINTENANCE_ID_PRINTPRNFILE ? 600
                                                                                                      : 150;
                if (kv::platform::UnixTimeNow() - p.m_tmFileJobStart > limit) {
                    p.m_bFileJobTimedOut = true;
                    wake = true;
                }
            }
        }
        // Sent after the status lock is released, so readers of the status do not wait for the
        // printer. A failure is only logged.
        if (sendTime) {
            CMCVariant time, none;
            const int64_t now = kv::platform::UnixTimeNow();
            time.SetData(MCTag_TIME, 8, 1, &now, 0);
            const int sent = m_pMachineCtrl->Request(MC_REQ_OP_SET_TIME, time, none, true);
            ZUL_LOG_W(5, L"SendTime in idle/sleep %ls. [%ls]", sent == MCERROR_NO_ERROR ? L"Success" : L"Failed", name);
        }
        if (wake) p.SetMaintenanceEvent(QRM_FINISH_NOTICE_POLL);

        QRMEventInput input;
        input.answering = answering;
        input.firmwareUpdating = firmwareUpdating;
        input.lastConnectionError = m_pMachineCtrl->GetLastConnectionError();
        input.status = status;
        input.openFlags = p.m_nOpenFlags;
        input.printerName = p.PrinterName();
        list = CQRMStatusEvents::CreateEventList(input);
        if (list.clearInkChangedFlag) {
            CMCVariant in, out;
            m_pMachineCtrl->Request(MC_REQ_ST_CANCEL_INKCHANGEDFLG, in, out, true);
        }
        // Comparing and replacing under one lock keeps an event that another thread adds from
        // being overwritten in between.
        std::lock_guard<std::mutex> lock(p.m_eventLock);
        changes = CQRMStatusEvents::CompareEventLists(p.m_activeEvents, list.events);
        p.m_activeEvents = changes.current;
    }
    // The notifications, with no lock of the poll held.
    if (recover) p.ErrorRecovery();
    if (printed) p.NotifyFnishPrint(printedName.c_str(), printedNumber);
    if (stateChanged) p.NotifyChangeSystemStatus(oldState, newState);
    // An event that lasts over many polls is reported when it occurs and when it clears, not at
    // each poll.
    if (!changes.occurred.empty() || !changes.cleared.empty()) {
        p.NotifyEvent(changes.occurred, changes.cleared, list.serviceCode);
    }
}
