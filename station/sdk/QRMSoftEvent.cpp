#include "station/sdk/QRMSoftEvent.h"

#include "common/ZULErrorTblUtil.h"
#include "common/ZULLog.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMPrinter.h"
#include "station/sdk/QRMPrinterState.h"
#include "station/sdk/QRMWendrinController.h"

#include <cstring>

namespace {
QRMEventEntry SoftEntry(int32_t code)
{
    QRMEventEntry e{};
    e.EventCode = code;
    e.IsWarning = 1;
    e.IsSoftEvent = 1;
    e.IsResetRequired = 1;
    return e;
}

QRMEventEntry InkEntry(const uint32_t (&parameters)[11])
{
    QRMEventEntry e = SoftEntry(CQRMSoftEventItemInkNonGenuine::kEventID);
    for (int i = 0; i < 8; ++i) e.Parameter[i] = static_cast<int32_t>(parameters[i]);
    return e;
}
}  // namespace

// ---- Triggers ------------------------------------------------------------------------------

int CQRMSoftEventTriggerBase::Resume(CQRMPrinter*) { return QRMERROR_NO_ERROR; }

int CQRMSoftEventTriggerPrint::Resume(CQRMPrinter* printer)
{
    if (printer == nullptr) return QRMERROR_PARAMETER;
    ZUL_LOG_W(3, L"[Wendrin] Continue. Print.[%ls]", printer->PrinterName().c_str());
    return QRMERROR_NO_ERROR;
}

uint32_t CQRMSoftEventTriggerPrint::GetJobID()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nJobID;
}

CQRMSoftEventTriggerMaintenance::CQRMSoftEventTriggerMaintenance(uint32_t handle, int32_t maintenanceId,
                                                                 void* resultTarget, uint32_t cleaningType,
                                                                 const QRMPrinterFileInfo* printerFile)
    : m_nHandle(handle), m_nMaintenanceID(maintenanceId), m_pResultTarget(resultTarget), m_nCleaningType(cleaningType)
{
    if (printerFile) m_printerFile = *printerFile;
}

const void* CQRMSoftEventTriggerMaintenance::Parameter() const
{
    if (m_nMaintenanceID == QRM_MAINTENANCE_ID_CLEANING) return &m_nCleaningType;
    if (m_nMaintenanceID == QRM_MAINTENANCE_ID_PRINTPRNFILE) return &m_printerFile;
    return nullptr;
}

void CQRMSoftEventTriggerMaintenance::HoldKeepAwake()
{
    if (!m_keepAwake) m_keepAwake = std::make_unique<CQRMKeepAwakeHold>();
}

int CQRMSoftEventTriggerMaintenance::Resume(CQRMPrinter* printer)
{
    if (printer == nullptr) return QRMERROR_PARAMETER;
    // The resumed request ends in a finish callback (a failed start too), which gives it back.
    if (m_keepAwake) m_keepAwake->HandOver();
    const int started = printer->ResumeMaintenance(*this);
    ZUL_LOG_W(started != 0 ? 2 : 3, L"[Wendrin] Continue. Maintenance.[%d] [%ls]", started,
              printer->PrinterName().c_str());
    return QRMERROR_NO_ERROR;
}

int CQRMSoftEventTriggerMaintenance::Drop(CQRMPrinter* printer)
{
    if (printer == nullptr) return QRMERROR_PARAMETER;
    if (m_keepAwake) m_keepAwake->HandOver();
    ZUL_LOG_W(2, L"[Wendrin] Not continued. Maintenance.[%d] [%ls]", m_nMaintenanceID, printer->PrinterName().c_str());
    printer->MaintenanceComplete(m_nHandle, m_nMaintenanceID, true, m_pResultTarget);
    return QRMERROR_NO_ERROR;
}

// ---- Items ---------------------------------------------------------------------------------

CQRMSoftEventItem::CQRMSoftEventItem(int32_t eventId, const QRMEventEntry& entry,
                                     std::unique_ptr<CQRMSoftEventTriggerBase> trigger)
    : m_nEventID(eventId), m_pTrigger(std::move(trigger)), m_entry(entry)
{
}

