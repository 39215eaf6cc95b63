// Software events: printer events that the SDK raises itself (22206 non-genuine ink before a
// maintenance, 25201 paper mismatch of a print), report to the clients through the event
// callback and hold an operation until a client answers with QRM_ResetEventEx. Each printer
// object has one controller with at most one current software event; the item owns the trigger
// that resumes the held operation.
#pragma once

#include "station/sdk/Ashgrove.h"
#include "station/sdk/QRMKeepAwake.h"
#include "station/sdk/QRMStatusEvents.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

class CQRMPrinter;
class CZULErrorTblUtil;

enum : int {
    QRMERROR_SOFTEVENT_WAITING = -201,  // a software event already waits for its answer
};

// What a continued event resumes.
class CQRMSoftEventTriggerBase {
public:
    virtual ~CQRMSoftEventTriggerBase() = default;
    virtual int Resume(CQRMPrinter* printer);
};

class CQRMSoftEventTriggerPrint : public CQRMSoftEventTriggerBase {
public:
    explicit CQRMSoftEventTriggerPrint(uint32_t jobId) : m_nJobID(jobId) {}
    int Resume(CQRMPrinter* printer) override;
    virtual uint32_t GetJobID();

private:
    std::mutex m_lock;
    uint32_t m_nJobID;
};

// A maintenance request held until the non-genuine-ink reminder is answered. It keeps the
// printer-file record of id 101 (path and job name) so that the resumed request sends it, and
// the request's raise of the keep-awake count: a request that goes without being resumed (its
// printer object closes, the reminder ends in an error or offline state) gives the raise back.
class CQRMSoftEventTriggerMaintenance : public CQRMSoftEventTriggerBase {
public:
    CQRMSoftEventTriggerMaintenance(uint32_t handle, int32_t maintenanceId, void* resultTarget, uint32_t cleaningType,
                                    const QRMPrinterFileInfo* printerFile = nullptr);
    // Restarts the held request without the lock, running and non-genuine checks; a start that
    // fails is reported to the handle as a failed maintenance. 0, or -1 without a printer.
    int Resume(CQRMPrinter* printer) override;
    // The reminder ended without resuming the request (the printer is in error or offline): the
    // request is reported finished with Result 0 to its handle, whose post-process gives back
    // the maintenance target and the keep-awake count. 0, or -1 without a printer.
    int Drop(CQRMPrinter* printer);

    // Raises the keep-awake count for as long as the request is held.
    void HoldKeepAwake();

    uint32_t Handle() const { return m_nHandle; }
    int32_t MaintenanceID() const { return m_nMaintenanceID; }
    void* ResultTarget() const { return m_pResultTarget; }
    uint32_t CleaningType() const { return m_nCleaningType; }
    // The parameter the request needs again: the cleaning type (id 0) or the printer file (101).
    const void* Parameter() const;

private:
    uint32_t m_nHandle;
    int32_t m_nMaintenanceID;
    void* m_pResultTarget;
    uint32_t m_nCleaningType;
    QRMPrinterFileInfo m_printerFile{};
    std::unique_ptr<CQRMKeepAwakeHold> m_keepAwake;
};

class CQRMSoftEventItem {
public:
    CQRMSoftEventItem(int32_t eventId, const QRMEventEntry& entry, std::unique_ptr<CQRMSoftEventTriggerBase> trigger);
    virtual ~CQRMSoftEventItem() = default;
    CQRMSoftEventItem(const CQRMSoftEventItem&) = delete;
    CQRMSoftEventItem& operator=(const CQRMSoftEventItem&) = delete;

    virtual int32_t GetEventID() const { return m_nEventID; }
    virtual QRMEventEntry GetEventInfo() const { return m_entry; }
    virtual int SetReply(int32_t button);
    virtual int32_t GetReply();
    virtual bool IsReplied();
    virtual CQRMSoftEventTriggerBase* GetTriggerInfo();
    // Takes the trigger (the old one goes); -1 for a null trigger.
    virtual int SetTriggerInfo(std::unique_ptr<CQRMSoftEventTriggerBase> trigger);

private:
    int32_t m_nEventID;
    std::shared_mutex m_triggerLock;
    std::unique_ptr<CQRMSoftEventTriggerBase> m_pTrigger;
    std::mutex m_replyLock;
    bool m_bReplied = false;
    int32_t m_nReply = 1;
    QRMEventEntry m_entry;
};

// Event 22206: parameters are the non-genuine ink slots counted from 1 (at most 8); parameters
// 9 to 11 of the reminder are 1.
class CQRMSoftEventItemInkNonGenuine : public CQRMSoftEventItem {
public:
    static constexpr int32_t kEventID = 22206;
    CQRMSoftEventItemInkNonGenuine(const uint32_t (&parameters)[11], std::unique_ptr<CQRMSoftEventTriggerBase> trigger);
    // Answered with OK (button 1).
    virtual bool IsContinue();
    const uint32_t (&Parameters() const)[11] { return m_parameters; }

private:
    uint32_t m_parameters[11];
};

// Event 25201: parameter 1 is the job id of its print trigger.
class CQRMSoftEventItemPaperMismatch : public CQRMSoftEventItem {
public:
    static constexpr int32_t kEventID = 25201;
    explicit CQRMSoftEventItemPaperMismatch(std::unique_ptr<CQRMSoftEventTriggerPrint> trigger);
    // Answered with force print (button 2).
    virtual bool IsContinue();
    virtual uint32_t TargetJobID();
    virtual CQRMSoftEventTriggerPrint* GetTriggerPrint();
};

class CQRMSoftEventController {
public:
    explicit CQRMSoftEventController(CQRMPrinter* printer);
    virtual ~CQRMSoftEventController();
    CQRMSoftEventController(const CQRMSoftEventController&) = delete;
    CQRMSoftEventController& operator=(const CQRMSoftEventController&) = delete;

    // Makes the item the current event and reports it as occurred: 0, or -201 while another
    // waits (the item is destroyed). The controller owns the item from the call on.
    virtual int HappenEvent(std::unique_ptr<CQRMSoftEventItem> item);
    // The client's answer: 0, -1 when the code is not the current event's, or the failure of the
    // answer's handling.
    virtual int ReplyEvent(int32_t eventId, int32_t button, int32_t printerState);
    virtual bool IsHappenReplyWaitingEvent();
    virtual CQRMSoftEventItem* GetCurrentEvent();
    // The hook for every printer event that is not itself a software event.
    virtual void NotifyEvent(bool occurred, const QRMEventEntry& entry);
    virtual void NotifyCurrentEvent();
    virtual void ClearCurrentEvent();

    // The error table whose AutoRecoveryForDriver answers a waiting event (may be null).
    void SetErrorTable(const CZULErrorTblUtil* table) { m_pErrorTable = table; }

private:
    CQRMPrinter* m_pPrinter;
    const CZULErrorTblUtil* m_pErrorTable = nullptr;
    std::shared_mutex m_lock;
    std::unique_ptr<CQRMSoftEventItem> m_pCurrentEvent;
};
