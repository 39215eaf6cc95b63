// The emulated platform's system-state forms, each answering as a test set it: the user's
// region, threads' execution states, the event source's reports and event-log backups, the
// internet connection, local RPC servers, restart requests (recorded, never carried out), the
// property-sheet host, the Windows version, the test folder root, the console session's user
// and default printers, and the service states; with their control functions.
#include "layers/platformemu/emu_system.h"

#include "layers/platformemu/emu_shared.h"
#include "layers/platformemu/platformemu_control.h"

#include "platform/handles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kvpe {
namespace {

std::mutex g_stateLock;
// Keyed by thread id and guarded by g_stateLock. Entries are not removed when a thread ends, so a
// test can read them afterwards; a thread given a reused id continues the old entry.
std::map<DWORD, KvPeExecutionState>& States()
{
    static auto* map = new std::map<DWORD, KvPeExecutionState>();  // kept for the life of the process
    return *map;
}

// The event log: every entry of the process, in order (this process only).
std::mutex g_eventLock;
std::vector<KvPeEvent>& Events()
{
    static auto* events = new std::vector<KvPeEvent>();  // kept for the life of the process
    return *events;
}

// The internet connection of this process: the answers a test chose, in turn.
std::mutex g_internetLock;
// An empty list means connected. Once the list is used up, its last answer repeats.
std::vector<BOOL> g_internetAnswers;
size_t g_internetQueries = 0;

// RPC servers a test serves in this process: bindings over named pipes to them are bound over
// local RPC, the pipe's name the endpoint.
std::mutex g_rpcLock;
// Names as a test gave them, compared with the network address of a string binding.
std::vector<std::wstring> g_rpcServers;

// Restart requests of this process: recorded, never carried out.
std::atomic<LONG> g_restarts{0};
// The flags of the latest request only; g_restarts counts them all.
std::atomic<UINT> g_restartFlags{0};
std::atomic<DWORD> g_restartRefusal{0};  // non-zero: requests fail with this error

// The Windows version a test set (major 0: the system's own answer).
std::atomic<DWORD> g_versionMajor{0}, g_versionMinor{0}, g_versionBuild{0}, g_versionPlatform{0};

// Event logs opened for a backup: handles are 1-based indexes into the names (Wine keeps no
// log to back up). A backup writes a marked text file; the next g_backupFailures fail.
std::mutex g_eventLogLock;
// The list only grows, so an index handed out as a handle keeps naming the same log. Use it under
// g_eventLogLock.
std::vector<std::wstring>& OpenedEventLogs()
{
    static std::vector<std::wstring> names;
    return names;
}
// The attempts include those that fail.
std::atomic<LONG> g_backupFailures{0}, g_backupAttempts{0};

// The test installation's folder root of this process.
std::mutex g_folderRootLock;
std::wstring& FolderRoot()
{
    static std::wstring root;
    return root;
}

// The console session: the user a test set (empty: no console user), and the default printers
// set for the calling context, in order.
std::mutex g_consoleLock;
std::wstring g_consoleSid;
// Appended to by EmuSetDefaultPrinterW and read back by index; repeated names are kept.
std::vector<std::wstring> g_defaultPrinters;

// Services: the states a test set (shared), by name without regard to case.
SharedService* FindService(SharedState& s, const WCHAR* name)
{
    // The count lies in shared state, so the array's size bounds the loop as well. The pointer
    // returned points into that state: use it only while the caller's SharedAccess lives.
    for (DWORD i = 0; i < s.serviceCount && i < kMaxServices; ++i)
        if (_wcsicmp(s.services[i].name, name) == 0) return &s.services[i];
    return nullptr;
}

}  // namespace

GEOID WINAPI EmuGetUserGeoID(GEOCLASS geoClass)
{
    {
        // The scope ends the shared access before the system is asked.
        SharedAccess access;
        if (access.state() != nullptr && access.state()->geoSet) return access.state()->geoId;
    }
    return ::GetUserGeoID(geoClass);
}