int CQRMSoftEventItem::SetReply(int32_t button)
{
    std::lock_guard<std::mutex> lock(m_replyLock);
    m_nReply = button;
    m_bReplied = true;
    return QRMERROR_NO_ERROR;
}

int32_t CQRMSoftEventItem::GetReply()
{
    std::lock_guard<std::mutex> lock(m_replyLock);
    return m_nReply;
}

bool CQRMSoftEventItem::IsReplied()
{
    std::lock_guard<std::mutex> lock(m_replyLock);
    return m_bReplied;
}

CQRMSoftEventTriggerBase* CQRMSoftEventItem::GetTriggerInfo()
{
    std::shared_lock<std::shared_mutex> lock(m_triggerLock);
    return m_pTrigger.get();
}

int CQRMSoftEventItem::SetTriggerInfo(std::unique_ptr<CQRMSoftEventTriggerBase> trigger)
{
    if (!trigger) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != in_pTriggerInfo");
        return QRMERROR_PARAMETER;
    }
    std::unique_lock<std::shared_mutex> lock(m_triggerLock);
    m_pTrigger = std::move(trigger);
    return QRMERROR_NO_ERROR;
}

CQRMSoftEventItemInkNonGenuine::CQRMSoftEventItemInkNonGenuine(const uint32_t (&parameters)[11],
                                                               std::unique_ptr<CQRMSoftEventTriggerBase> trigger)
    : CQRMSoftEventItem(kEventID, InkEntry(parameters), std::move(trigger))
{
    std::memcpy(m_parameters, parameters, sizeof(m_parameters));
}

bool CQRMSoftEventItemInkNonGenuine::IsContinue() { return IsReplied() && GetReply() == 1; }

CQRMSoftEventItemPaperMismatch::CQRMSoftEventItemPaperMismatch(std::unique_ptr<CQRMSoftEventTriggerPrint> trigger)
    : CQRMSoftEventItem(kEventID,
                        [&] {
                            QRMEventEntry e = SoftEntry(kEventID);
                            e.Parameter[0] = trigger ? static_cast<int32_t>(trigger->GetJobID()) : 0;
                            return e;
                        }(),
                        std::move(trigger))
{
}

bool CQRMSoftEventItemPaperMismatch::IsContinue() { return IsReplied() && GetReply() == 2; }

CQRMSoftEventTriggerPrint* CQRMSoftEventItemPaperMismatch::GetTriggerPrint()
{
    return dynamic_cast<CQRMSoftEventTriggerPrint*>(GetTriggerInfo());
}

uint32_t CQRMSoftEventItemPaperMismatch::TargetJobID()
{
    CQRMSoftEventTriggerPrint* print = GetTriggerPrint();
    return print ? print->GetJobID() : 0;
}

// ---- Controller ----------------------------------------------------------------------------

CQRMSoftEventController::CQRMSoftEventController(CQRMPrinter* printer) : m_pPrinter(printer) {}

CQRMSoftEventController::~CQRMSoftEventController() = default;

int CQRMSoftEventController::HappenEvent(std::unique_ptr<CQRMSoftEventItem> item)
{
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        if (m_pCurrentEvent) {
            ZULLogCheckBail(__FILE__, __LINE__, "!IsHappenReplyWaitingEvent()");
            return QRMERROR_SOFTEVENT_WAITING;  // `item` goes here
        }
        m_pCurrentEvent = std::move(item);
    }
    NotifyCurrentEvent();
    return QRMERROR_NO_ERROR;
}

bool CQRMSoftEventController::IsHappenReplyWaitingEvent()
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_pCurrentEvent != nullptr;
}

CQRMSoftEventItem* CQRMSoftEventController::GetCurrentEvent()
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_pCurrentEvent.get();
}

void CQRMSoftEventController::NotifyCurrentEvent()
{
    QRMEventEntry entry;
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        if (!m_pCurrentEvent) return;
        entry = m_pCurrentEvent->GetEventInfo();
    }
    m_pPrinter->NotifyEvent({entry}, {}, 0);
}

void CQRMSoftEventController::ClearCurrentEvent()
{
    std::unique_ptr<CQRMSoftEventItem> gone;
    std::unique_lock<std::shared_mutex> lock(m_lock);
    gone.swap(m_pCurrentEvent);
}

