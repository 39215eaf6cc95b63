// Stand-in of the status-monitor information module (Ulvex64.dll / Ulvex32.dll): for information
// kind 3 it fills the status-monitor information record with the file names of the status
// programs and of the driver's status module (Tellvane), all in the driver directory beside it.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/ui/modeldata/StatusMonitorInfo.h"

namespace {

using Layout = kv::modeldata::StatusMonitorInfoLayout;

struct Entry {
    std::size_t offset;
    const wchar_t* text;
};

#ifdef _WIN64
constexpr Entry kEntries[] = {
    {Layout::kInstallArgument, L"KV470"},       {Layout::kReaderProgram, L"Tavbsr.exe"},
    {Layout::kProgram3, L"Tavutil.exe"},        {Layout::kMonitorProgram, L"Marlisk.exe"},
    {Layout::kInstallerProgram, L"Ostrel.exe"}, {Layout::kStatusModule, L"Tellvane.dll"},
};
#else
constexpr Entry kEntries[] = {
    {Layout::kInstallArgument, L"KV470"},         {Layout::kReaderProgram, L"Tavbsr32.exe"},
    {Layout::kProgram3, L"Tavutil.exe"},          {Layout::kMonitorProgram, L"Marlisk32.exe"},
    {Layout::kInstallerProgram, L"Ostrel32.exe"}, {Layout::kStatusModule, L"Tellvane32.dll"},
};
#endif

// The monitor kind (1 unless the environment variable KV_ULVEX_MONITOR_KIND gives 2) and the
// answer of a filled record (1 unless KV_ULVEX_ANSWER gives another number), for tests.
std::uint32_t MonitorKind() {
    wchar_t text[8] = {};
    return GetEnvironmentVariableW(L"KV_ULVEX_MONITOR_KIND", text, 8) > 0 && text[0] == L'2' ? 2u : 1u;
}

int Answer() {
    wchar_t text[8] = {};
    return GetEnvironmentVariableW(L"KV_ULVEX_ANSWER", text, 8) > 0 ? _wtoi(text) : 1;
}

DWORD RecordSize() {
    std::size_t size = Layout::kSize;
    for (const Entry& e : kEntries) size += (std::wcslen(e.text) + 1) * sizeof(wchar_t);
    return static_cast<DWORD>(size);
}

}  // namespace

// -1 failure, 0 no information (a kind other than 3), 1 the record was filled (or the answer a
// test chose) or its size given.
extern "C" int WINAPI ZUV_GetInfoW(const wchar_t* printer, const wchar_t* driver, unsigned short kind, void* buffer,
                                   DWORD size, DWORD* needed) {
    if (!printer || !driver || !needed) return -1;
    if (kind != 3) return 0;
    *needed = RecordSize();
    if (!buffer) return 1;
    if (size < *needed) return -1;
    auto* record = static_cast<std::uint8_t*>(buffer);
    std::memset(record, 0, *needed);
    auto* text = reinterpret_cast<wchar_t*>(record + Layout::kSize);
    for (const Entry& e : kEntries) {
        const std::size_t n = std::wcslen(e.text) + 1;
        std::memcpy(text, e.text, n * sizeof(wchar_t));
        kv::modeldata::StoreInfoPointer(record, e.offset, text);
        text += n;
    }
    const std::uint32_t monitorKind = MonitorKind();
    std::memcpy(record + Layout::kMonitorKind, &monitorKind, sizeof monitorKind);
    return Answer();
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}
