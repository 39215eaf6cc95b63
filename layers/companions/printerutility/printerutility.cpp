// Stand-in of the printer-utility module (the profile's UTILITY names it): each entry point of
// the status window's trouble-shooting steps records its call, one line per call in
// KvPrnUtil.log beside the module ("entry<TAB>printer<TAB>driver<TAB>port<TAB>model[<TAB>value]"),
// and shows nothing. Results are not used by the callers; each answers 1. The tray's utility
// entries (printer, three texts) record theirs the same way; while a file KvPrnUtil.hold lies
// beside the module they hold (up to two minutes) before they return, as a running nozzle check
// would.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HMODULE g_self = nullptr;

void Record(const wchar_t* entry, const wchar_t* printer, const wchar_t* driver, const wchar_t* port,
            const wchar_t* model, const std::wstring& extra = L"") {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(g_self, path, MAX_PATH);
    std::wstring log(path);
    log = log.substr(0, log.rfind(L'\\') + 1) + L"KvPrnUtil.log";
    auto text = [](const wchar_t* s) { return std::wstring(s != nullptr ? s : L"(null)"); };
    std::wstring line = std::wstring(entry) + L"\t" + text(printer) + L"\t" + text(driver) + L"\t" + text(port) +
                        L"\t" + text(model) + (extra.empty() ? L"" : L"\t" + extra) + L"\n";
    const int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return;
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &bytes[0], n, nullptr, nullptr);
    FILE* f = _wfopen(log.c_str(), L"ab");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size() - 1, f);
    std::fclose(f);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

#define KV_UTILITY_ENTRY(name)                                                                              \
    extern "C" int WINAPI name(const wchar_t* printer, const wchar_t* driver, const wchar_t* port,          \
                               const wchar_t* model) {                                                      \
        Record(L## #name, printer, driver, port, model);                                                    \
        return 1;                                                                                           \
    }

KV_UTILITY_ENTRY(UtInkReplacementW)
KV_UTILITY_ENTRY(UtSetupfromStmW)
KV_UTILITY_ENTRY(WndMethodPaperJamW)
KV_UTILITY_ENTRY(WndMaintenanceTankReplacementW)
KV_UTILITY_ENTRY(WndMethodRescueFatalW)
KV_UTILITY_ENTRY(WndMaintenanceTankReplacement2W)

extern "C" int WINAPI WndInkReplacementW(const wchar_t* printer, const wchar_t* driver, const wchar_t* port,
                                         const wchar_t* model, WORD value) {
    Record(L"WndInkReplacementW", printer, driver, port, model, std::to_wstring(value));
    return 1;
}

namespace {
void HoldWhileAsked() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(g_self, path, MAX_PATH);
    std::wstring hold(path);
    hold = hold.substr(0, hold.rfind(L'\\') + 1) + L"KvPrnUtil.hold";
    for (int turn = 0; turn < 6000 && GetFileAttributesW(hold.c_str()) != INVALID_FILE_ATTRIBUTES; ++turn) Sleep(20);
}
}  // namespace

#define KV_TRAY_UTILITY_ENTRY(name)                                                                         \
    extern "C" int WINAPI name(const wchar_t* printer, const wchar_t* a, const wchar_t* b, const wchar_t* c) { \
        Record(L## #name, printer, a, b, c);                                                                \
        HoldWhileAsked();                                                                                   \
        return 1;                                                                                           \
    }

KV_TRAY_UTILITY_ENTRY(UtPrintNozzleTestPatternW)
KV_TRAY_UTILITY_ENTRY(UtCleanHeadW)
KV_TRAY_UTILITY_ENTRY(UtAlignGapW)
KV_TRAY_UTILITY_ENTRY(UtAutoCleanHeadW)
