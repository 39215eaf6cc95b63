#include "driver/statusmonitor/programs/ostrel/SetupLog.h"

#include "platform/handles.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool g_on = false;
std::wstring g_path;

}  // namespace

void SetupLogStart() {
    HKEY raw = nullptr;
    g_on = false;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\Ulvex", 0, KEY_READ, &raw) == ERROR_SUCCESS) {
        kv::platform::UniqueHKey key(raw);
        DWORD value = 0, type = 0, size = sizeof value;
        g_on = RegQueryValueExW(raw, L"instlog", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
               value != 0;
    }
    wchar_t temp[274] = {};
    const DWORD n = GetTempPathW(273, temp);
    g_path = (n == 0 || n > 273 ? std::wstring(L"c:\\") : std::wstring(temp)) + kSetupLogFile;
}

bool SetupLogOn() { return g_on; }

void SetupLog(const wchar_t* format, ...) {
    if (!g_on) return;
    va_list args;
    va_start(args, format);
    std::vector<wchar_t> text(1024);
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int n = _vsnwprintf(text.data(), text.size() - 1, format, copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) < text.size() - 1) break;
        if (text.size() > (1u << 20)) break;
        text.assign(text.size() * 2, 0);
    }
    va_end(args);
    kv::platform::UniqueHandle file(CreateFileW(g_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE || file.get() == nullptr) return;
    DWORD written = 0;
    if (GetFileSize(file.get(), nullptr) == 0) {
        const BYTE bom[2] = {0xFF, 0xFE};
        WriteFile(file.get(), bom, 2, &written, nullptr);
    }
    SetFilePointer(file.get(), 0, nullptr, FILE_END);
    WriteFile(file.get(), text.data(), static_cast<DWORD>(wcslen(text.data()) * sizeof(wchar_t)), &written, nullptr);
}
