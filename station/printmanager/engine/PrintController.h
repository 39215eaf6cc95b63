// The spine of the print manager's engine: one printer job per standard queue linked to an
// edition-B queue, the hot folder's spool folder watched on a thread of its own (job folders
// taken over, listed per printer oldest first and handed to their printers when new or
// changed), the SDK's callbacks routed to their printer, and job folders deleted once their
// jobs ended.
#pragma once

#include "station/printmanager/engine/PrinterJob.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One edition-B queue as the main window lists them; bFound is set to 1 when its link was found.
struct PRINTER_LIST_INFO {
    wchar_t strPrinterName[kZULQueueTextChars];
    wchar_t strLinkId[kZULQueueTextChars];
    wchar_t strPortName[kZULQueueTextChars];
    int32_t bFound;
};

class CPrintController {
public:
    // The paper types of a standard queue in a language (GetYotItemList of the program).
    using PaperTypeSource = std::function<bool(const std::wstring& queue, int languageId, std::vector<PAPER_TYPE_INFO>& list)>;
    // Shows a message in a new message window (the program's CMessageDlg).
    using MessageSink = std::function<void(const std::wstring& text)>;

    CPrintController(IPrintManagerSdk& sdk, PaperTypeSource paperTypes, MessageSink messages = nullptr);
    ~CPrintController();
    CPrintController(const CPrintController&) = delete;
    CPrintController& operator=(const CPrintController&) = delete;

    // 1 when the folder watch runs, 0 on a fatal failure; count: printers whose link was found.
    int Initialize(HWND mainWnd, std::vector<PRINTER_LIST_INFO>& printers, const std::wstring& spoolFolder,
                   int languageId, const GARROWAY_DISPLAY_SETTINGS& display, int& count);
    void Finalize();
    int DoPrint();
    int GetJobCount();
    int GetListJobInfo(const std::wstring& linkId, std::vector<JOB_LIST_INFO>& list);
    int GetPrinterStatus(const std::wstring& linkId);
    int CancelJob(const std::wstring& linkId, const std::vector<int>& ids);
    void DispStatusWindow(const std::wstring& linkId);
    bool DeleteJobFolder(const std::wstring& folder);

    // The watch's seam: a change below the spool folder announced as if the system had
    // reported an added entry (the same settle, rescan and hand-over follow).
    void AnnounceChange();
    // Stops the watch (and waits for its thread), as message 0x416 asks.
    void StopMonitor();
    bool Monitoring() const;

    // Read-only views for the main window and tests.
    std::vector<std::wstring> LinkIds() const { return m_vecLinkId; }
    std::shared_ptr<CPrinterJob> FindJob(const std::wstring& linkId) const;
    std::shared_ptr<CPrinterJob> FindJobByHandle(void* printer) const;
    std::vector<JOB_FOLDER_INFO> JobFolders(const std::wstring& linkId);
    const std::vector<PAPER_TYPE_INFO>& PaperTypes() const { return m_vecPaperType; }
    // Rescans (the watch counts them).
    int Rescans() const { return m_nRescans.load(); }

    // The broken-registration text of a queue (string 130, the name cut to 30 characters and
    // "..." when longer).
    static std::wstring BrokenRegistrationText(const std::wstring& queueName);

    // The SDK's callbacks. Each runs in the controller that serves (Initialize to Finalize) and
    // does nothing while none does; Finalize returns only once none still runs in it.
    static void CALLBACK EventCallback(QRMEventCallbackData* data);
    static void CALLBACK InitializeCallback(QRMFinishInitializeCallbackData* data);
    static void __cdecl PrintCallback(QRMPrintCompletionData* data);
    // SDK callbacks running now (in any controller), and whether a controller serves them.
    static int CallbacksRunning();
    static bool ServingCallbacks();

private:
    int StartMonitor();
    void MonitorFolder();
    void UpdateFolderInfo();
    void NotifyToPrinter();
    std::wstring GetLinkIDFromJobFolder(const std::wstring& folder);
    JOB_FOLDER_INFO ReadJobFolderInfo(const std::wstring& folder);
    void AddJobInfoToNewList(const std::wstring& linkId, const JOB_FOLDER_INFO& info);
    void ShowMessage(const std::wstring& text);

    IPrintManagerSdk& m_sdk;
    PaperTypeSource m_paperTypes;
    MessageSink m_messages;
    HWND m_hMainWnd = nullptr;
    std::vector<PAPER_TYPE_INFO> m_vecPaperType;
    std::vector<std::wstring> m_vecLinkId;
    std::vector<void*> m_vecSdkPrinter;
    std::vector<std::shared_ptr<CPrinterJob>> m_vecPrinterJob;
    std::map<void*, std::shared_ptr<CPrinterJob>> m_mapJobByHandle;
    std::map<std::wstring, std::shared_ptr<CPrinterJob>> m_mapJobByLinkId;
    mutable std::mutex m_controllerLock;
    std::mutex m_jobInfoLock;
    std::map<std::wstring, std::vector<JOB_FOLDER_INFO>> m_mapJobFolders;
    std::map<std::wstring, std::unique_ptr<std::vector<JOB_FOLDER_INFO>>> m_mapNewJobInfo;  // pvecNewJobInfoList
    int m_nLanguageId = 0;
    GARROWAY_DISPLAY_SETTINGS m_display;
    std::wstring m_strSpoolFolder;
    std::thread m_watchThread;
    kv::platform::UniqueHandle m_hFolder;
    kv::platform::UniqueHandle m_hStopEvent;
    kv::platform::UniqueHandle m_hAnnounceEvent;
    std::atomic<HANDLE> m_hArmedEvent{nullptr};  // set by the watch once its first read is pending
    volatile LONG m_bStop = 0;
    std::atomic<bool> m_bMonitoring{false};
    int m_bKeepFiles = 0;
    std::atomic<int> m_nRescans{0};
    // The last rescan a wake asked for (clock milliseconds), and the least time between two.
    static constexpr uint64_t kWakeRescanMs = 1000;
    std::atomic<uint64_t> m_lastWakeRescanMs{0};
};

// Sorted insert, oldest creation time first; a record goes before records of equal time.
void AddJobInfo(std::vector<JOB_FOLDER_INFO>& list, const JOB_FOLDER_INFO& info);
// Pages 1 to N without a gap, counting on from the known count.
int GetPageCount(const std::wstring& folder, int known);
int IsJobEnd(const std::wstring& folder);
