// The spooler side of printing: owns the pages that one or more consecutive notification jobs
// hand over, places them into spooler documents, drives the documents' printing and
// monitoring, checks the loaded paper and the ink before printing, carries cancel, abort and
// retry down to its documents and pages, and derives its own end from its pages.
#pragma once

#include "station/machinecontrol/requests/MCRecords.h"
#include "station/sdk/QRMPrintRequestBase.h"

#include <mutex>
#include <vector>

class CQRMDocument;
class CQRMPage;

class CQRMJob : public CQRMPrintRequestBase {
public:
    static CQRMJob* CreateJob(CQRMPrintProcessor* processor, CQRMPrinter* printer, void* handle, const DEVMODEW* devmode,
                              HDC printDC, const QRMPrintSettingEX* settings);
    ~CQRMJob() override;

    int DoNotify() override;
    int DoAbortEventProcess() override;
    int DoRetryEventProcess() override;

    // 0, or -201 when the job has ended (the page is destroyed); on any error the page is gone.
    virtual int AppendPrintRequest(CQRMPage* page);
    virtual int SetJobEnd();
    virtual int DoPrintProcess(int32_t printerState);
    virtual int DoMonitorStatus(int32_t length, int32_t timeout, bool* top);
    virtual void UpdateStatusJI(const MC_JobInfo& info);
    virtual void UpdateEndStatus();
    virtual void CompletePrintingPage();
    CQRMDocument* GetCurrentDocument();
    CQRMDocument* GetNextPrintDocument();
    CQRMPage* GetPrintingPage();
    CQRMPage* GetEndPage();
    CQRMPage* GetNextUnplacedPage();
    void* GetHandle() const { return m_handle; }
    uint32_t GetJobID() const;
    bool IsJobEnd() const;
    HDC GetPrintDC() const { return m_hPrintDC; }
    CQRMDocument* FindDocument(const std::wstring& name);
    bool HasDocument(const std::wstring& name) { return FindDocument(name) != nullptr; }
    bool IsNoDocumentInSpooler();
    int CountFinishedPages();
    bool IsJobFinished();
    bool IsAllPageFinished(int* pageCount);
    std::shared_mutex& GetPageListLock() { return m_pageListLock; }
    bool GeneratePaperMismatch();
    bool IsForcePrint() const;
    void SetForcePrint(bool value);
    bool GenerateNonGenuineInk();
    bool IsNonGenuineInkChecked() const;
    void SetNonGenuineInkChecked(bool value);
    void CalcTimeout(bool* skipFirst, int32_t* total, int32_t* last, int32_t* timeout);
    void CountPages(int* unfinished, int* spooled);
    std::vector<CQRMDocument*> Documents() const;
    std::vector<CQRMPage*> PageList() const;

private:
    CQRMJob(CQRMPrintProcessor* processor, CQRMPrinter* printer, void* handle, const DEVMODEW* devmode, HDC printDC);
    void SetJobID(uint32_t id);

    void* m_handle;
    mutable std::shared_mutex m_idLock;
    uint32_t m_nJobID = 0;
    HDC m_hPrintDC;
    mutable std::shared_mutex m_endLock;
    bool m_bJobEnd = false;
    mutable std::shared_mutex m_pageListLock;
    std::vector<CQRMPage*> m_pages;  // owned
    mutable std::shared_mutex m_documentListLock;
    std::vector<CQRMDocument*> m_documents;  // owned
    std::mutex m_currentLock;
    CQRMDocument* m_pCurrentDocument = nullptr;
    mutable std::shared_mutex m_flagLock;  // force print, ink checked
    bool m_bForcePrint = false;
    bool m_bNonGenuineInkChecked = false;
};
