// One spooler document: what lies between one StartDoc and one EndDoc on the printer DC. A job
// fills its pages into documents one after the other; the printing thread prints a document
// page by page, the monitoring thread follows it through the spooler and the printer's job
// information until it ends. Carries the request time-out, the spool-size limit and the
// recovery paths (deleting its spooler job, starting over under a new name after a retry).
#pragma once

#include "station/machinecontrol/requests/MCRecords.h"
#include "station/sdk/QRMPrintRequestBase.h"
#include "station/sdk/QRMThread.h"

#include <mutex>
#include <string>
#include <vector>

class CQRMJob;
class CQRMPage;

class CQRMDocument : public CQRMPrintRequestBase {
public:
    static CQRMDocument* CreateDocument(CQRMPrintProcessor* processor, CQRMPrinter* printer, CQRMJob* job);
    // 32 hexadecimal digits of a new UUID.
    static std::wstring CreateDocumentName();
    ~CQRMDocument() override;

    int DoAbortEventProcess() override;
    int DoRetryEventProcess() override;
    void UpdateStatusPrintCompleteCancel() override;
    void UpdateStatusPrintCompleteError() override;
    void ResetStatus() override;

    virtual int AppendPrintRequest(CQRMPage* page);
    virtual int DoPrintProcess(int32_t printerState);
    virtual int DoCancel();
    virtual int DoMonitorStatus(int32_t length, int32_t timeout, bool* top);
    virtual void DoMonitorStatusWaitForPrint();
    virtual void CheckRequestTimeout();
    virtual void UpdateStatusJI(const MC_JobInfo& info);
    virtual void UpdateStatusPrintCompleteWithPages(bool withPages);
    virtual void CloseAtTransferSizeLimit();
    virtual bool DeleteJob();
    // With the spooler full: a closed, spooling document takes no new page; its waiting pages
    // go back to the job (placed into its next document) and it is ended (EndDoc). True when
    // it was ended.
    bool EndClosedWithoutWaitingPages();
    bool IsClosed() const;
    void CloseDocument();
    bool IsTransferred() const;
    void SetTransferred(bool value);
    bool IsDeleting() const;
    void SetDeleting(bool value);
    HDC GetPrintDC();
    std::wstring GetDocumentName() const;
    void SetDocumentName(const std::wstring& name);
    std::recursive_mutex& GetCriticalSection() { return m_criticalSection; }
    int StartDocument();
    int EndDocument();
    int DeleteDocument();
    CQRMPage* GetNextPrintPage(bool* documentEnd);
    CQRMPage* GetSpoolingPage();
    CQRMPage* GetPage(size_t index);
    std::vector<CQRMPage*> Pages() const;
    void ClearRequestProcessTick();
    void StartRequestProcessTick();
    // The tick of the arm (GetTickCount's low 32 bits; 0 is a tick like any other) and whether
    // the request time-out is armed.
    uint32_t GetRequestProcessTick() const;
    bool IsRequestProcessTickArmed() const;
    bool IsValidRequestProcessTick();
    DWORD GetDocJobID() const { return static_cast<DWORD>(m_nDocJobID); }
    int32_t RequestTimeout() const { return m_nRequestTimeout; }

private:
    CQRMDocument(CQRMPrintProcessor* processor, CQRMPrinter* printer, CQRMJob* job);
    void CreatePrintDC();
    void DeletePrintDC();
    void EndAllPages(void (CQRMPrintRequestBase::*operation)());
    int JobID() const;

    CQRMJob* m_pJob;
    mutable std::shared_mutex m_nameLock;
    std::wstring m_strDocumentName;
    int32_t m_nDocJobID = 0;
    mutable std::shared_mutex m_flagLock;  // closed, transferred, deleting
    bool m_bClosed = false;
    bool m_bTransferred = false;
    bool m_bDeleting = false;
    mutable std::shared_mutex m_pageListLock;
    std::vector<CQRMPage*> m_pages;
    HDC m_hOwnDC = nullptr;
    mutable std::shared_mutex m_tickLock;
    uint32_t m_nRequestProcessTick = 0;
    bool m_bRequestProcessTickArmed = false;
    int32_t m_nRequestTimeout = 0;
    int32_t m_nRequestTimeoutLength = 250;
    bool m_bArmedNotBegun = false;  // the armed time-out was armed only because the printer had not begun the document
    int32_t m_nStartWaitStandby = 1;
    int32_t m_nStartWaitSleep = 30;
    int32_t m_nStartWaitPrinting = 4;
    int64_t m_tmStart = 0;
    int32_t m_eStartPrinterStatus = 5;
    std::recursive_mutex m_criticalSection;
    bool m_bEndedByDeletion = false;
    CQRMThread m_deleteThread;
};
