#include "tools/demo/demo_steps.h"

#include "layers/logger/log_channel.h"
#include "layers/logger/log_line.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace kvdemo {

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

std::string Narrow(const std::wstring& text)
{
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

DebugLog::~DebugLog() { Stop(); }

bool DebugLog::Start(const std::wstring& path, std::string* error)
{
    m_path = path;
    m_file = _wfopen(path.c_str(), L"wb");
    if (!m_file) {
        *error = "cannot open the log file " + Narrow(path);
        return false;
    }
    DWORD code = 0;
    if (!m_reader.Start([this](const kvlayers::LogRecord& r) { Take(r); }, &code)) {
        std::fclose(m_file);
        m_file = nullptr;
        *error = "cannot create the debug-log channel (error " + std::to_string(code) + ")" +
                 (code == ERROR_ALREADY_EXISTS ? ": another debug-log reader is running in this Wine prefix" : "");
        return false;
    }
    return true;
}

namespace {
constexpr char kEndMark[] = "[KVDEMO]end of the log";
}

bool DebugLog::Flush(DWORD timeoutMs)
{
    if (!m_reader.Running()) return false;
    // The reader serves records one at a time, in order: once a mark written now has come in,
    // every record written before it has been taken too.
    using kv::platform::UniqueHandle;
    bool written = false;
    {
        // Declared in the order they are made, so that the view goes first and the mutex last.
        const UniqueHandle mutex(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kvlayers::kLogMutexName));
        const UniqueHandle ready(OpenEventW(EVENT_ALL_ACCESS, FALSE, kvlayers::kLogBufferReadyName));
        const UniqueHandle data(OpenEventW(EVENT_ALL_ACCESS, FALSE, kvlayers::kLogDataReadyName));
        const UniqueHandle mapping(OpenFileMappingW(FILE_MAP_WRITE, FALSE, kvlayers::kLogBufferName));
        const kv::platform::UniqueView view(
            mapping ? MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, kvlayers::kLogRecordSize) : nullptr);
        if (mutex && ready && data && view) {
            const DWORD got = WaitForSingleObject(mutex.get(), timeoutMs);
            if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) {
                if (WaitForSingleObject(ready.get(), timeoutMs) == WAIT_OBJECT_0) {
                    auto* record = view.as<unsigned char>();
                    std::memset(record, 0, kvlayers::kLogRecordSize);
                    record[0] = 3;
                    const DWORD pid = GetCurrentProcessId(), tid = GetCurrentThreadId();
                    std::memcpy(record + 1, &pid, 4);
                    std::memcpy(record + 5, &tid, 4);
                    std::memcpy(record + kvlayers::kLogTextOffset, kEndMark, sizeof(kEndMark));
                    SetEvent(data.get());
                    written = true;
                }
                ReleaseMutex(mutex.get());
            }
        }
    }
    if (!written) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_sawEnd) return true;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void DebugLog::Stop()
{
    m_reader.Stop();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void DebugLog::Take(const kvlayers::LogRecord& r)
{
    const std::string_view text = kvlayers::LogLineText(r.text);
    std::lock_guard<std::mutex> lock(m_lock);
    if (text == kEndMark) {
        m_sawEnd = true;
        return;
    }
    if (m_file) {
        const std::string line = kvlayers::FormatLogLine(r.level, r.processId, r.threadId, text);
        std::fwrite(line.data(), 1, line.size(), m_file);
        std::fflush(m_file);
    }
    ++m_counts[kvlayers::LogRecordModule(text)];
    ++m_total;
}

std::map<std::string, int> DebugLog::CountsByModule() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_counts;
}

int DebugLog::Total() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_total;
}

}  // namespace kvdemo