int CQRMSoftEventController::ReplyEvent(int32_t eventId, int32_t button, int32_t printerState)
{
    const wchar_t* name = m_pPrinter->PrinterName().c_str();
    bool end = false;
    bool reportAgain = false;
    int nResult = QRMERROR_NO_ERROR;
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        if (!m_pCurrentEvent) return QRMERROR_NO_ERROR;
        if (m_pCurrentEvent->GetEventID() != eventId) {
            ZULLogCheckBail(__FILE__, __LINE__, "m_pCurrentEvent->GetEventID() == in_eEventID");
            return QRMERROR_PARAMETER;
        }
        m_pCurrentEvent->SetReply(button);
        if (eventId == CQRMSoftEventItemInkNonGenuine::kEventID) {
            auto* ink = dynamic_cast<CQRMSoftEventItemInkNonGenuine*>(m_pCurrentEvent.get());
            bool stop = false;
            CQRMWendrinController* wendrin = m_pPrinter->WendrinController();
            if (ink && wendrin) nResult = wendrin->ReplyFrequencyNonGenuineInkEvent(ink, &stop);
            if (nResult == QRMERROR_NO_ERROR) {
                if (printerState == QRM_PRINTER_STATUS_ERROR || printerState == QRM_PRINTER_STATUS_OFFLINE) {
                    end = true;
                    // Not resumed and not reported again: the held request ends here, failed.
                    auto* held = stop ? dynamic_cast<CQRMSoftEventTriggerMaintenance*>(ink->GetTriggerInfo())
                                      : nullptr;
                    if (held) held->Drop(m_pPrinter);
                } else if (stop) {
                    reportAgain = true;
                } else {
                    end = true;
                    nResult = m_pPrinter->ReplyEventInkNonGenuine(m_pCurrentEvent.get());
                }
            }
        } else if (eventId == CQRMSoftEventItemPaperMismatch::kEventID) {
            if (button == 2) {
                ZUL_LOG_W(3, L"ReplyEvent(Paper Mismatch). Select ForcePrint.[%d] [%ls]", button, name);
            } else {
                ZUL_LOG_W(3, L"ReplyEvent(Paper Mismatch). Select OK. [%ls]", name);
            }
            nResult = m_pPrinter->ReplyEventPaperMismatch(m_pCurrentEvent.get());
            end = true;
        }
    }
    if (end) ClearCurrentEvent();
    if (reportAgain) NotifyCurrentEvent();
    return nResult;
}

void CQRMSoftEventController::NotifyEvent(bool occurred, const QRMEventEntry& entry)
{
    const wchar_t* name = m_pPrinter->PrinterName().c_str();
    CQRMWendrinController* wendrin = m_pPrinter->WendrinController();
    if (occurred && entry.EventCode == CQRMSoftEventItemInkNonGenuine::kEventID) {
        ZUL_LOG_W(3, L"[Wendrin] Detect Printer QYKEventID_Ink_NonGenuine. [%ls]", name);
        if (wendrin) wendrin->UpdateNotificationTime();
    }
    if (occurred && m_pErrorTable) {
        int32_t waiting = 0;
        {
            std::shared_lock<std::shared_mutex> lock(m_lock);
            if (m_pCurrentEvent) waiting = m_pCurrentEvent->GetEventID();
        }
        ZULErrorTableEntry info;
        if (waiting != 0 &&
            m_pErrorTable->GetErrorInfo(static_cast<uint32_t>(entry.EventCode), ZULErrorField_AutoRecoveryForDriver,
                                        &info) == 1 &&
            info.AutoRecoveryForDriver != 0) {
            // The printer's own error answers the waiting event (on a reset thread of the object).
            m_pPrinter->AutoResetEvent(waiting, waiting == CQRMSoftEventItemInkNonGenuine::kEventID ? 2 : 1);
        }
    }
    if (!occurred && (entry.EventCode == 21302 || entry.EventCode == 21303) && wendrin &&
        wendrin->HasNotificationTime() && m_pPrinter->IsAllInkGenuine()) {
        ZUL_LOG_W(3, L"[Wendrin] InkCover Close. All Ink Genuine. ResetNotificationTime.[%ls]", name);
        wendrin->ResetNotificationTime();
    }
}
