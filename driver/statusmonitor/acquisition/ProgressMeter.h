// CProgressMeter: follows the print jobs that the status window watches through the job-progress
// module (CProgressModule): a list of watched jobs, one worker thread that opens the module on
// the current job, copies its information into a record the window reads, posts messages when
// the status or a wait reason changes, and carries the window's commands to the module.
// CProgressInfo holds one progress record for its owner.
#pragma once

#include "driver/statusmonitor/acquisition/ProgressModule.h"
#include "driver/statusmonitor/acquisition/RyxApi.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include "platform/handles.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

constexpr UINT WM_PROGRESSIF_STATUS = WM_USER + 30;
constexpr UINT WM_PROGRESSIF_WAIT = WM_USER + 31;
constexpr UINT WM_NOTIFY_JOBINIT = WM_USER + 32;
constexpr UINT WM_PRINT_NOTIFY = WM_USER + 33;

// Information types of the job-progress module.
enum : DWORD {
    QYM_JOBINFO_IDENTIFICATION = 3,
    QYM_JOBINFO_HOSTINFO = 4,
    QYM_JOBINFO_PAPER = 21,
    QYM_JOBINFO_INKSET = 22,
    QYM_JOBINFO_DOCUMENT = 23,
    QYM_JOBINFO_PAPERSOURCE = 24,
    QYM_JOBINFO_MEDIATYPE = 25,
    QYM_JOBINFO_PAPERSIZE = 26,
    QYM_JOBINFO_JOBSTATUS = 101,
    QYM_JOBINFO_SHEETS = 102,
    QYM_JOBINFO_PROGRESS = 103,
    QYM_JOBINFO_104 = 104,
    QYM_JOBINFO_COMMAND = 201,
    QYM_JOBINFO_DELREASON = 202,
    QYM_JOBINFO_WAITREASON = 203,
};
enum : DWORD { QYM_COMMAND_NONE = 0, QYM_COMMAND_PAUSE = 1, QYM_COMMAND_RESUME = 2, QYM_COMMAND_DELETE = 3 };
enum : DWORD {
    QYM_WAIT_MEDIA = 0x2,
    QYM_WAIT_JOBINFO = 0x4,
    QYM_WAIT_INKSET = 0x8,
    QYM_WAIT_REMAINPAPER = 0x2000,
    QYM_WAIT_ACKNOWLEDGE = 0x80000000u,
};

// The progress record (600 bytes in both builds).
struct PROGRESS_JOB_INFO {
    DWORD dwJobId;         // identification id
    DWORD dwParam;         // not 0: the job's progress is shown
    DWORD dwGenuineJobId;  // spooler job id
    WCHAR szDocument[64];
    WORD wJobPaper[3];
    WCHAR szPaperSource[64];
    WCHAR szMediaType[64];
    WCHAR szPaperSize[64];
    DWORD dwJobStatus;
    DWORD dwSheets[2];
    DWORD dwProgress[2];   // done, total
    DWORD bInfo104Valid;
    DWORD dwInfo104;
    BYTE HostInfo[34];     // a length byte, then the data
    DWORD dwHostInfoResult;
};
static_assert(sizeof(PROGRESS_JOB_INFO) == 600, "progress record");

// What GetJobHostInfo copies out (40 bytes).
struct PROGRESS_HOST_INFO {
    BYTE HostInfo[34];
    DWORD dwResult;
};
static_assert(sizeof(PROGRESS_HOST_INFO) == 40, "host information");

// The one wait reason the window shows of a set of wait bits (0 for none).
DWORD ChooseWaitReason(DWORD bits);

class CProgressMeter {
public:
    CProgressMeter();
    virtual ~CProgressMeter();
    CProgressMeter(const CProgressMeter&) = delete;
    CProgressMeter& operator=(const CProgressMeter&) = delete;

