// Reader of the debug-log channel: creates the channel's named objects, takes each record
// out of the shared buffer on its own thread and hands it on. Used by the logger program and,
// as a small library, by tests that assert what a call logged.
#pragma once

#include <windows.h>

#include "platform/handles.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvlayers {

struct LogRecord {
    int level = 0;
    uint32_t processId = 0;
    uint32_t threadId = 0;
    std::string text;  // ANSI code page, as written
};

class LogReader {
public:
    using Sink = std::function<void(const LogRecord&)>;

    LogReader() = default;
    ~LogReader();
    LogReader(const LogReader&) = delete;
    LogReader& operator=(const LogReader&) = delete;

    // Creates the objects and starts reading. False (with GetLastError's code in *error) when
    // the objects cannot be created or another reader already owns them.
    bool Start(Sink sink = nullptr, DWORD* error = nullptr);
    void Stop();
    bool Running() const { return m_thread.joinable(); }

    // Records kept so far (all of them when no sink was given, else none).
    std::vector<LogRecord> Records() const;
    // Waits until a kept record satisfies the predicate; false after the timeout.
    bool WaitFor(const std::function<bool(const LogRecord&)>& pred, std::chrono::milliseconds timeout) const;
    void Clear();

    // When false, the reader stops setting the buffer-ready event (a reader that stalls).
    void SetAcceptRecords(bool accept);

private:
    void Run();
    void TakeRecord();
    void Release();

    kv::platform::UniqueHandle m_mutex;
    kv::platform::UniqueHandle m_bufferReady;
    kv::platform::UniqueHandle m_dataReady;
    kv::platform::UniqueHandle m_mapping;
    kv::platform::UniqueView m_view;
    kv::platform::UniqueHandle m_stop;
    std::thread m_thread;
    Sink m_sink;
    bool m_accept = true;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<LogRecord> m_records;
};

}  // namespace kvlayers