EXECUTION_STATE WINAPI EmuSetThreadExecutionState(EXECUTION_STATE flags)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    const DWORD id = GetCurrentThreadId();
    KvPeExecutionState& s = States()[id];
    // A thread's first call answers ES_CONTINUOUS, there being no earlier state. Later calls
    // answer the last continuous state.
    const EXECUTION_STATE previous = s.calls == 0 ? ES_CONTINUOUS : (s.current | ES_CONTINUOUS);
    s.threadId = id;
    s.last = flags;
    ++s.calls;
    // Flags without ES_CONTINUOUS are recorded in last but do not persist. After 0x80000001, a
    // call with 0x2 returns 0x80000001 and leaves current alone, so the call after it returns
    // 0x80000001 too.
    if (flags & ES_CONTINUOUS) s.current = flags;
    return previous;
}

BOOL WINAPI EmuReportSourceEventA(LPCSTR source, WORD type, WORD category, DWORD eventId, PSID user, WORD count,
                                  LPCSTR* strings)
{
    if (source == nullptr || (count > 0 && strings == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Zeroed first, so string slots beyond the count read as empty.
    KvPeEvent e{};
    // lstrcpynA cuts a long source to the field and still terminates it.
    lstrcpynA(e.source, source, sizeof e.source);
    e.type = type;
    e.category = category;
    e.eventId = eventId;
    // Only whether a user was given is kept, not the SID.
    e.hasUser = user != nullptr;
    // The full count is stored even when it exceeds KVPE_EVENT_STRINGS; only the strings that fit
    // are copied, and a null one becomes empty.
    e.stringCount = count;
    for (WORD i = 0; i < count && i < KVPE_EVENT_STRINGS; ++i)
        lstrcpynA(e.strings[i], strings[i] ? strings[i] : "", sizeof e.strings[i]);
    std::lock_guard<std::mutex> lock(g_eventLock);
    Events().push_back(e);
    return TRUE;
}

BOOL WINAPI EmuInternetGetConnectedState(LPDWORD flags, DWORD)
{
    std::lock_guard<std::mutex> lock(g_internetLock);
    const size_t asked = g_internetQueries++;
    // With answers {TRUE, FALSE}, query 0 gets TRUE, query 1 FALSE, and query 2 takes index min(2,
    // 1) = 1, FALSE again. The empty case is taken first because size() - 1 would wrap around.
    const BOOL connected = g_internetAnswers.empty()
                               ? TRUE
                               : g_internetAnswers[std::min(asked, g_internetAnswers.size() - 1)];
    if (flags != nullptr) *flags = connected ? 0x02 /* INTERNET_CONNECTION_LAN */ : 0;
    return connected;
}

RPC_STATUS RPC_ENTRY EmuRpcBindingFromStringBindingW(RPC_WSTR stringBinding, RPC_BINDING_HANDLE* binding)
{
    RPC_WSTR protocol = nullptr, address = nullptr, endpoint = nullptr;
    bool local = false;
    std::wstring pipe;
    // A null or unparsable binding leaves local false and goes to the system unchanged, which then
    // reports its own error.
    if (stringBinding != nullptr &&
        RpcStringBindingParseW(stringBinding, nullptr, &protocol, &address, &endpoint, nullptr) == RPC_S_OK) {
        const std::wstring p = protocol ? reinterpret_cast<wchar_t*>(protocol) : L"";
        const std::wstring a = address ? reinterpret_cast<wchar_t*>(address) : L"";
        const std::wstring e = endpoint ? reinterpret_cast<wchar_t*>(endpoint) : L"";
        std::lock_guard<std::mutex> lock(g_rpcLock);
        for (const std::wstring& server : g_rpcServers)
            if (lstrcmpiW(p.c_str(), L"ncacn_np") == 0 && lstrcmpiW(a.c_str(), server.c_str()) == 0) local = true;
        // The prefix goes, in any letter case: "\pipe\abc" becomes "abc". An endpoint without the
        // prefix, or with nothing after it, is kept whole.
        pipe = e.size() > 6 && _wcsnicmp(e.c_str(), L"\\pipe\\", 6) == 0 ? e.substr(6) : e;
    }
    // The parts were copied into strings above, so they are freed here for both paths.
    if (protocol) RpcStringFreeW(&protocol);
    if (address) RpcStringFreeW(&address);
    if (endpoint) RpcStringFreeW(&endpoint);
    if (!local) return ::RpcBindingFromStringBindingW(stringBinding, binding);
    RPC_WSTR composed = nullptr;
    // Only protocol and endpoint are composed, giving a form such as ncalrpc:[abc]; the server's
    // name is dropped because local RPC stays on this machine.
    RPC_STATUS status = RpcStringBindingComposeW(nullptr, reinterpret_cast<RPC_WSTR>(const_cast<wchar_t*>(L"ncalrpc")), nullptr,
                                                 reinterpret_cast<RPC_WSTR>(&pipe[0]), nullptr, &composed);
    if (status != RPC_S_OK) return status;
    status = ::RpcBindingFromStringBindingW(composed, binding);
    // The composed text is only needed to make the binding; the binding handle is the caller's to
    // free.
    RpcStringFreeW(&composed);
    return status;
}

BOOL WINAPI EmuExitWindowsEx(UINT flags, DWORD)
{
    // Recorded before the refusal is looked at, so refused requests count too. The system's
    // ExitWindowsEx is not called on either path.
    g_restartFlags = flags;
    ++g_restarts;
    if (const DWORD error = g_restartRefusal.load()) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

namespace {

// A stand-in library from this module's own folder.
HMODULE LoadBesideThisModule(const wchar_t* name)
{
    HMODULE self = nullptr;
    // The module is found from the address of a function inside it, so the answer does not depend
    // on the file's name. The reference count is left alone, so there is nothing to release.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&LoadBesideThisModule), &self))
        return nullptr;
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut, and a cut path could name the wrong folder.
    if (n == 0 || n >= MAX_PATH) return nullptr;
    std::wstring folder(path, n);
    // Keeps the trailing separator, so the library's name can be appended directly: "C:\app\x.dll"
    // becomes "C:\app\".
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return LoadLibraryW((folder + name).c_str());
}

}  // namespace

// The property-sheet host: the stand-in "KvCpsui.dll" from this module's own folder.
HMODULE WINAPI EmuLoadPropertySheetHost() { return LoadBesideThisModule(L"KvCpsui.dll"); }

// The WinSNMP library: the stand-in "KvWinSnmp.dll" from this module's own folder.
HMODULE WINAPI EmuLoadSnmpLibrary() { return LoadBesideThisModule(L"KvWinSnmp.dll"); }

BOOL WINAPI EmuGetVersionExW(LPOSVERSIONINFOW info)
{
    // Major 0 marks the version as not set, so the other three values are then ignored.
    if (g_versionMajor.load() == 0) return ::GetVersionExW(info);
    if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The size is the caller's input; it is saved because the memset would wipe it.
    const DWORD size = info->dwOSVersionInfoSize;
    std::memset(info, 0, sizeof(OSVERSIONINFOW));
    info->dwOSVersionInfoSize = size;
    info->dwMajorVersion = g_versionMajor;
    info->dwMinorVersion = g_versionMinor;
    info->dwBuildNumber = g_versionBuild;
    info->dwPlatformId = g_versionPlatform;
    return TRUE;
}

HANDLE WINAPI EmuOpenEventLogW(LPCWSTR, LPCWSTR source)
{
    if (source == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_eventLogLock);
    OpenedEventLogs().push_back(source);
    // The size after the push is the 1-based index, so the first handle is 0x4B560001 and none is
    // null.
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x4B560000u + OpenedEventLogs().size()));
}
BOOL WINAPI EmuBackupEventLogW(HANDLE log, LPCWSTR backupFile)
{
    // Counted before the arguments are checked, so a call with a bad handle is an attempt as well.
    ++g_backupAttempts;
    std::wstring name;
    {
        std::lock_guard<std::mutex> lock(g_eventLogLock);
        // Undoes the sum made on opening: 0x4B560002 gives 2, the second name. The arithmetic is
        // unsigned, so a value below the base wraps to a huge index and fails the range check.
        const ULONG_PTR index = reinterpret_cast<ULONG_PTR>(log) - 0x4B560000u;
        if (index == 0 || index > OpenedEventLogs().size() || backupFile == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Copied under the lock, since another open may make the list reallocate while the file is
        // written.
        name = OpenedEventLogs()[index - 1];
    }
    // Each forced failure uses up one of the count and leaves no file behind.
    if (g_backupFailures.load() > 0) {
        --g_backupFailures;
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const kv::platform::UniqueHandle file(
        CreateFileW(backupFile, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return FALSE;  // as Windows: an existing file is refused
    char text[200];
    const int n = std::snprintf(text, sizeof(text), "KvPlatformEmu event log backup: %ls\r\n", name.c_str());
    DWORD written = 0;
    return WriteFile(file.get(), text, static_cast<DWORD>(n), &written, nullptr);
}
// Nothing is released: the name stays in the list and the handle value keeps working.
BOOL WINAPI EmuCloseEventLog(HANDLE) { return TRUE; }

BOOL WINAPI EmuSetTestFolderRoot(LPCWSTR root)
{
    std::lock_guard<std::mutex> lock(g_folderRootLock);
    // Null clears the root, the same as an empty string.
    FolderRoot() = root == nullptr ? L"" : root;
    return TRUE;
}
DWORD WINAPI EmuGetTestFolderRoot(LPWSTR buffer, DWORD capacity)
{
    std::lock_guard<std::mutex> lock(g_folderRootLock);
    const std::wstring& root = FolderRoot();
    const DWORD length = static_cast<DWORD>(root.size());
    // The text is written only when it fits with its terminator. A root of 4 characters needs a
    // capacity of 5; with 4 the buffer becomes an empty string.
    if (buffer != nullptr && capacity > length) {
        std::copy(root.begin(), root.end(), buffer);
        buffer[length] = 0;
    } else if (buffer != nullptr && capacity > 0) {
        buffer[0] = 0;
    }
    // The length without terminator is returned in every case, so a null buffer asks for the size,
    // and a result not below the capacity means the text did not fit.
    return length;
}

BOOL WINAPI EmuGetConsoleUserSidW(LPWSTR buffer, DWORD capacity)
{
    if (buffer == nullptr || capacity == 0) return FALSE;
    // Emptied first, so a caller that ignores the failure reads an empty string.
    buffer[0] = 0;
    std::lock_guard<std::mutex> lock(g_consoleLock);
    // Equal length is refused too, because the terminator needs a place.
    if (g_consoleSid.empty() || g_consoleSid.size() >= capacity) return FALSE;
    wmemcpy(buffer, g_consoleSid.c_str(), g_consoleSid.size() + 1);
    return TRUE;
}

// Read for the calling context (which stands for the console user) when a console user is set.
int WINAPI EmuGetConsoleUserLocaleInfoW(LCTYPE type, LPWSTR buffer, int chars)
{
    {
        std::lock_guard<std::mutex> lock(g_consoleLock);
        // Without a console user the answer is 0, GetLocaleInfoW's own failure value.
        if (g_consoleSid.empty()) return 0;
    }
    return ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, chars);
}

BOOL WINAPI EmuSetDefaultPrinterW(LPCWSTR printerName)
{
    std::lock_guard<std::mutex> lock(g_consoleLock);
    // Only recorded, with null kept as an empty name; the system's default printer is not changed.
    g_defaultPrinters.emplace_back(printerName != nullptr ? printerName : L"");
    return TRUE;
}

int WINAPI EmuQueryServiceCurrentState(LPCWSTR serviceName, LPDWORD state)
{
    // Answers 1 with the state filled in, -1 for a null argument or a service no test set, and -2
    // when the shared state cannot be reached.
    if (serviceName == nullptr || state == nullptr) return -1;
    DWORD answer = 0;
    bool changed = false;
    {
        SharedAccess access;
        if (access.state() == nullptr) return -2;
        SharedService* service = FindService(*access.state(), serviceName);
        if (service == nullptr) return -1;
        // The number of this query, from 0. With queriesBefore 2, queries 0 and 1 see state, and
        // query 2 and later see stateAfter. INFINITE means the state does not change.
        const DWORD index = service->queries++;
        const bool before = service->queriesBefore == INFINITE || index < service->queriesBefore;
        answer = before ? service->state : service->stateAfter;
        // True for the first query that sees the new state, and not for those after it.
        changed = !before && index == service->queriesBefore;
    }
    // Reached after the scope above has closed, so no shared access is held during the wait.
    if (changed) {
        const std::wstring release = std::wstring(L"KvPeServiceRelease_") + serviceName;
        // A test can hold back the answer that shows the change by creating this named event
        // beforehand and setting it when ready. If the event does not exist there is no wait;
        // otherwise the answer comes after 10 seconds at the latest.
        if (const kv::platform::UniqueHandle event{OpenEventW(SYNCHRONIZE, FALSE, release.c_str())})
            WaitForSingleObject(event.get(), 10000);
    }
    *state = answer;
    return 1;
}

}  // namespace kvpe

using namespace kvpe;

extern "C" {

int KvPeSetUserGeoId(GEOID geoId)
{
    SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    // GEOID_NOT_AVAILABLE withdraws the test's region, and EmuGetUserGeoID asks the system again.
    access.state()->geoSet = geoId != GEOID_NOT_AVAILABLE;
    access.state()->geoId = geoId;
    return KVPE_OK;
}

int KvPeGetExecutionState(DWORD threadId, KvPeExecutionState* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_stateLock);
    const auto found = States().find(threadId);
    // A thread that has not called EmuSetThreadExecutionState has no entry, which differs from one
    // whose state was reset.
    if (found == States().end()) return KVPE_NOT_FOUND;
    *out = found->second;
    return KVPE_OK;
}

DWORD KvPeListExecutionStates(KvPeExecutionState* out, DWORD capacity)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    DWORD n = 0;
    for (const auto& entry : States()) {
        // Entries beyond the capacity are counted but not written: with 3 threads and a capacity
        // of 2, two are filled and 3 is returned. A null out only counts. The order is by thread
        // id, as the map keeps it.
        if (out != nullptr && n < capacity) out[n] = entry.second;
        ++n;
    }
    return n;
}

}  // extern "C"

extern "C" int KvPeEventCount(void)
{
    std::lock_guard<std::mutex> lock(g_eventLock);
    return static_cast<int>(Events().size());
}

extern "C" int KvPeGetEvent(DWORD index, KvPeEvent* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_eventLock);
    // The index counts from the oldest event since the last clear; a clear makes earlier indexes
    // meaningless.
    if (index >= Events().size()) return KVPE_NOT_FOUND;
    *out = Events()[index];
    return KVPE_OK;
}

