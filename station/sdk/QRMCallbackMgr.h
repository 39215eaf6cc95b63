// Callback delivery: notifying code queues a callback with its record and returns at once; one
// delivery thread per process calls the application's functions one at a time, in queue order,
// without the manager's lock held (so they may call back into the SDK and queue more).
#pragma once

#include "station/sdk/QRMThread.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

// Callback types.
enum CallbackType : int32_t {
    TYPE_EVENT = 1,               // function(record)
    TYPE_FINISH_PRINT = 2,        // function(record)
    TYPE_FINISH_MAINTENANCE = 3,  // function(record)
    TYPE_FINISH_INITIALIZE = 4,   // function(record)
    TYPE_CHANGE_STATE = 5,        // function(null, record)
};

// The application's functions, as registered when a printer is opened.
typedef void(CALLBACK* QRMRecordCallback)(void* record);
typedef void(CALLBACK* QRMChangeStateCallback)(void* reserved, void* record);

// A record handed to the manager: an owned heap block the application reads.
using QRMCallbackRecord = std::unique_ptr<uint8_t[]>;
// A record of `size` zeroed bytes.
QRMCallbackRecord MakeCallbackRecord(size_t size);

// One registered callback (one per type and printer handle).
class CQRMCallbackInfo {
public:
    using Process = std::function<void(void* record)>;

    CQRMCallbackInfo() = default;
    CQRMCallbackInfo(int32_t clientId, void* function, Process preprocess, Process postprocess);
    virtual ~CQRMCallbackInfo() = default;
    CQRMCallbackInfo(const CQRMCallbackInfo&) = default;
    CQRMCallbackInfo& operator=(const CQRMCallbackInfo&) = default;

    virtual void SetCallbackInfo(int32_t clientId, void* function, Process preprocess, Process postprocess);
    virtual void GetCallbackInfo(int32_t* clientId, void** function, Process* preprocess, Process* postprocess) const;
    virtual int32_t GetClientID() const { return m_nClientID; }
    virtual bool IsClientID(int32_t clientId) const { return clientId == m_nClientID; }
    virtual void* GetCallbackFunction() const { return m_pFunction; }

    const Process& Preprocess() const { return m_preprocess; }
    const Process& Postprocess() const { return m_postprocess; }

private:
    int32_t m_nClientID = 0;
    void* m_pFunction = nullptr;
    Process m_preprocess;
    Process m_postprocess;
};

class CQRMCallbackMgr {
public:
    CQRMCallbackMgr() = default;
    // Stops taking callbacks, frees the queued ones and waits for the delivery thread to end
    // (not when the destructor runs on that thread itself).
    ~CQRMCallbackMgr();
    CQRMCallbackMgr(const CQRMCallbackMgr&) = delete;
    CQRMCallbackMgr& operator=(const CQRMCallbackMgr&) = delete;

    // Queues a callback; the record passes to the manager. TRUE when queued and a delivery
    // thread runs or was started.
    BOOL AddCallback(const CQRMCallbackInfo& info, int32_t type, QRMCallbackRecord record);
    // Removes a client's queued callbacks (0: every client). A removed finish-maintenance or
    // finish-initialise callback still runs its post-process (it gives back what the finished
    // operation held); the others go without a call.
    void DelCallback(int32_t clientId);

    // Queued callbacks not yet taken by the delivery thread.
    size_t QueuedCount();
    // Whether a delivery thread exists now.
    bool Running();
    // The delivery thread's id while one runs (0 otherwise).
    DWORD DeliveryThreadId();
    // Run on the delivery thread after each delivery has ended (set once, before any delivery).
    void SetAfterDelivery(std::function<void()> after) { m_afterDelivery = std::move(after); }

private:
    std::function<void()> m_afterDelivery;
    struct Entry {
        CQRMCallbackInfo info;
        int32_t type;
        QRMCallbackRecord record;
    };
    void DoCallback();
    static void Deliver(Entry& entry);

    std::mutex m_lock;
    std::list<std::unique_ptr<Entry>> m_queue;
    bool m_running = false;
    bool m_closing = false;
    CQRMThread m_thread;
    DWORD m_threadId = 0;
};
