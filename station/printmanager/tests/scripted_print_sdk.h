// The print-job SDK as a script for the print manager's engine: every call recorded, results
// taken from queues (0 when empty), job and page ids handed out in order, and the SDK's
// callbacks (initialisation and print completions) delivered on a thread of its own, one at a
// time, as the real SDK does. A hook runs inside every page request, so a test can deliver a
// completion in the middle of a print pass.
#pragma once

#include "station/printmanager/engine/JobRecords.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pmtest {

class ScriptedPrintSdk : public IPrintManagerSdk {
public:
    ScriptedPrintSdk();
    ~ScriptedPrintSdk() override;

    int OpenPrinterEx(const wchar_t* name, void** printer, QRMEventCallback onEvent,
                      QRMFinishInitializeCallback onInitialize, uint32_t flags) override;
    int ClosePrinter(void* printer) override;
    int InitializePrinter(void* printer, uint16_t flags) override;
    int GetPrinterStatus(void* printer, int32_t* status) override;
    int BeginJob(void* printer, DEVMODEW* devMode, uint32_t* jobId, QRMPrintCompletionCallback callback) override;
    int PrintRequest(void* printer, uint32_t jobId, const wchar_t* pageFile, uint32_t* pageId) override;
    int EndJob(void* printer, uint32_t jobId) override;
    int CancelJob(void* printer, uint32_t jobId) override;
    int SetPrinterInformation(void* printer, int32_t id, void* record) override;
    // Copies the record set for the id (for 107, for the slot in the record's first byte);
    // recorded as "GetPrinterInformation <id>" (107: "GetPrinterInformation 107 <slot>").
    int GetPrinterInformation(void* printer, int32_t id, void* record) override;
    // Recorded as "ResetEventEx <code> <button>".
    int ResetEventEx(void* printer, int32_t eventCode, int32_t button) override;

    // Results of the next calls of that name ("OpenPrinterEx", "InitializePrinter", "BeginJob",
    // "PrintRequest", "EndJob", "CancelJob", "SetPrinterInformation", "GetPrinterStatus",
    // "GetPrinterInformation", "ResetEventEx").
    void Script(const std::string& call, std::deque<int> results);
    void SetStatus(int status);
    // The record an information id reads (slot: of id 107, else -1); a failing result for the
    // id alone (0 again: it succeeds).
    void SetInformation(int32_t id, std::vector<uint8_t> bytes, int slot = -1);
    void FailInformation(int32_t id, int result);
    // Runs inside each information call, read or set (id, slot or -1), on the caller's thread,
    // before it returns.
    void SetInformationHook(std::function<void(int32_t, int)> hook);
    // After a successful QRM_InitializePrinter the initialisation completion follows with this
    // result (1 success, 0 failure); -1: none follows.
    void SetInitializeResult(int result);
    // After a successful QRM_EndJob the completion of every requested page and then of the
    // job follow, with this result (-1: nothing follows; the test delivers).
    void SetAutoComplete(int result);
    // With `on`, a successful QRM_CancelJob is followed, as the SDK ends a cancelled job, by the
    // completion of every requested page of the job and then of the job, cancelled.
    void SetCancelCompletes(bool on);
    // Delivers on the callback thread; Drain waits until everything queued was delivered.
    void DeliverPrint(const QRMPrintCompletionData& data);
    void DeliverEvent(void* printer, const QRMEventCallbackData& data);
    void Drain();
    // Runs inside each page request, on the caller's thread, before it returns.
    void SetRequestHook(std::function<void()> hook);

    std::vector<std::wstring> TakeCalls();
    std::vector<std::wstring> Calls() const;
    int Count(const std::wstring& prefix) const;
    // The thread that made the first call of that prefix (0: none yet).
    DWORD CallThread(const std::wstring& prefix) const;
    // Waits (bounded, 120 s, for a stuck engine only) until the predicate over the calls holds.
    bool WaitFor(const std::function<bool()>& predicate);
    std::vector<void*> OpenPrinters() const;
    QRMPrintCompletionCallback Completion() const;

private:
    int Take(const std::string& call);
    // Under m_lock: the completions of the job's requested pages and then of the job, with the
    // outcome, queued for the callback thread.
    void CompleteJob(void* printer, uint32_t jobId, int outcome);
    void Record(const std::wstring& call);
    void Post(std::function<void()> work);
    void Run();

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::string, std::deque<int>> m_results;
    std::vector<std::wstring> m_calls;
    std::vector<DWORD> m_callThreads;  // the thread of each call
    std::map<void*, std::wstring> m_open;
    std::map<void*, QRMEventCallback> m_onEvent;
    std::map<void*, QRMFinishInitializeCallback> m_onInitialize;
    std::map<uint32_t, std::vector<uint32_t>> m_pages;  // job -> requested page ids
    QRMPrintCompletionCallback m_completion = nullptr;
    int m_status = 0;
    int m_initializeResult = 1;
    int m_autoComplete = -1;
    bool m_cancelCompletes = false;
    uint32_t m_nextJob = 77;
    uint32_t m_nextPage = 100;
    intptr_t m_nextHandle = 1;
    std::function<void()> m_hook;
    std::map<std::pair<int32_t, int>, std::vector<uint8_t>> m_information;
    std::map<int32_t, int> m_informationFailure;
    std::function<void(int32_t, int)> m_informationHook;

    std::deque<std::function<void()>> m_work;
    size_t m_busy = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace pmtest
