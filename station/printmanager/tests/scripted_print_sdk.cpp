#include "station/printmanager/tests/scripted_print_sdk.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace pmtest {

ScriptedPrintSdk::ScriptedPrintSdk() : m_thread([this] { Run(); }) {}

ScriptedPrintSdk::~ScriptedPrintSdk()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

int ScriptedPrintSdk::Take(const std::string& call)
{
    auto& queue = m_results[call];
    if (queue.empty()) return 0;
    const int r = queue.front();
    queue.pop_front();
    return r;
}

void ScriptedPrintSdk::Record(const std::wstring& call)
{
    m_calls.push_back(call);
    m_callThreads.push_back(::GetCurrentThreadId());
    m_changed.notify_all();
}

int ScriptedPrintSdk::OpenPrinterEx(const wchar_t* name, void** printer, QRMEventCallback onEvent,
                                    QRMFinishInitializeCallback onInitialize, uint32_t flags)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Record(L"OpenPrinterEx " + std::wstring(name) + L" " + std::to_wstring(flags));
    const int result = Take("OpenPrinterEx");
    if (result != 0) return result;
    void* handle = reinterpret_cast<void*>(m_nextHandle++);
    *printer = handle;
    m_open[handle] = name;
    m_onEvent[handle] = onEvent;
    m_onInitialize[handle] = onInitialize;
    return 0;
}

int ScriptedPrintSdk::ClosePrinter(void* printer)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Record(L"ClosePrinter " + std::to_wstring(reinterpret_cast<intptr_t>(printer)));
    m_open.erase(printer);
    return Take("ClosePrinter");
}

int ScriptedPrintSdk::InitializePrinter(void* printer, uint16_t flags)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Record(L"InitializePrinter " + std::to_wstring(flags));
    const int result = Take("InitializePrinter");
    if (result == 0 && m_initializeResult >= 0) {
        const QRMFinishInitializeCallback callback = m_onInitialize[printer];
        const uint32_t success = static_cast<uint32_t>(m_initializeResult);
        if (callback) {
            Post([=] {
                QRMFinishInitializeCallbackData data{};
                data.Handle = printer;
                data.InitializeFlag = flags;
                data.Result = success;
                callback(&data);
            });
        }
    }
    return result;
}

int ScriptedPrintSdk::GetPrinterStatus(void*, int32_t* status)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int result = Take("GetPrinterStatus");
    if (result == 0) *status = m_status;
    return result;
}

int ScriptedPrintSdk::BeginJob(void*, DEVMODEW*, uint32_t* jobId, QRMPrintCompletionCallback callback)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Record(L"BeginJob");
    m_completion = callback;
    const int result = Take("BeginJob");
    if (result == 0) *jobId = m_nextJob++;
    return result;
}

int ScriptedPrintSdk::PrintRequest(void*, uint32_t jobId, const wchar_t* pageFile, uint32_t* pageId)
{
    std::function<void()> hook;
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Record(L"PrintRequest " + std::to_wstring(jobId) + L" " + std::filesystem::path(pageFile).filename().wstring());
        result = Take("PrintRequest");
        if (result == 0) {
            *pageId = ++m_nextPage;
            m_pages[jobId].push_back(*pageId);
        }
        hook = m_hook;
    }
    if (hook) hook();
    return result;
}

int ScriptedPrintSdk::EndJob(void* printer, uint32_t jobId)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Record(L"EndJob " + std::to_wstring(jobId));
    const int result = Take("EndJob");
    if (result == 0 && m_autoComplete >= 0) CompleteJob(printer, jobId, m_autoComplete);
    return result;
}

void ScriptedPrintSdk::CompleteJob(void* printer, uint32_t jobId, int outcome)
{
    if (m_completion) {
        const QRMPrintCompletionCallback callback = m_completion;
        for (const uint32_t page : m_pages[jobId]) {
            Post([=] {
                QRMPrintCompletionData data{};
                data.Handle = printer;
                data.nNJobID = jobId;
                data.nPageID = page;
                data.eCompleteObject = 1;
                data.eCompleteResult = outcome;
                callback(&data);
            });
        }
        Post([=] {
            QRMPrintCompletionData data{};
            data.Handle = printer;
            data.nNJobID = jobId;
            data.eCompleteObject = 0;
            data.eCompleteResult = outcome;
            callback(&data);
        });
    }
}

int ScriptedPrintSdk::CancelJob(void* printer, uint32_t jobId)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Record(L"CancelJob " + std::to_wstring(jobId));
    const int result = Take("CancelJob");
    if (result == 0 && m_cancelCompletes) CompleteJob(printer, jobId, QRM_PRINT_COMPLETE_RESULT_CANCEL);
    return result;
}

void ScriptedPrintSdk::SetCancelCompletes(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_cancelCompletes = on;
}

