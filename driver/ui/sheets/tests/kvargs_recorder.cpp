// A program that records how it was started: writes its command line (UTF-16) to the file named
// by KV_RECORDER_OUT, then sets the event named by KV_RECORDER_EVENT.
#include <windows.h>

int wmain() {
    wchar_t out[MAX_PATH] = {}, event[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"KV_RECORDER_OUT", out, MAX_PATH)) return 2;
    const wchar_t* line = GetCommandLineW();
    HANDLE file = CreateFileW(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    if (GetEnvironmentVariableW(L"KV_RECORDER_EVENT", event, MAX_PATH)) {
        HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, event);
        if (done) {
            SetEvent(done);
            CloseHandle(done);
        }
    }
    return 0;
}
