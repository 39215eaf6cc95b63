#include "station/sdk/QRMCallbackMgr.h"

#include "common/ZULLog.h"
#include "station/sdk/QRMApplicationCall.h"
#include "station/sdk/QRMErrors.h"

#include <new>
#include <vector>

namespace {
const char* TypeName(int32_t type)
{
    switch (type) {
    case TYPE_EVENT:
        return "TYPE_EVENT";
    case TYPE_FINISH_PRINT:
        return "TYPE_FINISH_PRINT";
    case TYPE_FINISH_MAINTENANCE:
        return "TYPE_FINISH_MAINTENANCE";
    case TYPE_FINISH_INITIALIZE:
        return "TYPE_FINISH_INITIALIZE";
    case TYPE_CHANGE_STATE:
        return "TYPE_CHANGE_STATE";
    default:
        return nullptr;
    }
}
}  // namespace

QRMCallbackRecord MakeCallbackRecord(size_t size)
{
    QRMCallbackRecord record(new uint8_t[size ? size : 1]());
    return record;
}

CQRMCallbackInfo::CQRMCallbackInfo(int32_t clientId, void* function, Process preprocess, Process postprocess)
    : m_nClientID(clientId), m_pFunction(function), m_preprocess(std::move(preprocess)),
      m_postprocess(std::move(postprocess))
{
}

void CQRMCallbackInfo::SetCallbackInfo(int32_t clientId, void* function, Process preprocess, Process postprocess)
{
    m_nClientID = clientId;
    m_pFunction = function;
    m_preprocess = std::move(preprocess);
    m_postprocess = std::move(postprocess);
}

void CQRMCallbackInfo::GetCallbackInfo(int32_t* clientId, void** function, Process* preprocess,
                                       Process* postprocess) const
{
    if (clientId) *clientId = m_nClientID;
    if (function) *function = m_pFunction;
    if (preprocess) *preprocess = m_preprocess;
    if (postprocess) *postprocess = m_postprocess;
}

CQRMCallbackMgr::~CQRMCallbackMgr()
{
    ZUL_LOG(5, "IN");
    CQRMThread thread;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_closing = true;
        m_queue.clear();
        thread = std::move(m_thread);
    }
    if (thread.joinable()) {
        if (thread.IsCurrent()) {
            thread.detach();  // destroyed from a callback: the thread ends after it returns
        } else {
            thread.join();
        }
    }
    ZUL_LOG(5, "OUT");
}

BOOL CQRMCallbackMgr::AddCallback(const CQRMCallbackInfo& info, int32_t type, QRMCallbackRecord record)
{
    ZUL_LOG(5, "IN");
    BOOL bResult = FALSE;
    try {
        auto entry = std::make_unique<Entry>(Entry{info, type, std::move(record)});
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_closing) {
            ZUL_LOG(5, "OUT %d", bResult);
            return FALSE;
        }
        m_queue.push_back(std::move(entry));
        if (m_running) {
            ZUL_LOG(5, "Running");
            bResult = TRUE;
        } else {
            ZUL_LOG(5, "Run CallbackThreadProc");
            // The last delivery thread found the queue empty and is ending.
            if (m_thread.joinable()) m_thread.join();
            try {
                m_running = true;
                m_thread = CQRMThread([this] { DoCallback(); });
                bResult = TRUE;
            } catch (const std::system_error&) {
                ZUL_LOG(1, "Error : %d", QRMERROR_DETAIL_THREAD);
                m_running = false;  // the entry goes out with the next successful start
            }
        }
    } catch (const std::bad_alloc&) {
        ZUL_LOG(1, "Error : %d", QRMERROR_DETAIL_OUT_OF_MEMORY);
        bResult = FALSE;
    }
    ZUL_LOG(5, "OUT %d", bResult);
    return bResult;
}

void CQRMCallbackMgr::Deliver(Entry& entry)
{
    void* record = entry.record.get();
    if (entry.info.Preprocess()) {
        try {
            entry.info.Preprocess()(record);
        } catch (...) {
            ZUL_LOG(1, "error occurred at callback preprocess.");
        }
    }
    void* function = entry.info.GetCallbackFunction();
    const char* name = TypeName(entry.type);
    if (function != nullptr && name != nullptr) {
        try {
            ZUL_LOG(3, "IN : %s", name);
            // Stack pointer checked around the application's CALLBACK function.
            if (entry.type == TYPE_CHANGE_STATE) {
                QRMCallApplication(name, function, QRMConvention::Stdcall, 2, nullptr, record);
            } else {
                QRMCallApplication(name, function, QRMConvention::Stdcall, 1, record);
            }
            ZUL_LOG(3, "OUT : %s", name);
        } catch (...) {
            ZUL_LOG(1, "exception occurred at callback function. type:%d", entry.type);
        }
    }
    if (entry.info.Postprocess()) {
        try {
            entry.info.Postprocess()(record);
        } catch (...) {
            ZUL_LOG(1, "error occurred at callback postprocess.");
        }
    }
}

void CQRMCallbackMgr::DoCallback()
{
    ZUL_LOG(5, "IN");
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_threadId = GetCurrentThreadId();
    }
    for (;;) {
        std::unique_ptr<Entry> entry;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_queue.empty() || m_closing) {
                m_running = false;
                m_threadId = 0;
                break;
            }
            entry = std::move(m_queue.front());
            m_queue.pop_front();
        }
        Deliver(*entry);
        entry.reset();  // the record is freed with the entry
        if (m_afterDelivery) m_afterDelivery();
    }
    ZUL_LOG(5, "OUT");
}

void CQRMCallbackMgr::DelCallback(int32_t clientId)
{
    ZUL_LOG(5, "IN");
    std::vector<std::unique_ptr<Entry>> removed;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if (clientId == 0 || (*it)->info.IsClientID(clientId)) {
                removed.push_back(std::move(*it));
                it = m_queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    // A finished operation's hold (lock target, keep-awake count) is given back by its
    // post-process, delivered or not.
    for (auto& entry : removed) {
        if ((entry->type == TYPE_FINISH_MAINTENANCE || entry->type == TYPE_FINISH_INITIALIZE) &&
            entry->info.Postprocess()) {
            try {
                entry->info.Postprocess()(entry->record.get());
            } catch (...) {
                ZUL_LOG(1, "error occurred at callback postprocess.");
            }
        }
    }
    ZUL_LOG(5, "OUT");
}

size_t CQRMCallbackMgr::QueuedCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queue.size();
}

bool CQRMCallbackMgr::Running()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running;
}

DWORD CQRMCallbackMgr::DeliveryThreadId()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_threadId;
}
