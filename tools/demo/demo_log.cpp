#include "tools/demo/demo_steps.h"

#include "layers/logger/log_channel.h"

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
    HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kvlayers::kLogMutexName);
    HANDLE ready = OpenEventW(EVENT_ALL_ACCESS, FALSE, kvlayers::kLogBufferReadyName);
    HANDLE data = OpenEventW(EVENT_ALL_ACCESS, FALSE, kvlayers::kLogDataReadyName);
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, kvlayers::kLogBufferName);
    void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kvlayers::kLogRecordSize) : nullptr;
    bool written = false;
    if (mutex && ready && data && view) {
        const DWORD got = WaitForSingleObject(mutex, timeoutMs);
        if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) {
            if (WaitForSingleObject(ready, timeoutMs) == WAIT_OBJECT_0) {
                auto* record = static_cast<unsigned char*>(view);
                std::memset(record, 0, kvlayers::kLogRecordSize);
                record[0] = 3;
                const DWORD pid = GetCurrentProcessId(), tid = GetCurrentThreadId();
                std::memcpy(record + 1, &pid, 4);
                std::memcpy(record + 5, &tid, 4);
                std::memcpy(record + kvlayers::kLogTextOffset, kEndMark, sizeof(kEndMark));
                SetEvent(data);
                written = true;
            }
            ReleaseMutex(mutex);
        }
    }
    if (view) UnmapViewOfFile(view);
    for (HANDLE h : {mapping, data, ready, mutex})
        if (h) CloseHandle(h);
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
    std::string text = r.text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::lock_guard<std::mutex> lock(m_lock);
    if (text == kEndMark) {
        m_sawEnd = true;
        return;
    }
    if (m_file) {
        std::fprintf(m_file, "%d\t%u\t%u\t%s\n", r.level, r.processId, r.threadId, text.c_str());
        std::fflush(m_file);
    }
    ++m_counts[ModuleOf(text)];
    ++m_total;
}

std::string DebugLog::ModuleOf(const std::string& text)
{
    if (text.empty() || text[0] != '[') return "(untagged)";
    const size_t close = text.find(']');
    if (close == std::string::npos || close > 16) return "(untagged)";
    const std::string tag = text.substr(0, close + 1);
    // "<file>(<line>)": a name without blanks, then the line number in parentheses.
    const size_t paren = text.find('(', close);
    if (paren == std::string::npos || paren == close + 1) return tag;
    std::string file = text.substr(close + 1, paren - close - 1);
    if (file.find_first_of(" \t") != std::string::npos) return tag;
    // Some lines name the source by its whole path: the module is the file.
    const size_t slash = file.find_last_of("\\/");
    if (slash != std::string::npos) file = file.substr(slash + 1);
    if (file.empty()) return tag;
    size_t digit = paren + 1;
    while (digit < text.size() && text[digit] >= '0' && text[digit] <= '9') ++digit;
    if (digit == paren + 1 || digit >= text.size() || text[digit] != ')') return tag;
    return tag + " " + file;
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
