// The print manager's queue for one standard printer queue: a thread that takes in the job
// folders the controller hands over (one spool job per folder) and runs print passes, which
// initialise the printer once, apply the batching rule, advance every spool job by one step
// and handle the completions that arrived meanwhile.
#pragma once

#include "platform/handles.h"
#include "platform/spooler.h"
#include "station/printmanager/engine/PrinterStatus.h"
#include "station/printmanager/engine/SpoolJob.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The values of the main window handed on unchanged to each printer job and its status dialog.
struct GARROWAY_DISPLAY_SETTINGS {
    int32_t nValue1 = 0;
    int32_t nValue2 = 0;
    wchar_t chValue = 0;
};

struct PrinterJobParams {
    std::wstring strExPrinterName;  // the edition-B queue
    std::wstring strLinkId;
    std::wstring strPrinterName;    // the standard queue
    void* hSdkPrinter = nullptr;    // from QRM_OpenPrinterEx
    HWND hMainWnd = nullptr;        // receives 0x402 and 0x403
    const std::vector<PAPER_TYPE_INFO>* pPaperTypes = nullptr;
    GARROWAY_DISPLAY_SETTINGS display;
    int nLanguageId = 0;
};

class CPrinterJob {
public:
    // Deletes a job folder whose job has ended (the controller's DeleteJobFolder).
    using DeleteFolderFn = std::function<void(const std::wstring& folder)>;

    // Null when the settings file cannot be resolved, the edition-B queue cannot be opened or
    // the accessor not set up (each logged). accessor: one already set up, or null to make and
    // set up the driver's for the standard queue. completion: given to QRM_BeginJob.
    static std::unique_ptr<CPrinterJob> Create(const PrinterJobParams& params, IPrintManagerSdk& sdk,
                                               QRMPrintCompletionCallback completion, DeleteFolderFn deleteFolder,
                                               std::unique_ptr<CPMYotAccessor> accessor = nullptr);
    // Ends the thread (when Stop has not) and lets the jobs still listed go, their folders kept:
    // each is cancelled at the SDK printer while that is open (a job destroyed without Stop),
    // and its document's job of the edition-B queue is deleted.
    ~CPrinterJob();
    CPrinterJob(const CPrinterJob&) = delete;
    CPrinterJob& operator=(const CPrinterJob&) = delete;

    // Ends the thread before the SDK printer is closed: no print pass runs and no call is made
    // with the SDK printer from now on (the destructor makes none either), while completions
    // still reach the job.
    void Stop();
    // Takes the list (null: none) and wakes the thread.
    void AddNewJobInfo(std::unique_ptr<std::vector<JOB_FOLDER_INFO>> list);
    // Wakes the thread for a pass (the main window's one-second timer, through the controller).
    void Wake();
    void NotifyInitializeCompletion(const QRMFinishInitializeCallbackData& data);
    // Stored while a pass makes requests, else handled at once; folder: the folder of a whole
    // job that completed and may be deleted, else empty.
    void NotifyPrintCompletion(const QRMPrintCompletionData& data, std::wstring& folder);
    // 1 when every cancel succeeded, else 0; folders: those of jobs not yet begun at the SDK.
    int CancelJob(const std::vector<int>& ids, std::vector<std::wstring>& folders);
    int GetListJobInfo(std::vector<JOB_LIST_INFO>& list);
    int GetJobCount();

    const std::wstring& LinkId() const { return m_strLinkId; }
    const std::wstring& PrinterName() const { return m_strPrinterName; }
    const std::wstring& ExPrinterName() const { return m_strExPrinterName; }
    void* SdkPrinter() const { return m_hSdkPrinter; }
    CPrinterStatus& Status() { return m_status; }
    // The print-state flags (for the window and tests).
    int Printing();
    int StatusMonitorOff();
    // Print passes run so far (each way out of a pass counts).
    int Passes() const { return m_nPasses.load(); }

private:
    CPrinterJob(const PrinterJobParams& params, IPrintManagerSdk& sdk, QRMPrintCompletionCallback completion,
                DeleteFolderFn deleteFolder);
    bool Start(std::unique_ptr<CPMYotAccessor> accessor);
    void UpdateJobInfoThreadProc();
    void TakeIn(const std::vector<JOB_FOLDER_INFO>& list);
    void DoPrint();
    bool PrintWaitCheck();
    void PrintCompletion(const QRMPrintCompletionData& data, std::wstring& folder);
    void CheckStatusDialog();
    CSpoolJob* FindSpoolJob(const std::wstring& folder);  // under the spool-job lock
    void RemoveSpoolJob(CSpoolJob* job);                   // under the spool-job lock
    void PostMain(UINT message, LPARAM lParam) const;
    void PostResult(int result, const std::wstring& document) const;

    int m_nSpoolJobCounter = 0;
    std::wstring m_strLinkId;
    std::wstring m_strPrinterName;
    std::wstring m_strExPrinterName;
    void* m_hSdkPrinter;
    bool m_bStopped = false;  // Stop ran: the SDK printer is not used any more
    kv::platform::SpoolerPrinter m_hOSPrinter;
    IPrintManagerSdk& m_sdk;
    QRMPrintCompletionCallback m_completion;
    DeleteFolderFn m_deleteFolder;

    std::mutex m_pendingLock;
    std::deque<std::unique_ptr<std::vector<JOB_FOLDER_INFO>>> m_pending;
    std::mutex m_spoolLock;
    std::vector<std::unique_ptr<CSpoolJob>> m_spoolJobs;
    std::mutex m_completionFlagLock;
    int m_bRequest = 0;
    std::mutex m_storedLock;
    std::vector<QRMPrintCompletionData> m_stored;

    kv::platform::UniqueHandle m_hStopEvent;
    kv::platform::UniqueHandle m_hWorkEvent;
    volatile LONG m_bStop = 0;
    std::thread m_thread;
    HWND m_hMainWnd;

    std::mutex m_initLock;
    int bInitializeCalled = 0;
    int bInitializeFinished = 0;

    std::mutex m_printStateLock;
    int io_bSTM_OFF = 0;
    int io_bPrinting = 0;
    int m_nTimerRunning = 0;
    int64_t m_nTimerStart = 0;
    int m_nWaitTimeout = 0;
    int m_nWaitCount = 0;

    std::unique_ptr<CPMYotAccessor> m_pAccessor;
    CPrinterStatus m_status;
    const std::vector<PAPER_TYPE_INFO>* m_pPaperTypes;
    GARROWAY_DISPLAY_SETTINGS m_display;
    int m_nLanguageId;
    std::atomic<int> m_nPasses{0};
};