int ScriptedPrintSdk::SetPrinterInformation(void*, int32_t id, void* record)
{
    std::function<void(int32_t, int)> hook;
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Record(L"SetPrinterInformation " + std::to_wstring(id) + L" " +
               std::to_wstring(static_cast<QRMSTMInfo*>(record)->eSTM));
        result = Take("SetPrinterInformation");
        hook = m_informationHook;
    }
    if (hook) hook(id, -1);
    return result;
}

int ScriptedPrintSdk::GetPrinterInformation(void*, int32_t id, void* record)
{
    std::function<void(int32_t, int)> hook;
    int result = 0;
    const int slot = id == QRM_INFO_ID_CSICINFO ? static_cast<int>(*static_cast<const uint8_t*>(record)) : -1;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        Record(L"GetPrinterInformation " + std::to_wstring(id) + (slot >= 0 ? L" " + std::to_wstring(slot) : L""));
        result = Take("GetPrinterInformation");
        const auto failure = m_informationFailure.find(id);
        if (result == 0 && failure != m_informationFailure.end()) result = failure->second;
        const auto found = m_information.find({id, slot});
        if (result == 0 && found != m_information.end())
            std::copy(found->second.begin(), found->second.end(), static_cast<uint8_t*>(record));
        hook = m_informationHook;
    }
    if (hook) hook(id, slot);
    return result;
}

int ScriptedPrintSdk::ResetEventEx(void*, int32_t eventCode, int32_t button)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Record(L"ResetEventEx " + std::to_wstring(eventCode) + L" " + std::to_wstring(button));
    return Take("ResetEventEx");
}

void ScriptedPrintSdk::SetInformation(int32_t id, std::vector<uint8_t> bytes, int slot)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_information[{id, slot}] = std::move(bytes);
}

void ScriptedPrintSdk::FailInformation(int32_t id, int result)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (result == 0)
        m_informationFailure.erase(id);
    else
        m_informationFailure[id] = result;
}

void ScriptedPrintSdk::SetInformationHook(std::function<void(int32_t, int)> hook)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_informationHook = std::move(hook);
}

void ScriptedPrintSdk::Script(const std::string& call, std::deque<int> results)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto& queue = m_results[call];
    queue.insert(queue.end(), results.begin(), results.end());
}

void ScriptedPrintSdk::SetStatus(int status)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_status = status;
}

void ScriptedPrintSdk::SetInitializeResult(int result)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_initializeResult = result;
}

void ScriptedPrintSdk::SetAutoComplete(int result)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_autoComplete = result;
}

void ScriptedPrintSdk::DeliverPrint(const QRMPrintCompletionData& data)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const QRMPrintCompletionCallback callback = m_completion;
    Post([=] {
        QRMPrintCompletionData copy = data;
        if (callback) callback(&copy);
    });
}

void ScriptedPrintSdk::DeliverEvent(void* printer, const QRMEventCallbackData& data)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const QRMEventCallback callback = m_onEvent[printer];
    Post([=] {
        QRMEventCallbackData copy = data;
        copy.Handle = printer;
        if (callback) callback(&copy);
    });
}

void ScriptedPrintSdk::Post(std::function<void()> work)
{
    m_work.push_back(std::move(work));
    m_changed.notify_all();
}

void ScriptedPrintSdk::Drain()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait_for(lock, std::chrono::seconds(120), [this] { return m_work.empty() && m_busy == 0; });
}

void ScriptedPrintSdk::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || !m_work.empty(); });
        if (m_work.empty()) return;
        std::function<void()> work = std::move(m_work.front());
        m_work.pop_front();
        ++m_busy;
        lock.unlock();
        work();
        lock.lock();
        --m_busy;
        m_changed.notify_all();
    }
}

void ScriptedPrintSdk::SetRequestHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_hook = std::move(hook);
}

std::vector<std::wstring> ScriptedPrintSdk::TakeCalls()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::wstring> out;
    out.swap(m_calls);
    m_callThreads.clear();
    return out;
}

DWORD ScriptedPrintSdk::CallThread(const std::wstring& prefix) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (size_t i = 0; i < m_calls.size(); ++i)
        if (m_calls[i].compare(0, prefix.size(), prefix) == 0) return m_callThreads[i];
    return 0;
}

std::vector<std::wstring> ScriptedPrintSdk::Calls() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_calls;
}

int ScriptedPrintSdk::Count(const std::wstring& prefix) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    int n = 0;
    for (const auto& c : m_calls)
        if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

bool ScriptedPrintSdk::WaitFor(const std::function<bool()>& predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        lock.unlock();
        if (predicate()) return true;
        lock.lock();
        if (std::chrono::steady_clock::now() >= deadline) return false;
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
    }
}

std::vector<void*> ScriptedPrintSdk::OpenPrinters() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<void*> out;
    for (const auto& [handle, name] : m_open) out.push_back(handle);
    return out;
}

QRMPrintCompletionCallback ScriptedPrintSdk::Completion() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_completion;
}

}  // namespace pmtest