extern "C" int KvPeClearEvents(void)
{
    std::lock_guard<std::mutex> lock(g_eventLock);
    Events().clear();
    return KVPE_OK;
}

extern "C" int KvPeRestartCount(UINT* lastFlags)
{
    // Reads 0 when no request was made since the last clear.
    if (lastFlags) *lastFlags = kvpe::g_restartFlags.load();
    return static_cast<int>(kvpe::g_restarts.load());
}

extern "C" int KvPeClearRestarts(void)
{
    kvpe::g_restarts = 0;
    kvpe::g_restartFlags = 0;
    // Clearing also lifts a refusal, so a test that needs one must set it again afterwards.
    kvpe::g_restartRefusal = 0;
    return KVPE_OK;
}

extern "C" int KvPeSetInternetAnswers(const BOOL* answers, DWORD count)
{
    if (answers == nullptr && count != 0) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(kvpe::g_internetLock);
    // Null with count 0 is allowed and empties the list, which returns to the default of being
    // connected.
    kvpe::g_internetAnswers.assign(answers, answers + count);
    // The new answers start from their first one, and KvPeInternetQueryCount counts from here.
    kvpe::g_internetQueries = 0;
    return KVPE_OK;
}

extern "C" int KvPeServeRpcServerLocally(const WCHAR* server)
{
    std::lock_guard<std::mutex> lock(kvpe::g_rpcLock);
    // A null or empty name stops serving all servers; there is no way to remove a single one.
    if (server == nullptr || server[0] == 0)
        kvpe::g_rpcServers.clear();
    else
        kvpe::g_rpcServers.push_back(server);
    return KVPE_OK;
}

