// Recorders of the BRS response: the response module's UtGetBRSResponseW (KvBrsResponse.dll)
// and the spooler support library's ordinals 301 and 302 (QYISPL20.DLL), built from this one
// source. Each call appends a line to the file named by KV_BRS_RECORD_FILE; the response answers
// the number in KV_BRS_RESPONSE_RESULT (0 when unset).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Append(const std::wstring& line) {
    wchar_t file[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"KV_BRS_RECORD_FILE", file, MAX_PATH) == 0) return;
    HANDLE h = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    const std::wstring text = line + L"\n";
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(h);
}

std::wstring Text(const wchar_t* s) { return s ? s : L"(null)"; }

}  // namespace

extern "C" {

int WINAPI UtGetBRSResponseW(const wchar_t* printer, const wchar_t* driver, int reserved, const wchar_t* model,
                             const wchar_t* keyPath, HANDLE handle) {
    Append(L"response " + Text(printer) + L"|" + Text(driver) + L"|" + std::to_wstring(reserved) + L"|" + Text(model) + L"|" +
           Text(keyPath) + L"|" + (handle ? L"handle" : L"no handle"));
    wchar_t value[16] = {};
    return GetEnvironmentVariableW(L"KV_BRS_RESPONSE_RESULT", value, 16) ? _wtoi(value) : 0;
}

int WINAPI SplOrdinal301() {
    Append(L"301");
    return 0;
}

int WINAPI SplOrdinal302() {
    Append(L"302");
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

}  // extern "C"
