// One job folder carried through the SDK as one SDK job (CJobSection), one page bitmap of it
// (CPage). Each step of the printer job's print pass does the first thing still missing:
// convert the job's DEVMODE, begin the SDK job, then switch the status monitor off, request
// every page not yet requested, and end the job once the folder is complete. Completions
// delete printed pages and, at the job's end, hand the folder back.
#pragma once

#include "station/printmanager/engine/JobRecords.h"
#include "station/printmanager/yot/PMYotAccessor.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The settings file's `no_del_file` (section `config`); 0 when it cannot be read.
int ReadKeepFilesFlag();

class CPage {
public:
    CPage(std::wstring printerName, int spoolJobId, int pageNumber);
    // The page file and its taken-over form ("RN" appended); reads the keep-files flag.
    void MakeFilePath(const std::wstring& folder, std::wstring& pageFile, std::wstring& takenFile);
    // 0 without anything done when already requested; -1 when the file cannot be taken over;
    // else the request's result. A page whose file was taken over by an earlier request that
    // failed is requested from the taken-over file.
    int PrintRequest(IPrintSdk& sdk, void* printer, uint32_t sdkJobId, const std::wstring& folder, uint32_t& pageId);
    // Marks the page printed; its taken-over file is deleted when the page printed (a failed or
    // cancelled page keeps it) and files are not kept.
    void PrintComplete(const std::wstring& folder, const QRMPrintCompletionData& completion);
    int PageNumber() const { return m_nPageNo; }
    uint32_t PageId() const { return m_nPageID; }
    bool Printed() const { return m_bPrinted != 0; }

private:
    std::wstring m_strPrinterName;
    int m_nSpoolJobID;
    int m_nPageNo;
    uint32_t m_nPageID = 0;
    int m_bPrinted = 0;
    int m_bKeepFiles = 0;
};

class CJobSection {
public:
    // The folder of a job of that standard queue; the SDK calls go through sdk, completions to
    // the callback given to QRM_BeginJob.
    CJobSection(std::wstring folder, std::wstring printerName, IPrintSdk& sdk, QRMPrintCompletionCallback callback);
    ~CJobSection();
    CJobSection(const CJobSection&) = delete;
    CJobSection& operator=(const CJobSection&) = delete;

    void UpdateJob(const JOB_FOLDER_INFO& info, int spoolJobId);
    // One step; 0 when it succeeded or there was nothing to do, else the failing result (-1:
    // a file not ready yet; -100: the DEVMODE could not be converted).
    int PrintRequest(void* printer, CPMYotAccessor& accessor, int& stmOff, int& printing);
    int CancelJob(void* printer, int& begun);
    void NotifyPrintCompletion(const QRMPrintCompletionData& completion, std::wstring& folder);
    void DeleteJob(std::wstring& folder);
    void GetListJobInfo(JOB_LIST_INFO& info);

    uint32_t SdkJobId() const { return m_nJobID_SDK; }
    const std::wstring& FolderPath() const { return m_strFolder; }
    bool Ended() const { return m_bEndJob != 0; }
    bool Cancelled() const { return m_bCancel != 0; }
    size_t PageCount();

private:
    int ConvertDevMode(CPMYotAccessor& accessor);

    std::wstring m_strPrinterName;
    std::wstring m_strFolder;
    IPrintSdk& m_sdk;
    QRMPrintCompletionCallback m_callback;
    uint32_t m_nJobID_SDK = 0;
    int m_nSpoolJobID = 0;
    int m_bEndOfDocument = 0;
    int m_bEndJob = 0;
    int m_bCancel = 0;
    int m_bDevmodeConv = 0;
    DEVMODEW* m_pDevMode = nullptr;  // the accessor's; freed with it
    CPMYotAccessor* m_pAccessor = nullptr;
    int nPagePrinted = 0;
    std::mutex m_lock;  // the pages and the page map
    std::vector<std::unique_ptr<CPage>> m_vecPage;
    std::map<uint32_t, CPage*> m_mapPage;
};
