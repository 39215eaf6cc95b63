// Stand-in of the printer-sharing agent module (named by "RyxPShareDLL" of the driver-information
// file): an agent state per process, every call recorded. StartSAgent sets the state to 1,
// UninstallSAgent to 0; CheckSAgent answers the state. Tests set the state and read the calls
// through KvSAgentSetState and KvSAgentLog. A program a test starts is read back from the file
// KvSAgent.log beside the module, which takes the same records ("name:printer;" each, one line
// per loaded module); UninstallSAgent answers "UninstallSAgent" of [Results] of KvSAgent.ini
// there (5 without it).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
DWORD g_state = 0;
std::wstring g_log;
HMODULE g_self = nullptr;

std::wstring Beside(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(g_self, path, MAX_PATH);
    std::wstring p(path);
    return p.substr(0, p.rfind(L'\\') + 1) + name;
}

void Record(const wchar_t* what, const wchar_t* printer) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::wstring entry = what;
    if (printer != nullptr) {
        entry += L":";
        entry += printer;
    }
    entry += L";";
    g_log += entry;
    if (FILE* f = _wfopen(Beside(L"KvSAgent.log").c_str(), L"ab")) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, entry.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(n > 0 ? n : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, entry.c_str(), -1, &bytes[0], n, nullptr, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size() - 1, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

int WINAPI InstallSAgent(LPCWSTR printer) {
    Record(L"install", printer);
    return 1;
}

int WINAPI StartSAgent(LPCWSTR printer, int how) {
    Record(how == 1 ? L"start" : L"start?", printer);
    std::lock_guard<std::mutex> lock(g_lock);
    g_state = 1;
    return 7;  // a value of its own, handed back to the caller
}

int WINAPI CheckSAgent(LPCWSTR printer, DWORD* value) {
    Record(L"check", printer);
    if (value == nullptr) return -1;
    std::lock_guard<std::mutex> lock(g_lock);
    *value = g_state;
    return 0;
}

int WINAPI UninstallSAgent(LPCWSTR printer) {
    Record(L"uninstall", printer);
    std::lock_guard<std::mutex> lock(g_lock);
    g_state = 0;
    return static_cast<int>(GetPrivateProfileIntW(L"Results", L"UninstallSAgent", 5, Beside(L"KvSAgent.ini").c_str()));
}

int WINAPI IsAddedAllowList() {
    Record(L"isadded", nullptr);
    return 1;
}

int WINAPI AddFirewallAllowList() {
    Record(L"firewall", nullptr);
    return 1;
}

void WINAPI KvSAgentSetState(DWORD state) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_state = state;
    g_log.clear();
}

// The calls so far, "name:printer;" each; the length in characters.
DWORD WINAPI KvSAgentLog(wchar_t* out, DWORD chars) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (out != nullptr && chars > 0) {
        const size_t n = g_log.size() < chars - 1 ? g_log.size() : chars - 1;
        std::wmemcpy(out, g_log.c_str(), n);
        out[n] = 0;
    }
    return static_cast<DWORD>(g_log.size());
}

}  // extern "C"
