// Stand-in of the status module's PrGetSerialID2 for the usage log's tests: the kept serial is
// "Cached", the printer's "Live", both from [Serial] of "KvStmSerial.ini" beside the module.
// With the cache flag and no kept serial: -65; a missing or small buffer: -59 with the size
// (the serial and its terminating zero); otherwise the serial's length.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

std::wstring Ini() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&Ini), &self);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.rfind(L'\\') + 1) + L"KvStmSerial.ini";
}

}  // namespace

extern "C" int WINAPI PrGetSerialID2(LPCWSTR printer, BYTE* buffer, DWORD* size, BYTE* kind, DWORD useCache) {
    if (printer == nullptr || *printer == 0) return -50;
    char serial[64] = {};
    const std::wstring ini = Ini();
    std::string iniA(ini.begin(), ini.end());
    GetPrivateProfileStringA("Serial", useCache ? "Cached" : "Live", "", serial, sizeof(serial), iniA.c_str());
    if (serial[0] == 0) return useCache ? -65 : -60;
    const DWORD needed = static_cast<DWORD>(std::strlen(serial) + 1);
    if (size == nullptr || buffer == nullptr || *size < needed) {
        if (size != nullptr) *size = needed;
        return -59;
    }
    std::memcpy(buffer, serial, needed);
    *size = needed;
    if (kind != nullptr) *kind = 1;
    return static_cast<int>(needed - 1);
}