extern "C" int KvPeInternetQueryCount(void)
{
    std::lock_guard<std::mutex> lock(kvpe::g_internetLock);
    return static_cast<int>(kvpe::g_internetQueries);
}

extern "C" int KvPeSetRestartRefusal(DWORD error)
{
    // Holds for every later request until it is set to 0 or KvPeClearRestarts runs.
    kvpe::g_restartRefusal = error;
    return KVPE_OK;
}

extern "C" int KvPeSetWindowsVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId)
{
    kvpe::g_versionMinor = minor;
    kvpe::g_versionBuild = build;
    kvpe::g_versionPlatform = platformId;
    // Major goes last because EmuGetVersionExW tests it first: a reader that sees the version
    // switched on finds the other three already stored.
    kvpe::g_versionMajor = major;
    return KVPE_OK;
}

extern "C" int KvPeFailEventLogBackups(LONG count)
{
    kvpe::g_backupFailures = count;
    // The attempts restart with the new plan, so the count read later belongs to it.
    kvpe::g_backupAttempts = 0;
    return KVPE_OK;
}

extern "C" int KvPeEventLogBackupCount(void) { return static_cast<int>(kvpe::g_backupAttempts.load()); }

extern "C" int KvPeSetServiceState(const WCHAR* name, DWORD state, DWORD queriesBefore, DWORD stateAfter)
{
    // The length is limited here because the wcscpy below has no bound of its own.
    if (name == nullptr || name[0] == 0 || wcslen(name) >= 256) return KVPE_BAD_ARGUMENT;
    kvpe::SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    kvpe::SharedState& s = *access.state();
    kvpe::SharedService* service = kvpe::FindService(s, name);
    if (service == nullptr) {
        // Only a new name can meet a full table; a service already there is updated in place.
        if (s.serviceCount >= kvpe::kMaxServices) return KVPE_FULL;
        service = &s.services[s.serviceCount++];
        wcscpy(service->name, name);
    }
    service->state = state;
    service->queriesBefore = queriesBefore;
    service->stateAfter = stateAfter;
    // queriesBefore is measured from this call, so setting a service again replays its change from
    // the start.
    service->queries = 0;
    return KVPE_OK;
}

