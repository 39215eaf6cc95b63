// kvlogger: the debug-log reader. Creates the channel, prints every record as
//   <level>\t<process id>\t<thread id>\t<text>
// to standard output or to a file, until Ctrl+C or the given number of seconds has passed.
//   kvlogger [-o FILE] [-t SECONDS] [-l MAXLEVEL]
#include "layers/logger/log_line.h"
#include "layers/logger/log_reader.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {
kv::platform::UniqueHandle g_quit;
BOOL WINAPI OnCtrl(DWORD) {
    SetEvent(g_quit.get());
    return TRUE;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    const wchar_t* outPath = nullptr;
    DWORD seconds = INFINITE;
    int maxLevel = 255;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a == L"-o" && i + 1 < argc) outPath = argv[++i];
        else if (a == L"-t" && i + 1 < argc) seconds = static_cast<DWORD>(_wtoi(argv[++i]));
        else if (a == L"-l" && i + 1 < argc) maxLevel = _wtoi(argv[++i]);
        else {
            std::fwprintf(stderr, L"usage: kvlogger [-o FILE] [-t SECONDS] [-l MAXLEVEL]\n");
            return 2;
        }
    }
    FILE* out = stdout;
    if (outPath) {
        out = _wfopen(outPath, L"ab");
        if (!out) {
            std::fwprintf(stderr, L"kvlogger: cannot open %ls\n", outPath);
            return 1;
        }
    }
    g_quit.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    SetConsoleCtrlHandler(OnCtrl, TRUE);

    kvlayers::LogReader reader;
    DWORD error = 0;
    bool ok = reader.Start(
        [&](const kvlayers::LogRecord& r) {
            if (r.level > maxLevel) return;
            const std::string line = kvlayers::FormatLogLine(r.level, r.processId, r.threadId, r.text);
            std::fwrite(line.data(), 1, line.size(), out);
            std::fflush(out);
        },
        &error);
    if (!ok) {
        std::fwprintf(stderr, L"kvlogger: cannot create the debug-log channel (error %lu%ls)\n", error,
                      error == ERROR_ALREADY_EXISTS ? L": another logger runs" : L"");
        return 1;
    }
    WaitForSingleObject(g_quit.get(), seconds == INFINITE ? INFINITE : seconds * 1000);
    reader.Stop();
    if (out != stdout) std::fclose(out);
    return 0;
}
