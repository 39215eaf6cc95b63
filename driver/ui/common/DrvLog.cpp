/*
 * Formats log lines into a temporary heap buffer and sends them through one client shared by the
 * whole module. The client is set up by the first line sent, and the buffer is freed once the line
 * is handed over.
 */
#include "driver/ui/common/DrvLog.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "common/ZULLog.h"

namespace kv::driverui {

namespace {

// The module's own client of the debug-log channel: zero-filled on first use, closed by an exit
// handler registered then.
CZULLogClient& ModuleClient() {
    static CZULLogClient client;
    static std::once_flag once;
    // Lines may come from several threads at once; call_once lets one of them prepare the client
    // while the others wait.
    std::call_once(once, [] {
        std::memset(static_cast<void*>(&client), 0, sizeof client);
        std::atexit([] { client.Close(); });
    });
    return client;
}

}  // namespace

// Accepts both separators, so "a/b\c.cpp" gives "c.cpp". The result points into the path and lives
// no longer than it.
const char* DrvLogFileName(const char* path) {
    if (!path) return "";
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

int DebugLogPrintfA(int level, int size, const char* format, ...) {
    if (!format || size <= 0) return 0;
    char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
    if (!buffer) return 0;
    va_list args;
    va_start(args, format);
    const int n = ZULVFormatA(buffer, size, format, args);
    va_end(args);
    // A cut line is sent as well; just the returned -1 tells the caller.
    ModuleClient().WriteA(level, buffer);
    std::free(buffer);
    return n;
}

int DbgLogPrintfW(int level, int size, const wchar_t* format, ...) {
    if (!format || size <= 0) return 0;
    wchar_t* buffer = static_cast<wchar_t*>(std::malloc(static_cast<std::size_t>(size) * sizeof(wchar_t)));
    if (!buffer) return 0;
    va_list args;
    va_start(args, format);
    const int n = ZULVFormatW(buffer, size, format, args);
    va_end(args);
    ModuleClient().WriteW(level, buffer);
    std::free(buffer);
    return n;
}

}  // namespace kv::driverui
