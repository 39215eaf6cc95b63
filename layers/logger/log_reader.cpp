#include "layers/logger/log_reader.h"

#include "layers/logger/log_channel.h"

#include <aclapi.h>
#include <sddl.h>


namespace kvlayers {

namespace {

// Lets every account wait on, signal and map the channel's objects.
struct OpenSecurity {
    SECURITY_ATTRIBUTES attributes{};
    kv::platform::UniqueLocal descriptor;
    OpenSecurity() {
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;GA;;;WD)", SDDL_REVISION_1, descriptor.put(),
                                                                 nullptr)) {
            attributes.nLength = sizeof(attributes);
            attributes.lpSecurityDescriptor = descriptor.get();
            attributes.bInheritHandle = FALSE;
        }
    }
    SECURITY_ATTRIBUTES* get() { return descriptor ? &attributes : nullptr; }
};

}  // namespace

LogReader::~LogReader() { Stop(); }

bool LogReader::Start(Sink sink, DWORD* error) {
    if (Running()) return true;
    OpenSecurity security;
    auto fail = [&]() {
        DWORD code = GetLastError();
        Release();
        if (error) *error = code;
        return false;
    };
    // The mutex may outlive a reader: every writer keeps its handle for the life of its process.
    // A live reader is recognised by the mapping, which writers only open while they hold the
    // mutex, so it is created under the mutex.
    m_mutex.reset(CreateMutexW(security.get(), FALSE, kLogMutexName));
    if (!m_mutex) return fail();
    // A writer holds the mutex at most while it waits 10 s for the buffer.
    DWORD waited = WaitForSingleObject(m_mutex.get(), 15000);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        SetLastError(ERROR_TIMEOUT);
        return fail();
    }
    m_mapping.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, security.get(), PAGE_READWRITE, 0,
                                       static_cast<DWORD>(kLogRecordSize), kLogBufferName));
    bool otherReader = m_mapping && GetLastError() == ERROR_ALREADY_EXISTS;
    if (!m_mapping || otherReader) {
        DWORD code = otherReader ? static_cast<DWORD>(ERROR_ALREADY_EXISTS) : GetLastError();
        ReleaseMutex(m_mutex.get());
        SetLastError(code);
        return fail();
    }
    m_bufferReady.reset(CreateEventW(security.get(), FALSE, FALSE, kLogBufferReadyName));
    if (m_bufferReady) m_dataReady.reset(CreateEventW(security.get(), FALSE, FALSE, kLogDataReadyName));
    if (!m_dataReady) {
        DWORD code = GetLastError();
        ReleaseMutex(m_mutex.get());
        SetLastError(code);
        return fail();
    }
    ReleaseMutex(m_mutex.get());
    m_view.reset(MapViewOfFile(m_mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, kLogRecordSize));
    if (!m_view) return fail();
    m_stop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_stop) return fail();
    m_sink = std::move(sink);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_accept) SetEvent(m_bufferReady.get());
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

void LogReader::Stop() {
    if (m_thread.joinable()) {
        // Take the channel from the writers first: the writer that holds it is still served, and
        // those that come after find the objects gone instead of waiting out the buffer.
        bool owned = false;
        if (m_mutex) {
            SetAcceptRecords(true);
            DWORD waited = WaitForSingleObject(m_mutex.get(), 15000);
            owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        }
        SetEvent(m_stop.get());
        m_thread.join();
        // The mutex goes last, released once the other objects are gone.
        kv::platform::UniqueHandle mutex = std::move(m_mutex);
        Release();
        if (mutex && owned) ReleaseMutex(mutex.get());
        return;
    }
    Release();
}

void LogReader::Release() {
    m_view.reset();
    for (kv::platform::UniqueHandle* h : {&m_mapping, &m_dataReady, &m_bufferReady, &m_mutex, &m_stop}) h->reset();
}

void LogReader::Run() {
    HANDLE waits[2] = {m_stop.get(), m_dataReady.get()};
    for (;;) {
        DWORD r = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (r == WAIT_OBJECT_0 + 1) {
            TakeRecord();
            continue;
        }
        // Stopping: a record written just before the stop is still taken.
        if (WaitForSingleObject(m_dataReady.get(), 0) == WAIT_OBJECT_0) TakeRecord();
        break;
    }
}

void LogReader::TakeRecord() {
    ParsedLogRecord parsed;
    ParseLogRecord(m_view.as<const unsigned char>(), kLogRecordSize, parsed);
    LogRecord record;
    record.level = parsed.level;
    record.processId = parsed.processId;
    record.threadId = parsed.threadId;
    record.text.assign(parsed.text, parsed.textLength);
    if (m_sink) {
        m_sink(record);
    } else {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records.push_back(std::move(record));
    }
    m_changed.notify_all();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_accept) SetEvent(m_bufferReady.get());
}

std::vector<LogRecord> LogReader::Records() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_records;
}

bool LogReader::WaitFor(const std::function<bool(const LogRecord&)>& pred, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] {
        for (const auto& r : m_records)
            if (pred(r)) return true;
        return false;
    });
}

void LogReader::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_records.clear();
}

void LogReader::SetAcceptRecords(bool accept) {
    std::lock_guard<std::mutex> lock(m_lock);
    bool was = m_accept;
    m_accept = accept;
    if (m_bufferReady) {
        if (accept && !was) SetEvent(m_bufferReady.get());
        if (!accept) ResetEvent(m_bufferReady.get());
    }
}

}  // namespace kvlayers
