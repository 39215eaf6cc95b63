// Stand-in of the status monitor's sharing-agent installer module (named by "SAInstI" of the
// driver-information file): PrInstallQuorelEx (the agent's data file and a printer, both ANSI),
// PrInstallQuorel (the data file) and PrUnInstallQuorel (a driver name). Each call is appended to
// KvSAInst.log beside the module as one line "name|argument|argument" and answers 1; nothing is
// installed.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HMODULE g_self = nullptr;

void Record(const char* name, const char* first, const char* second, bool two) {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(g_self, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    std::wstring file(path, n);
    file = file.substr(0, file.rfind(L'\\') + 1) + L"KvSAInst.log";
    std::string line = std::string(name) + "|" + (first != nullptr ? first : "(null)");
    if (two) line += std::string("|") + (second != nullptr ? second : "(null)");
    line += "\r\n";
    if (FILE* f = _wfopen(file.c_str(), L"ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

int WINAPI PrInstallQuorelEx(const char* dataFile, const char* printer) {
    Record("PrInstallQuorelEx", dataFile, printer, true);
    return 1;
}

int WINAPI PrInstallQuorel(const char* dataFile) {
    Record("PrInstallQuorel", dataFile, nullptr, false);
    return 1;
}

int WINAPI PrUnInstallQuorel(const char* driver) {
    Record("PrUnInstallQuorel", driver, nullptr, false);
    return 1;
}

}  // extern "C"
