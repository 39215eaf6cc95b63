#include "station/sdk/QRMStatusMonitor.h"

#include "platform/clock.h"
#include "station/common/PrinterDBAccessor.h"
#include "station/common/ZULLog.h"
#include "station/machinecontrol/MCErrors.h"
#include "station/machinecontrol/MCVariant.h"
#include "station/machinecontrol/controller/MachineCtrlIF.h"
#include "station/machinecontrol/requests/MCRecords.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMPrinter.h"
#include "station/sdk/QRMPrinterState.h"

#include <cstring>
#include <string>

CQRMStatusMonitor::CQRMStatusMonitor()
    : m_hStop(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_hResume(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CQRMStatusMonitor::~CQRMStatusMonitor() { Stop(); }

int CQRMStatusMonitor::StartPolling(CQRMPrinter* printer, IMachineCtrlIF* machineCtrl)
{
    m_pPrinter = printer;
    m_pMachineCtrl = machineCtrl;
    ZUL_LOG_W(5, L"Run StatusMonitorThreadProc [%ls]", printer->PrinterName().c_str());
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        ZUL_LOG_W(1, L"Error : %d [%ls]", QRMERROR_DETAIL_THREAD, printer->PrinterName().c_str());
        return QRMERROR_DETAIL_THREAD;
    }
    return QRMERROR_NO_ERROR;
}

void CQRMStatusMonitor::Resume() { SetEvent(m_hResume.get()); }

void CQRMStatusMonitor::Stop()
{
    m_bStop = true;
    SetEvent(m_hStop.get());
    if (m_thread.joinable()) m_thread.join();
}

void CQRMStatusMonitor::Run()
{
    // Held until the first callback registration.
    const HANDLE start[2] = {m_hResume.get(), m_hStop.get()};
    kv::platform::WaitForObjects(2, start, FALSE, INFINITE);
    while (!m_bStop) {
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
    std::lock_guard<std::mutex> request(p.m_requestLock);

    QRMPrinterStatusRecord status{};
    bool requestOk = false;
    {
        CMCVariant in, out;
        int nResult = m_pMachineCtrl->Request(MC_REQ_ST_STATUS, in, out, true);
        if (nResult == MCERROR_NO_ERROR) {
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
    const bool answering = CQRMStatusEvents::PollAnswering(requestOk, false, p.GetActiveEvents(), p.m_bOfflineAtOpen,
                                                           p.m_nOpenFlags);
    if (!answering) status = QRMPrinterStatusRecord{};

    bool printed = false;
    bool stateChanged = false;
    int32_t oldState = 0, newState = 0;
    std::wstring printedName;
    uint32_t printedNumber = 0;
    {
        std::lock_guard<std::mutex> lock(p.m_statusLock);
        if (answering && p.m_pPrinterDBAccessor) {
            p.m_pPrinterDBAccessor->SetPaperWidth(static_cast<int>(p.m_nDBIndex), status.paperWidth);
            p.m_pPrinterDBAccessor->SetPaperRemain(static_cast<int>(p.m_nDBIndex), status.paperRemain);
        }
        if (p.m_bStatusKnown) {
            const QRMPrinterStatusRecord& old = p.m_status;
            if (p.m_bConnected && answering && status.jobCounter2 != 0 &&
                (status.jobCounter2 != old.jobCounter2 ||
                 std::memcmp(status.jobName, old.jobName, sizeof(status.jobName)) != 0)) {
                printed = true;
                printedName.assign(reinterpret_cast<const wchar_t*>(status.jobName));
                printedNumber = static_cast<uint32_t>(status.jobCounter2);
                ZUL_LOG_W(3, L"Printed: new\"%ls\"(%d) [%ls]", printedName.c_str(), status.jobCounter2, name);
            }
            if (answering != p.m_bConnected) {
                ZUL_LOG_W(3, L"ChangeConnectStatus Old=%d, New=%d, Status=%d [%ls]", p.m_bConnected ? 1 : 0,
                          answering ? 1 : 0, status.eState, name);
            } else if (answering && status.eState != old.eState) {
                ZUL_LOG_W(3, L"ChangePrinterStatus Old=%d, New=%d [%ls]", old.eState, status.eState, name);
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
    if (printed) p.NotifyFnishPrint(printedName.c_str(), printedNumber);
    if (stateChanged) p.NotifyChangeSystemStatus(oldState, newState);

    QRMEventInput input;
    input.answering = answering;
    input.lastConnectionError = m_pMachineCtrl->GetLastConnectionError();
    input.status = status;
    input.openFlags = p.m_nOpenFlags;
    input.printerName = p.PrinterName();
    const QRMEventList list = CQRMStatusEvents::CreateEventList(input);
    if (list.clearInkChangedFlag) {
        CMCVariant in, out;
        m_pMachineCtrl->Request(MC_REQ_ST_CANCEL_INKCHANGEDFLG, in, out, true);
    }
    QRMEventChanges changes;
    {
        std::lock_guard<std::mutex> lock(p.m_eventLock);
        changes = CQRMStatusEvents::CompareEventLists(p.m_activeEvents, list.events);
        p.m_activeEvents = changes.current;
    }
    if (!changes.occurred.empty() || !changes.cleared.empty()) {
        p.NotifyEvent(changes.occurred, changes.cleared, list.serviceCode);
    }
}
