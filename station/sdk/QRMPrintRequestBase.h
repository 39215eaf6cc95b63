// The common base of every request of the print pipeline (page, document, job, notification
// job): the request status word with its operations, the completion record handed to the
// application, and the request's print settings (a copy of the application's DEVMODE, the
// driver's inner DEVMODE made from it, and a copy of the extended print settings).
#pragma once

#include "station/sdk/Ashgrove.h"
#include "station/sdk/QRMRequestStatus.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

class CQRMPage;
class CQRMPrinter;
class CQRMPrintProcessor;

// The copy of QRMPrintSettingEX a request keeps: the header and each given value in a block of
// its own.
struct QRMPrintSettingCopy {
    QRMPrintSettingEX record{};  // pointers into the blocks below, null where not given
    int32_t media = 0, colorManagementEx = 0, qualityType = 0, margins = 0;
    uint8_t paperSize[8] = {};
    uint8_t isGrayAdjust = 0;
};

class CQRMPrintRequestBase {
public:
    CQRMPrintRequestBase(CQRMPrintProcessor* processor, CQRMPrinter* printer, const DEVMODEW* devmode);
    virtual ~CQRMPrintRequestBase();
    CQRMPrintRequestBase(const CQRMPrintRequestBase&) = delete;
    CQRMPrintRequestBase& operator=(const CQRMPrintRequestBase&) = delete;

    virtual int DoNotify() { return 0; }
    virtual int DoAbortEventProcess() { return 0; }
    virtual int DoRetryEventProcess() { return 0; }
    virtual void UpdateStatusPrinting() { Apply(qrmstatus::Printing); }
    virtual void UpdateStatusCancelRequest() { Apply(qrmstatus::CancelRequest); }
    virtual void UpdateStatusCanceling() { Apply(qrmstatus::Canceling); }
    virtual void UpdateStatusRetryEvent() { Apply(qrmstatus::RetryEvent); }
    virtual void UpdateStatusAbortEvent() { Apply(qrmstatus::AbortEvent); }
    virtual void UpdateStatusPrintComplete() { End(qrmstatus::Complete, QRM_PRINT_COMPLETE_RESULT_SUCCESS); }
    virtual void UpdateStatusPrintCompleteCancel() { End(qrmstatus::CompleteCancel, QRM_PRINT_COMPLETE_RESULT_CANCEL); }
    virtual void UpdateStatusPrintCompleteError() { End(qrmstatus::CompleteError, QRM_PRINT_COMPLETE_RESULT_FAILED); }
    virtual void UpdateStatusNotified() { Apply(qrmstatus::Notified); }
    virtual void ResetStatus() { SetStatus(0); }
    CQRMPrintProcessor* GetPrintProcessor() const { return m_pProcessor; }
    CQRMPrinter* GetPrinter() const { return m_pPrinter; }
    uint32_t GetStatus() const;
    void SetStatus(uint32_t status);
    bool IsPrinting() const { return qrmstatus::IsPrinting(GetStatus()); }
    bool IsCancelRequested() const { return qrmstatus::IsCancelRequested(GetStatus()); }
    bool IsCanceling() const { return qrmstatus::IsCanceling(GetStatus()); }
    bool IsNotified() const { return qrmstatus::IsNotified(GetStatus()); }
    bool IsWaitingNotify() const { return qrmstatus::IsWaitingNotify(GetStatus()); }
    bool IsEventOccured() const { return qrmstatus::IsEventOccured(GetStatus()); }
    bool IsAbortEvent() const { return qrmstatus::IsAbortEvent(GetStatus()); }
    bool IsWaitRePrint() const { return qrmstatus::IsWaitRePrint(GetStatus()); }
    bool IsEnded() const { return qrmstatus::IsEnded(GetStatus()); }
    const DEVMODEW* GetApplicationDevMode() const;
    void SetApplicationDevMode(const DEVMODEW* devmode);
    // The inner DEVMODE (made on first use and cached; a failed creation is tried again).
    const DEVMODEW* GetInnerYotAdjustDevMode();
    void SetPrintSettingEX(const QRMPrintSettingEX* settings);
    const QRMPrintSettingEX* GetPrintSettingEX() const { return m_pstPrintSettingEX ? &m_pstPrintSettingEX->record : nullptr; }
    void ReleasePrintSettingEX() { m_pstPrintSettingEX.reset(); }
    void ReleaseDevModes();

    // The completion record (under its lock).
    QRMPrintCompletionData GetCompletionData() const;
    const wchar_t* PrinterName() const;

protected:
    void Apply(uint32_t (*transition)(uint32_t));
    void End(uint32_t (*transition)(uint32_t), int32_t result);
    DEVMODEW* CreateInnerDevmode(const DEVMODEW* devmode);
    // What a job's pages say of its end: whether a page was cancelled, whether one failed, and
    // whether every page's end was notified.
    struct PagesEnd {
        bool canceled = false;
        bool error = false;
        bool allNotified = true;
    };
    static PagesEnd PagesEndOf(const std::vector<CQRMPage*>& pages);
    // The job's end after its pages: with an error when a page failed, cancelled when a page was
    // cancelled, complete otherwise.
    void EndAfterPages(const PagesEnd& pages);

    mutable std::shared_mutex m_statusLock;
    uint32_t m_nStatus = 0;
    mutable std::shared_mutex m_completionLock;
    QRMPrintCompletionData m_stCompletion{};

private:
    CQRMPrinter* m_pPrinter;
    CQRMPrintProcessor* m_pProcessor;
    std::vector<uint8_t> m_applicationDevmode;  // empty: none
    DEVMODEW* m_pInnerDevmode = nullptr;         // the accessor's
    std::unique_ptr<QRMPrintSettingCopy> m_pstPrintSettingEX;
};

// The SDK's settings file (its installed library path with ".ini"), or empty when the module
// path cannot be formed; read afresh by each caller.
std::wstring QRMSdkSettingsFile();