    // -1 without a lock; 0 when a printer or port is already set; 1 after finding the module.
    int Initialize(const wchar_t* printerName, const wchar_t* portName);
    // Stops this meter's worker and waits for it (sent messages are dispatched meanwhile).
    int Destroy();
    // Waits at most timeoutMs for the worker to end by itself (dispatching sent messages); true
    // when no worker runs any more.
    bool WaitForWorker(DWORD timeoutMs);
    // 1 added (the worker started when the meter was idle), 0 already watched.
    int AddPMJob(DWORD identificationId, DWORD param, DWORD spoolerJobId);
    int GetState();
    int GetJobStatus(PROGRESS_JOB_INFO* out);
    void CancelJob(DWORD identificationId, DWORD reason);
    // The status window's pause and resume (and any command) for a job (0: whichever runs).
    void SetCommand(DWORD identificationId, DWORD command, DWORD param);
    int GetWaitReason(DWORD* out);
    void ClearWaitReason(DWORD bits);
    // Kind 1: the notice window; kind 2: the wait bits cleared without the window.
    void SetOption(int kind, uintptr_t value);
    int GetNoticeWindow(HWND* out);
    DWORD GetCurrentJobId();
    void RemoveJob(DWORD identificationId);
    int GetJobHostInfo(PROGRESS_HOST_INFO* out);
    DWORD GetGenuineJobID(DWORD identificationId);
    DWORD GetIdentificationID(DWORD spoolerJobId);

    const CStmString& ModuleFileName() const { return m_strModule; }
    int32_t ModuleLevel() const { return m_nLevel; }
    const CStmString& ServiceName() const { return m_strService; }

private:
    struct JobEntry {
        DWORD dwJobId;
        DWORD dwParam;
        DWORD dwGenuineJobId;
    };
    struct Command {
        DWORD target = 0;
        DWORD command = QYM_COMMAND_NONE;
        DWORD param = 0;
    };
    struct InkSetId {
        WORD wICNum;
        WORD wOPIC[31];
    };
    static_assert(sizeof(InkSetId) == 64, "ink-set ids");

    static DWORD WINAPI ThreadProc(void* self);
    void ProgressMain();
    bool IsJobRemaining();
    void DeleteOldestJob();
    void ProgressMeterProc(DWORD w);
    int ReceiveJobInfo(DWORD w);
    int ReceiveJobStatus();
    void SetJobHostInfo();
    int CheckWaitReason(DWORD w);
    int SendJobCommand(DWORD w);
    void NotifyReceiveStatus(DWORD w);
    bool HasCommand();
    BOOL ReadInfo(DWORD type, void* buffer, DWORD size, DWORD* got = nullptr);
    BOOL WriteInfo(DWORD type, DWORD value);
    // Waits for the worker (or up to timeoutMs), dispatching messages sent to this thread.
    bool JoinWorker(DWORD timeoutMs);

    CStmCriticalSection m_lock;
    std::vector<JobEntry> m_JobArray;
    PROGRESS_JOB_INFO m_JobInfo{};
    bool m_bJobInfoValid = false;
    Command m_command;
    bool m_bJobsRemaining = false;
    DWORD m_dwWaitReason = 0;
    CStmString m_strPrinter, m_strPort;
    DWORD m_dwStartWinJobID = 0;
    HANDLE m_hProgMeterIF = nullptr;  // the job-progress module's handle, closed by its QYMA_Close
    DWORD m_dwJobId = 0;
    kv::platform::UniqueHandle m_hThread;
    std::atomic<DWORD> m_dwThreadId{0};
    HWND m_hNoticeWnd = nullptr;
    DWORD m_dwWaitClear = 0;
    bool m_bDebugProgress = false;
    DWORD m_dwLastWinJobID = 0;
    DWORD m_dwDisconnectRecoverCount = 0;
    InkSetId m_InkSetID{};
    CStmString m_strModule;
    int32_t m_nLevel = 1;
    CStmString m_strService;
    // This meter's stop flag (one meter's Destroy stops no other).
    std::atomic<bool> m_bThreadAbort{false};
    CProgressModule* m_pModule = nullptr;  // the worker's, while it runs
};

class CProgressInfo {
public:
    void SetProgressData(const PROGRESS_JOB_INFO& record);
    // 1 and the record when valid and shown (dwParam not 0) or forced; else 0 and zeros.
    int GetProgressData(PROGRESS_JOB_INFO* out, int force);
    DWORD m_dwOwnerFlag1 = 0;  // read and written by the owner only
    DWORD m_dwOwnerFlag2 = 0;

private:
    PROGRESS_JOB_INFO m_record{};
    bool m_bValid = false;
};
