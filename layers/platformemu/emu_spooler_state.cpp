// The emulated spooler's shared parts: the table of the callers' printer handles and the system
// handles behind them (a queue renamed under open handles moves them to handles on the new
// name), the failures a test injects by call name with their control functions, and the
// small helpers the spooler's forms share.
#include "layers/platformemu/emu_spooler_state.h"

#include <cstddef>
#include <map>

namespace kvpe {

std::mutex g_lock;
std::map<HANDLE, OpenHandle>& Handles()
{
    static auto* map = new std::map<HANDLE, OpenHandle>();  // kept for the life of the process
    return *map;
}

bool SameName(const std::wstring& a, const WCHAR* b) { return b != nullptr && lstrcmpiW(a.c_str(), b) == 0; }

std::string Narrow(const std::wstring& text)
{
    std::string out;
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return out;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::vector<kv::platform::UniquePrinter>& Parked()
{
    static auto* list = new std::vector<kv::platform::UniquePrinter>();  // kept for the life of the process
    return *list;
}

HANDLE RealLocked(HANDLE printer)
{
    const auto found = Handles().find(printer);
    return found != Handles().end() && found->second.real != nullptr ? found->second.real : printer;
}

HANDLE Real(HANDLE printer)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return RealLocked(printer);
}

// Whether a caller's handle of that value is served by another system handle; under g_lock.
bool FollowedLocked(HANDLE value)
{
    const auto found = Handles().find(value);
    return found != Handles().end() && found->second.real != nullptr;
}

// Opens a system handle whose value no caller's followed handle bears; under g_lock. (An entry
// of the value that is not followed is one closed past this form, by the system's
// ClosePrinter: the system hands out only free values, so it is replaced.)
HANDLE OpenUnheldLocked(LPWSTR name, LPPRINTER_DEFAULTSW defaults)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        HANDLE opened = nullptr;
        if (!::OpenPrinterW(name, &opened, defaults)) return nullptr;
        if (!FollowedLocked(opened)) return opened;
        Parked().emplace_back(opened);
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// Closes parked handles no followed handle stands on any more; under g_lock.
void ReleaseParkedLocked()
{
    auto& parked = Parked();
    for (size_t i = 0; i < parked.size();) {
        if (!FollowedLocked(parked[i].get())) {
            parked.erase(parked.begin() + static_cast<std::ptrdiff_t>(i));  // closed by its owner
        } else {
            ++i;
        }
    }
}

bool FindHandle(HANDLE printer, OpenHandle& out)
{
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = Handles().find(printer);
    if (found == Handles().end()) return false;
    out = found->second;
    return true;
}

SharedJob* FindJob(SharedState& s, DWORD id)
{
    for (DWORD i = 0; i < s.jobCount; ++i) {
        if (s.jobs[i].job.id == id) return &s.jobs[i];
    }
    return nullptr;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

namespace {

// Failures a test chose, by call name (lower case), and the calls so far; per process.
struct Injection {
    DWORD error = 0;
    DWORD count = 0;  // 0: every call until cleared
    DWORD skip = 0;   // calls that pass before the first failure
};
std::mutex g_injectLock;
std::map<std::wstring, Injection>& Injections()
{
    static auto* map = new std::map<std::wstring, Injection>();
    return *map;
}
std::map<std::wstring, DWORD>& CallCounts()
{
    static auto* map = new std::map<std::wstring, DWORD>();
    return *map;
}

std::wstring CallKey(const WCHAR* call)
{
    std::wstring key = call ? call : L"";
    if (!key.empty()) CharLowerBuffW(&key[0], static_cast<DWORD>(key.size()));
    return key;
}

}  // namespace

// Counts the call; true (with the last error set) when the test made it fail.
bool Injected(const WCHAR* call)
{
    const std::wstring key = CallKey(call);
    std::lock_guard<std::mutex> lock(g_injectLock);
    ++CallCounts()[key];
    const auto found = Injections().find(key);
    if (found == Injections().end()) return false;
    if (found->second.skip > 0) {
        --found->second.skip;
        return false;
    }
    const DWORD error = found->second.error;
    if (found->second.count > 0 && --found->second.count == 0) Injections().erase(found);
    SetLastError(error);
    return true;
}

}  // namespace kvpe

extern "C" int KvPeFailSpoolerCall(const WCHAR* call, DWORD error, DWORD count)
{
    return KvPeFailSpoolerCallAfter(call, 0, error, count);
}

extern "C" int KvPeFailSpoolerCallAfter(const WCHAR* call, DWORD skip, DWORD error, DWORD count)
{
    if (call == nullptr || call[0] == L'\0' || error == 0) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(kvpe::g_injectLock);
    kvpe::Injections()[kvpe::CallKey(call)] = kvpe::Injection{error, count, skip};
    return KVPE_OK;
}

extern "C" int KvPeClearSpoolerFailures(void)
{
    std::lock_guard<std::mutex> lock(kvpe::g_injectLock);
    kvpe::Injections().clear();
    kvpe::CallCounts().clear();
    return KVPE_OK;
}

extern "C" DWORD KvPeSpoolerCallCount(const WCHAR* call)
{
    std::lock_guard<std::mutex> lock(kvpe::g_injectLock);
    const auto found = kvpe::CallCounts().find(kvpe::CallKey(call));
    return found == kvpe::CallCounts().end() ? 0 : found->second;
}
