/*
 * Decides whether a notice about non-genuine ink is due, raises it as a software event and
 * continues the waiting operation after the client's reply. The operation is represented by a
 * trigger: GenerateFrequencyNonGenuineInkEvent moves it into the event item, and
 * ReplyFrequencyNonGenuineInkEvent resumes it from there. The time of the last notice is kept in
 * the frequency control that Initialize creates, and in the printer database when there is an
 * accessor. Before Initialize no notice is due and the time methods do nothing.
 */
#include "station/sdk/QRMWendrinController.h"

#include "platform/clock.h"
#include "common/ZULLog.h"
#include "station/sdk/QRMErrors.h"
#include "station/sdk/QRMPrinter.h"

int CQRMWendrinController::Initialize()
{
    if (m_pNotificationFrequencyControl) return QRMERROR_NO_ERROR;
    try {
        m_pNotificationFrequencyControl = std::make_unique<CNotificationFrequencyControl>();
    } catch (const std::bad_alloc&) {
        ZULLogCheckBail(__FILE__, __LINE__, "NULL != m_pNotificationFrequencyControl");
        return QRMERROR_WENDRIN;
    }
    if (m_pNotificationFrequencyControl->Initialize(m_pPrinter->DBAccessor(), static_cast<int>(m_pPrinter->DBIndex())) !=
        0) {
        return QRMERROR_WENDRIN;
    }
    return QRMERROR_NO_ERROR;
}

bool CQRMWendrinController::IsNotificationNeeded()
{
    // The period check and a non-empty ink list must both hold; the pointer test comes first
    // because the control exists only after Initialize.
    return m_pNotificationFrequencyControl && m_pNotificationFrequencyControl->CalcPeriodOfDay() &&
           !m_pPrinter->GetNonGenuineInkList().empty();
}

int CQRMWendrinController::GenerateFrequencyNonGenuineInkEvent(std::unique_ptr<CQRMSoftEventTriggerBase> trigger,
                                                               bool* happened)
{
    *happened = false;
    // Success with happened still false tells the caller not to wait for a reply. When happened is
    // true, the operation continues through the trigger's Resume instead.
    if (!IsNotificationNeeded()) return QRMERROR_NO_ERROR;  // the trigger goes; the caller goes on itself
    uint32_t parameters[11] = {};
    const std::vector<int32_t> slots = m_pPrinter->GetNonGenuineInkList();
    // As in the status events, a slot is given as its number plus 1 in the first eight entries:
    // slots 1 and 5 give 2 and 6, and the rest stay 0.
    for (size_t i = 0; i < slots.size() && i < 8; ++i) parameters[i] = static_cast<uint32_t>(slots[i] + 1);
    parameters[8] = parameters[9] = parameters[10] = 1;
    const wchar_t* name = m_pPrinter->PrinterName().c_str();
    CQRMSoftEventController* events = m_pPrinter->SoftEventController();
    // Starts as a failure, so a printer without a software event controller ends in the same error
    // path as a refused event.
    int raised = QRMERROR_WENDRIN;
    if (events) {
        raised = events->HappenEvent(std::make_unique<CQRMSoftEventItemInkNonGenuine>(parameters, std::move(trigger)));
    }
    if (raised != QRMERROR_NO_ERROR) {
        ZUL_LOG_W(1, L"[Wendrin] InkNonGenuine Event Failed.[%ls]", name);
        return QRMERROR_WENDRIN;
    }
    *happened = true;
    ZUL_LOG_W(3, L"[Wendrin] InkNonGenuine Event Occured.[%ls]", name);
    return QRMERROR_NO_ERROR;
}

int CQRMWendrinController::SetEventTrigger(std::unique_ptr<CQRMSoftEventTriggerBase> trigger)
{
    CQRMSoftEventController* events = m_pPrinter->SoftEventController();
    // The cast gives null both when there is no current event and when it is of another kind. The
    // trigger is then destroyed on return, and the call still succeeds.
    auto* ink = events ? dynamic_cast<CQRMSoftEventItemInkNonGenuine*>(events->GetCurrentEvent()) : nullptr;
    if (!ink) return QRMERROR_NO_ERROR;  // discarded
    const int nResult = ink->SetTriggerInfo(std::move(trigger));
    if (nResult != QRMERROR_NO_ERROR) ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", nResult);
    return nResult;
}

int CQRMWendrinController::ReplyFrequencyNonGenuineInkEvent(CQRMSoftEventItemInkNonGenuine* item, bool* stop)
{
    *stop = false;
    const wchar_t* name = m_pPrinter->PrinterName().c_str();
    // Three outcomes: continuing records the time and resumes; cancelling with non-genuine ink
    // still present sets stop and leaves trigger and time untouched; cancelling once the ink list
    // is empty resets the time and resumes.
    if (item->IsContinue()) {
        ZUL_LOG_W(3, L"[Wendrin] Reply OK Button. UpdateNotificationTime.[%ls]", name);
        UpdateNotificationTime();
    } else if (!m_pPrinter->GetNonGenuineInkList().empty()) {
        ZUL_LOG_W(3, L"[Wendrin] Reply Cancel Button. Not All Ink Genuine.[%ls]", name);
        *stop = true;
        return QRMERROR_NO_ERROR;
    } else {
        ZUL_LOG_W(3, L"[Wendrin] Reply Cancel Button. All Ink Genuine.[%ls]", name);
        ResetNotificationTime();
    }
    // The item keeps the trigger; this pointer is only borrowed. Without one there is nothing to
    // resume, which is logged but not treated as an error.
    CQRMSoftEventTriggerBase* trigger = item->GetTriggerInfo();
    if (!trigger) {
        ZUL_LOG_W(1, L"[Wendrin] Not Found Event Trigger.[%ls]", name);
        return QRMERROR_NO_ERROR;
    }
    const int nResult = trigger->Resume(m_pPrinter);
    if (nResult != QRMERROR_NO_ERROR) ZULLogCheckBailValue(__FILE__, __LINE__, "QRMERROR_NO_ERROR == nResult", nResult);
    return nResult;
}

void CQRMWendrinController::UpdateNotificationTime()
{
    if (!m_pNotificationFrequencyControl) return;
    // The time in memory changes even without a database accessor; only the write is skipped.
    m_pNotificationFrequencyControl->tmLastNotificationTime = kv::platform::UnixTimeNow();
    if (m_pNotificationFrequencyControl->m_pPrinterDBAccessor) {
        m_pNotificationFrequencyControl->WriteNotificationTime(m_pNotificationFrequencyControl->tmLastNotificationTime);
    }
}

void CQRMWendrinController::ResetNotificationTime()
{
    if (!m_pNotificationFrequencyControl) return;
    // Zero means that no notice time is recorded, which is what HasNotificationTime tests. It is
    // written to the database too, so the old time does not remain there.
    m_pNotificationFrequencyControl->tmLastNotificationTime = 0;
    if (m_pNotificationFrequencyControl->m_pPrinterDBAccessor) m_pNotificationFrequencyControl->WriteNotificationTime(0);
}

bool CQRMWendrinController::HasNotificationTime()
{
    return m_pNotificationFrequencyControl && m_pNotificationFrequencyControl->tmLastNotificationTime != 0;
}
