// Stand-in of the printer-sharing agent module (named by "RyxPShareDLL" of the driver-information
// file): an agent state per process, every call recorded. StartSAgent sets the state to 1,
// UninstallSAgent to 0; CheckSAgent answers the state. Tests set the state and read the calls
// through KvSAgentSetState and KvSAgentLog.
#include <windows.h>

#include <cwchar>
#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
DWORD g_state = 0;
std::wstring g_log;

void Record(const wchar_t* what, const wchar_t* printer) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_log += what;
    if (printer != nullptr) {
        g_log += L":";
        g_log += printer;
    }
    g_log += L";";
}

}  // namespace

extern "C" {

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
    return 5;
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
