// One job folder in a printer job's queue: the document an application printed to the
// edition-B queue. It reads the job description, takes the DEVMODE file over, owns the job
// section that drives the SDK job and, on a cancel, deletes the document's job from the
// edition-B queue's spooler.
#pragma once

#include "station/printmanager/engine/JobSection.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CSpoolJob {
public:
    // Completions of the section's SDK job go to the callback.
    CSpoolJob(std::wstring printerName, int spoolJobId, IPrintSdk& sdk, QRMPrintCompletionCallback callback);
    ~CSpoolJob();
    CSpoolJob(const CSpoolJob&) = delete;
    CSpoolJob& operator=(const CSpoolJob&) = delete;

    void UpdateJob(const JOB_FOLDER_INFO& info);
    int PrintRequest(void* printer, CPMYotAccessor& accessor, int& stmOff, int& printing);
    // Cancels the SDK job through the section and deletes the spooler job of the edition-B
    // queue (a failure there is logged only); the section's result. A null printer (the SDK
    // printer is closed, its jobs gone with it) cancels nothing at the SDK.
    int CancelJob(void* printer, HANDLE exQueue, int& begun);
    void NotifyPrintCompletion(const QRMPrintCompletionData& completion, std::wstring& folder);

    int SpoolJobId() const { return m_nSpoolJobID; }
    uint32_t SpoolerJobId() const { return m_dwJobID; }
    const std::wstring& DocumentName() const { return m_strDocName; }
    int PaperWidthMM() const { return m_nWidth; }
    const SYSTEMTIME& Submitted() const { return m_stSubmitted; }
    // The section's folder (empty without a section) and SDK job id (0 before its begin).
    std::wstring Folder();
    uint32_t SdkJobId();
    bool HasSection();
    // The page objects of the section (0 without one).
    size_t PageCount();
    // The section lets its pages go and gives its folder back; the section is deleted.
    void DeleteJob(std::wstring& folder);
    // A cancel of the section's SDK job was asked for and accepted.
    bool CancelAsked();
    void GetListJobInfo(JOB_LIST_INFO& info);

private:
    std::wstring m_strPrinterName;
    int m_nSpoolJobID;
    uint32_t m_dwJobID = 0;
    std::wstring m_strDocName;
    SYSTEMTIME m_stSubmitted{};
    int m_nWidth = 0;
    IPrintSdk& m_sdk;
    QRMPrintCompletionCallback m_callback;
    std::mutex m_lock;  // the sections
    std::vector<std::unique_ptr<CJobSection>> m_vecSection;
};
