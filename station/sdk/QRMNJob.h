// What the application sees as a print job (QRM_BeginJob ... QRM_EndJob): attached to one
// spooler-side job into which it passes its pages; reports every page and, once, itself to the
// application's completion function.
#pragma once

#include "station/sdk/QRMPrintRequestBase.h"

#include <vector>

class CQRMJob;
class CQRMPage;

class CQRMNJob : public CQRMPrintRequestBase {
public:
    static CQRMNJob* CreateNJob(CQRMPrintProcessor* processor, CQRMPrinter* printer, void* handle, const DEVMODEW* devmode,
                                QRMPrintCompletionCallback callback, HDC printDC, const QRMPrintSettingEX* settings);
    ~CQRMNJob() override;

    int DoNotify() override;

    // 0, or an error (the page is then gone).
    virtual int AppendPrintRequest(CQRMPage* page);
    int SetNJobEnd();
    int RequestCancel();
    virtual int DoCancel(bool* jobRetry);
    virtual void UpdateStatusFromJob(uint32_t jobStatus);
    void UpdateEndStatus();
    void* GetHandle() const { return m_handle; }
    uint32_t GetNJobID() const;
    CQRMJob* GetJob() const;
    void SetJob(CQRMJob* job);
    bool IsNJobEnd() const;
    bool IsCancelDone() const;
    HDC GetPrintDC() const { return m_hPrintDC; }
    QRMPrintCompletionCallback GetNotifyCallback() const { return m_pCallback; }
    bool IsAllPageNotified();
    void CountPages(int* unfinished, int* spooled);
    int GetSpooledPageCount();
    void DetachAllPages();
    void CancelWaitingPages();
    bool IsAllPageEnded();
    std::vector<CQRMPage*> PageList() const;

private:
    CQRMNJob(CQRMPrintProcessor* processor, CQRMPrinter* printer, void* handle, const DEVMODEW* devmode,
             QRMPrintCompletionCallback callback, HDC printDC);
    void SetNJobID(uint32_t id);

    void* m_handle;
    mutable std::shared_mutex m_idLock;
    uint32_t m_nNJobID = 0;
    mutable std::shared_mutex m_jobLock;
    CQRMJob* m_pJob = nullptr;
    QRMPrintCompletionCallback m_pCallback;
    HDC m_hPrintDC;
    mutable std::shared_mutex m_flagLock;  // NJob end, cancel done, notified count
    bool m_bNJobEnd = false;
    bool m_bCancelDone = false;
    int m_nNotifiedPages = 0;
    mutable std::shared_mutex m_pageListLock;
    std::vector<CQRMPage*> m_pages;  // not owned
};
