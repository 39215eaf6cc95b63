// The non-genuine-ink reminder of one printer object: whether a reminder is due (the region's
// period since the last reminder, and a non-genuine cartridge installed), raising it as
// software event 22206 with the held operation's trigger, and the answer's handling.
#pragma once

#include "station/sdk/QRMNotificationFrequency.h"
#include "station/sdk/QRMSoftEvent.h"

#include <memory>

class CQRMPrinter;

enum : int {
    QRMERROR_WENDRIN = -100,  // the reminder's controller cannot be made or the event not raised
};

class CQRMWendrinController {
public:
    explicit CQRMWendrinController(CQRMPrinter* printer) : m_pPrinter(printer) {}
    virtual ~CQRMWendrinController() = default;
    CQRMWendrinController(const CQRMWendrinController&) = delete;
    CQRMWendrinController& operator=(const CQRMWendrinController&) = delete;

    // Once: makes the frequency control over the printer's database record; 0 or -100.
    virtual int Initialize();
    // Raises the reminder when due (happened = true); the trigger (may be null) goes with the
    // event, or is discarded when no reminder is due. 0 or -100.
    virtual int GenerateFrequencyNonGenuineInkEvent(std::unique_ptr<CQRMSoftEventTriggerBase> trigger, bool* happened);
    // Hands the trigger to the current reminder event (discarded when there is none).
    virtual int SetEventTrigger(std::unique_ptr<CQRMSoftEventTriggerBase> trigger);
    // The answer: OK updates the reminder time and resumes; Cancel with non-genuine ink left
    // sets stop (nothing resumes); Cancel with all ink genuine resets the time and resumes.
    virtual int ReplyFrequencyNonGenuineInkEvent(CQRMSoftEventItemInkNonGenuine* item, bool* stop);
    virtual bool IsNotificationNeeded();
    virtual void UpdateNotificationTime();
    virtual void ResetNotificationTime();
    virtual bool HasNotificationTime();

private:
    CQRMPrinter* m_pPrinter;
    std::unique_ptr<CNotificationFrequencyControl> m_pNotificationFrequencyControl;
};