extern "C" int KvPeServiceQueryCount(const WCHAR* name)
{
    if (name == nullptr) return KVPE_BAD_ARGUMENT;
    kvpe::SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    const kvpe::SharedService* service = kvpe::FindService(*access.state(), name);
    // Reading the count is not itself a query, so it does not bring the state change closer.
    return service == nullptr ? KVPE_NOT_FOUND : static_cast<int>(service->queries);
}

extern "C" int KvPeSetConsoleUser(const WCHAR* sid)
{
    std::lock_guard<std::mutex> lock(kvpe::g_consoleLock);
    // An empty SID means no console user, and both console-user forms then fail.
    kvpe::g_consoleSid = sid != nullptr ? sid : L"";
    return KVPE_OK;
}

extern "C" int KvPeDefaultPrinterCount(void)
{
    std::lock_guard<std::mutex> lock(kvpe::g_consoleLock);
    return static_cast<int>(kvpe::g_defaultPrinters.size());
}

extern "C" int KvPeGetDefaultPrinter(DWORD index, WCHAR* buffer, DWORD capacity)
{
    if (buffer == nullptr || capacity == 0) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(kvpe::g_consoleLock);
    if (index >= kvpe::g_defaultPrinters.size()) return KVPE_NOT_FOUND;
    const std::wstring& name = kvpe::g_defaultPrinters[index];
    // A name that does not fit with its terminator is refused whole, and the buffer is left
    // untouched.
    if (name.size() >= capacity) return KVPE_BAD_ARGUMENT;
    wmemcpy(buffer, name.c_str(), name.size() + 1);
    return KVPE_OK;
}

extern "C" int KvPeClearDefaultPrinters(void)
{
    std::lock_guard<std::mutex> lock(kvpe::g_consoleLock);
    kvpe::g_defaultPrinters.clear();
    return KVPE_OK;
}
