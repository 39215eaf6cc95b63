#include "driver/gd/jobcontrol/JobLog.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/ZULLog.h"

namespace kv::jobcontrol {

namespace {

// The module's own channel client (a zero-filled client is a valid, closed one), kept for the
// life of the process as the system's client is. It keeps the channel mutex's access list and
// waits for the mutex at most as long as for the logger's buffer: a writer that holds the
// channel forever cannot stop a print job.
CZULLogClient& Client()
{
    static CZULLogClient client = [] {
        CZULLogClient c{};
        c.m_nMutexWaitMs = kZULLogBufferWaitMs;
        return c;
    }();
    return client;
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

void DbgLogWriteW(int level, const wchar_t* text)
{
    if (text != nullptr) Client().WriteW(level, text);
}

int JcLogPrintf(int level, int size, const wchar_t* format, ...)
{
    if (format == nullptr || size <= 0) return 0;
    std::unique_ptr<wchar_t, FreeDeleter> buffer(static_cast<wchar_t*>(std::calloc(static_cast<std::size_t>(size), sizeof(wchar_t))));
    if (!buffer) return 0;
    va_list args;
    va_start(args, format);
    const int n = ZULVFormatW(buffer.get(), size, format, args);
    va_end(args);
    DbgLogWriteW(level, buffer.get());
    return n;
}

wchar_t* JcLogFormat(const wchar_t* format, ...)
{
    if (format == nullptr) return nullptr;
    auto* buffer = static_cast<wchar_t*>(std::calloc(kJcLogLineSize, sizeof(wchar_t)));
    if (buffer == nullptr) return nullptr;
    va_list args;
    va_start(args, format);
    ZULVFormatW(buffer, kJcLogLineSize, format, args);
    va_end(args);
    return buffer;
}

void JcLogLine(int level, const char* source, int line, const char* function, const wchar_t* format, ...)
{
    wchar_t message[kJcLogLineSize];
    va_list args;
    va_start(args, format);
    ZULVFormatW(message, kJcLogLineSize, format, args);
    va_end(args);
    JcLogPrintf(level, kJcLogLineSize, L"%s%S(%d)\t%S\t%s\n", L"[ZUL]", source, line, function, message);
}

void TraceMark(const char* /*module*/, const char* marker)
{
    timeBeginPeriod(1);
    const DWORD ms = timeGetTime();
    timeEndPeriod(1);
    char line[128];
    std::snprintf(line, sizeof line, "%s, %s, %d\n", "JobCon", marker, static_cast<int>(ms));
    OutputDebugStringA(line);
}

}  // namespace kv::jobcontrol
