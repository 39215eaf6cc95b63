// Stand-in of the driver's usage-log module ("AppLogModule"): loaded and freed around every call,
// so its state lies in "KvAppLog.ini" beside it. Section [Answers]: DeviceID (the device id
// text), and per function the answer to give (IncrementMultiLog, SetMultiLogValue,
// CreateLogFile, ReadLog; a missing key answers 1). Section [Stored]: Counters, the stored
// counters ReadLog hands back ("1,2,3"). Every call appends a line to "KvAppLog.log":
// "<function> <file> <count>: <counters>".
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring Folder() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&Folder), &self);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.rfind(L'\\') + 1);
}

std::wstring Ini() { return Folder() + L"KvAppLog.ini"; }

int Answer(const wchar_t* function) { return static_cast<int>(GetPrivateProfileIntW(L"Answers", function, 1, Ini().c_str())); }

void Log(const wchar_t* function, LPCWSTR file, int count, const int32_t* counters) {
    std::wstring line = std::wstring(function) + L" " + (file ? file : L"") + L" " + std::to_wstring(count) + L":";
    for (int i = 0; counters != nullptr && i < count; ++i) line += L" " + std::to_wstring(counters[i]);
    line += L"\r\n";
    HANDLE h = CreateFileW((Folder() + L"KvAppLog.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    const std::string narrow(line.begin(), line.end());
    DWORD written = 0;
    WriteFile(h, narrow.data(), static_cast<DWORD>(narrow.size()), &written, nullptr);
    CloseHandle(h);
}

}  // namespace

extern "C" {

int WINAPI GetExtEscapeDeviceID(LPCWSTR printer, LPWSTR buffer, DWORD* size) {
    if (printer == nullptr || size == nullptr) return 0;
    wchar_t id[128] = {};
    GetPrivateProfileStringW(L"Answers", L"DeviceID", L"", id, 128, Ini().c_str());
    if (id[0] == 0) return 0;
    const DWORD needed = static_cast<DWORD>(std::wcslen(id) + 1);
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        return -7;
    }
    std::wmemcpy(buffer, id, needed);
    return 1;
}

int WINAPI IncrementMultiLog(LPCWSTR, LPCWSTR file, int count, const int32_t* counters, LPCWSTR, int) {
    Log(L"IncrementMultiLog", file, count, counters);
    return Answer(L"IncrementMultiLog");
}

int WINAPI SetMultiLogValue(LPCWSTR, LPCWSTR file, int first, int count, const int32_t* counters, LPCWSTR, int) {
    Log(L"SetMultiLogValue", file, count, counters ? counters + first : nullptr);
    return Answer(L"SetMultiLogValue");
}

int WINAPI CreateLogFile(LPCWSTR, LPCWSTR file, int count, const int32_t* counters, LPCWSTR, int, int) {
    Log(L"CreateLogFile", file, count, counters);
    return Answer(L"CreateLogFile");
}

int WINAPI ReadLog(LPCWSTR, LPCWSTR file, int* count, int32_t* buffer, void*, int) {
    if (count == nullptr) return 0;
    const int answer = Answer(L"ReadLog");
    if (answer != 1) return answer;
    wchar_t text[1024] = {};
    GetPrivateProfileStringW(L"Stored", L"Counters", L"", text, 1024, Ini().c_str());
    std::vector<int32_t> stored;
    for (wchar_t* p = text; *p != 0;) {
        stored.push_back(static_cast<int32_t>(std::wcstol(p, &p, 10)));
        while (*p == L',' || *p == L' ') ++p;
    }
    if (buffer == nullptr || *count < static_cast<int>(stored.size())) {
        *count = static_cast<int>(stored.size());
        return -7;
    }
    for (size_t i = 0; i < stored.size(); ++i) buffer[i] = stored[i];
    *count = static_cast<int>(stored.size());
    Log(L"ReadLog", file, *count, buffer);
    return 1;
}

}  // extern "C"
