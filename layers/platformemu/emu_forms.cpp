// The module's one export (the forms record), the system-state forms and the control functions.
#include "layers/platformemu/emu_clock.h"
#include "layers/platformemu/emu_dc.h"
#include "layers/platformemu/emu_journal.h"
#include "layers/platformemu/emu_session.h"
#include "layers/platformemu/emu_shared.h"
#include "layers/platformemu/emu_spooler.h"
#include "layers/platformemu/emu_timers.h"
#include "layers/platformemu/platformemu_control.h"

#include <dbt.h>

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

ULONGLONG WINAPI EmuTickCount64() { return SteppedClock::Instance().Now(); }
void WINAPI EmuSleep(DWORD ms) { SteppedClock::Instance().Sleep(ms); }
DWORD WINAPI EmuWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms)
{
    return SteppedClock::Instance().Wait(count, handles, waitAll, ms);
}
BOOL WINAPI EmuSleepConditionVariableSRW(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD ms, ULONG flags)
{
    return SteppedClock::Instance().SleepCondition(condition, lock, ms, flags);
}
void WINAPI EmuGetSystemTimeAsFileTime(LPFILETIME utc) { SteppedClock::Instance().WallTime(utc); }
DWORD WINAPI EmuGetTimeZoneInformation(LPTIME_ZONE_INFORMATION zone) { return SteppedClock::Instance().TimeZone(zone); }

GEOID WINAPI EmuGetUserGeoID(GEOCLASS geoClass)
{
    {
        SharedAccess access;
        if (access.state() != nullptr && access.state()->geoSet) return access.state()->geoId;
    }
    return ::GetUserGeoID(geoClass);
}

std::mutex g_stateLock;
std::map<DWORD, KvPeExecutionState>& States()
{
    static auto* map = new std::map<DWORD, KvPeExecutionState>();  // kept for the life of the process
    return *map;
}

EXECUTION_STATE WINAPI EmuSetThreadExecutionState(EXECUTION_STATE flags)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    const DWORD id = GetCurrentThreadId();
    KvPeExecutionState& s = States()[id];
    const EXECUTION_STATE previous = s.calls == 0 ? ES_CONTINUOUS : (s.current | ES_CONTINUOUS);
    s.threadId = id;
    s.last = flags;
    ++s.calls;
    if (flags & ES_CONTINUOUS) s.current = flags;
    return previous;
}

const GUID kUsbPrintClass = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};

BOOL WINAPI EmuEnumUsbInterfaces(const GUID* interfaceClass, KvUsbDeviceRecord* out, DWORD capacity, DWORD* count)
{
    if (interfaceClass == nullptr || count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    DWORD n = 0;
    for (DWORD i = 0; i < s->deviceCount; ++i) {
        const KvUsbDeviceRecord& d = s->devices[i];
        if (!IsEqualGUID(d.interfaceClass, GUID_NULL) && !IsEqualGUID(d.interfaceClass, *interfaceClass)) continue;
        if (out != nullptr && n < capacity) out[n] = d;
        ++n;
    }
    *count = n;
    if (n > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

// The event log: every entry of the process, in order (this process only).
std::mutex g_eventLock;
std::vector<KvPeEvent>& Events()
{
    static auto* events = new std::vector<KvPeEvent>();  // kept for the life of the process
    return *events;
}

BOOL WINAPI EmuReportSourceEventA(LPCSTR source, WORD type, WORD category, DWORD eventId, PSID user, WORD count,
                                  LPCSTR* strings)
{
    if (source == nullptr || (count > 0 && strings == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    KvPeEvent e{};
    lstrcpynA(e.source, source, sizeof e.source);
    e.type = type;
    e.category = category;
    e.eventId = eventId;
    e.hasUser = user != nullptr;
    e.stringCount = count;
    for (WORD i = 0; i < count && i < KVPE_EVENT_STRINGS; ++i)
        lstrcpynA(e.strings[i], strings[i] ? strings[i] : "", sizeof e.strings[i]);
    std::lock_guard<std::mutex> lock(g_eventLock);
    Events().push_back(e);
    return TRUE;
}

// ---- launcher ----
std::mutex g_launchLock;
std::vector<KvPeLaunch>& Launches()
{
    static auto* launches = new std::vector<KvPeLaunch>();  // kept for the life of the process
    return *launches;
}
// An answered program: by file name, and for one command line only when parameters are named.
struct LaunchAnswer {
    std::wstring first;       // the file name
    DWORD second = 0;         // the exit code
    bool byParameters = false;
    std::wstring parameters;
};
std::vector<LaunchAnswer>& LaunchAnswers()
{
    static auto* answers = new std::vector<LaunchAnswer>();
    return *answers;
}

std::wstring FileNameOf(const WCHAR* path)
{
    std::wstring name = path ? path : L"";
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name = name.substr(slash + 1);
    return name;
}

// Starts a command line as an ordinary child (never elevated); the process handle or null.
HANDLE StartChild(std::wstring commandLine, const WCHAR* directory, bool hidden)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(hidden ? SW_HIDE : SW_SHOWNORMAL);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, hidden ? CREATE_NO_WINDOW : 0, nullptr,
                        directory, &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// A help file opened at a topic: recorded in the launch journal (verb "htmlhelp" or "winhelp",
// the file, the topic in decimal as the parameters); no viewer opens.
HWND WINAPI EmuOpenHelpTopic(HWND, LPCWSTR file, DWORD topic, BOOL html)
{
    KvPeLaunch record{};
    lstrcpynW(record.verb, html ? L"htmlhelp" : L"winhelp", 16);
    lstrcpynW(record.file, file ? file : L"", 260);
    lstrcpynW(record.parameters, std::to_wstring(topic).c_str(), 1024);
    record.show = SW_SHOWNORMAL;
    record.answered = TRUE;
    {
        std::lock_guard<std::mutex> lock(g_launchLock);
        Launches().push_back(record);
    }
    JournalSharedLaunch(record);
    return nullptr;
}

BOOL WINAPI EmuShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOW) || info->lpFile == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    KvPeLaunch record{};
    lstrcpynW(record.verb, info->lpVerb ? info->lpVerb : L"", 16);
    lstrcpynW(record.file, info->lpFile, 260);
    lstrcpynW(record.parameters, info->lpParameters ? info->lpParameters : L"", 1024);
    lstrcpynW(record.directory, info->lpDirectory ? info->lpDirectory : L"", 260);
    record.show = info->nShow;
    bool answered = false;
    DWORD exitCode = 0;
    {
        std::lock_guard<std::mutex> lock(g_launchLock);
        const std::wstring name = FileNameOf(info->lpFile);
        const std::wstring parameters = info->lpParameters ? info->lpParameters : L"";
        bool exact = false;  // an answer for these parameters beats one for the file alone
        for (const auto& answer : LaunchAnswers()) {
            if (lstrcmpiW(answer.first.c_str(), name.c_str()) != 0) continue;
            if (answer.byParameters && answer.parameters != parameters) continue;
            if (exact && !answer.byParameters) continue;
            answered = true;
            exact = answer.byParameters;
            exitCode = answer.second;
        }
    }
    // A process's own answers go before those of the control folder.
    if (!answered) answered = SharedLaunchAnswer(info->lpFile, info->lpParameters, exitCode);
    record.answered = answered;
    {
        std::lock_guard<std::mutex> lock(g_launchLock);
        Launches().push_back(record);
    }
    JournalSharedLaunch(record);
    const bool hidden = info->nShow == SW_HIDE;
    HANDLE process = nullptr;
    if (answered) {
        PROCESS_INFORMATION child{};
        if (StartAnsweredProcess(exitCode, child)) {
            CloseHandle(child.hThread);
            process = child.hProcess;
        }
    } else {
        std::wstring line = L"\"" + std::wstring(info->lpFile) + L"\"";
        if (info->lpParameters && info->lpParameters[0]) line += L" " + std::wstring(info->lpParameters);
        process = StartChild(line, info->lpDirectory, hidden);
    }
    if (process == nullptr) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(SE_ERR_FNF);
        return FALSE;
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(33);
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = process;
    else
        CloseHandle(process);
    return TRUE;
}

// The internet connection of this process: the answers a test chose, in turn.
std::mutex g_internetLock;
std::vector<BOOL> g_internetAnswers;
size_t g_internetQueries = 0;

BOOL WINAPI EmuInternetGetConnectedState(LPDWORD flags, DWORD)
{
    std::lock_guard<std::mutex> lock(g_internetLock);
    const size_t asked = g_internetQueries++;
    const BOOL connected = g_internetAnswers.empty()
                               ? TRUE
                               : g_internetAnswers[std::min(asked, g_internetAnswers.size() - 1)];
    if (flags != nullptr) *flags = connected ? 0x02 /* INTERNET_CONNECTION_LAN */ : 0;
    return connected;
}

// RPC servers a test serves in this process: bindings over named pipes to them are bound over
// local RPC, the pipe's name the endpoint.
std::mutex g_rpcLock;
std::vector<std::wstring> g_rpcServers;

RPC_STATUS RPC_ENTRY EmuRpcBindingFromStringBindingW(RPC_WSTR stringBinding, RPC_BINDING_HANDLE* binding)
{
    RPC_WSTR protocol = nullptr, address = nullptr, endpoint = nullptr;
    bool local = false;
    std::wstring pipe;
    if (stringBinding != nullptr &&
        RpcStringBindingParseW(stringBinding, nullptr, &protocol, &address, &endpoint, nullptr) == RPC_S_OK) {
        const std::wstring p = protocol ? reinterpret_cast<wchar_t*>(protocol) : L"";
        const std::wstring a = address ? reinterpret_cast<wchar_t*>(address) : L"";
        const std::wstring e = endpoint ? reinterpret_cast<wchar_t*>(endpoint) : L"";
        std::lock_guard<std::mutex> lock(g_rpcLock);
        for (const std::wstring& server : g_rpcServers)
            if (lstrcmpiW(p.c_str(), L"ncacn_np") == 0 && lstrcmpiW(a.c_str(), server.c_str()) == 0) local = true;
        pipe = e.size() > 6 && _wcsnicmp(e.c_str(), L"\\pipe\\", 6) == 0 ? e.substr(6) : e;
    }
    if (protocol) RpcStringFreeW(&protocol);
    if (address) RpcStringFreeW(&address);
    if (endpoint) RpcStringFreeW(&endpoint);
    if (!local) return ::RpcBindingFromStringBindingW(stringBinding, binding);
    RPC_WSTR composed = nullptr;
    RPC_STATUS status = RpcStringBindingComposeW(nullptr, reinterpret_cast<RPC_WSTR>(const_cast<wchar_t*>(L"ncalrpc")), nullptr,
                                                 reinterpret_cast<RPC_WSTR>(&pipe[0]), nullptr, &composed);
    if (status != RPC_S_OK) return status;
    status = ::RpcBindingFromStringBindingW(composed, binding);
    RpcStringFreeW(&composed);
    return status;
}

// Restart requests of this process: recorded, never carried out.
std::atomic<LONG> g_restarts{0};
std::atomic<UINT> g_restartFlags{0};
std::atomic<DWORD> g_restartRefusal{0};  // non-zero: requests fail with this error
BOOL WINAPI EmuExitWindowsEx(UINT flags, DWORD)
{
    g_restartFlags = flags;
    ++g_restarts;
    if (const DWORD error = g_restartRefusal.load()) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

// The property-sheet host: the stand-in "KvCpsui.dll" from this module's own folder.
HMODULE WINAPI EmuLoadPropertySheetHost()
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&EmuLoadPropertySheetHost), &self))
        return nullptr;
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    std::wstring folder(path, n);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return LoadLibraryW((folder + L"KvCpsui.dll").c_str());
}

// The Windows version a test set (major 0: the system's own answer).
std::atomic<DWORD> g_versionMajor{0}, g_versionMinor{0}, g_versionBuild{0}, g_versionPlatform{0};
BOOL WINAPI EmuGetVersionExW(LPOSVERSIONINFOW info)
{
    if (g_versionMajor.load() == 0) return ::GetVersionExW(info);
    if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const DWORD size = info->dwOSVersionInfoSize;
    std::memset(info, 0, sizeof(OSVERSIONINFOW));
    info->dwOSVersionInfoSize = size;
    info->dwMajorVersion = g_versionMajor;
    info->dwMinorVersion = g_versionMinor;
    info->dwBuildNumber = g_versionBuild;
    info->dwPlatformId = g_versionPlatform;
    return TRUE;
}

// Event logs opened for a backup: handles are 1-based indexes into the names (Wine keeps no
// log to back up). A backup writes a marked text file; the next g_backupFailures fail.
std::mutex g_eventLogLock;
std::vector<std::wstring>& OpenedEventLogs()
{
    static std::vector<std::wstring> names;
    return names;
}
std::atomic<LONG> g_backupFailures{0}, g_backupAttempts{0};
HANDLE WINAPI EmuOpenEventLogW(LPCWSTR, LPCWSTR source)
{
    if (source == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_eventLogLock);
    OpenedEventLogs().push_back(source);
    return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x4B560000u + OpenedEventLogs().size()));
}
BOOL WINAPI EmuBackupEventLogW(HANDLE log, LPCWSTR backupFile)
{
    ++g_backupAttempts;
    std::wstring name;
    {
        std::lock_guard<std::mutex> lock(g_eventLogLock);
        const ULONG_PTR index = reinterpret_cast<ULONG_PTR>(log) - 0x4B560000u;
        if (index == 0 || index > OpenedEventLogs().size() || backupFile == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        name = OpenedEventLogs()[index - 1];
    }
    if (g_backupFailures.load() > 0) {
        --g_backupFailures;
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    HANDLE file = CreateFileW(backupFile, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;  // as Windows: an existing file is refused
    char text[200];
    const int n = std::snprintf(text, sizeof(text), "KvPlatformEmu event log backup: %ls\r\n", name.c_str());
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text, static_cast<DWORD>(n), &written, nullptr);
    CloseHandle(file);
    return ok;
}
BOOL WINAPI EmuCloseEventLog(HANDLE) { return TRUE; }

// The test installation's folder root of this process.
std::mutex g_folderRootLock;
std::wstring& FolderRoot()
{
    static std::wstring root;
    return root;
}
BOOL WINAPI EmuSetTestFolderRoot(LPCWSTR root)
{
    std::lock_guard<std::mutex> lock(g_folderRootLock);
    FolderRoot() = root == nullptr ? L"" : root;
    return TRUE;
}
DWORD WINAPI EmuGetTestFolderRoot(LPWSTR buffer, DWORD capacity)
{
    std::lock_guard<std::mutex> lock(g_folderRootLock);
    const std::wstring& root = FolderRoot();
    const DWORD length = static_cast<DWORD>(root.size());
    if (buffer != nullptr && capacity > length) {
        std::copy(root.begin(), root.end(), buffer);
        buffer[length] = 0;
    } else if (buffer != nullptr && capacity > 0) {
        buffer[0] = 0;
    }
    return length;
}

// The console session: the user a test set (empty: no console user), and the default printers
// set for the calling context, in order.
std::mutex g_consoleLock;
std::wstring g_consoleSid;
std::vector<std::wstring> g_defaultPrinters;

BOOL WINAPI EmuGetConsoleUserSidW(LPWSTR buffer, DWORD capacity)
{
    if (buffer == nullptr || capacity == 0) return FALSE;
    buffer[0] = 0;
    std::lock_guard<std::mutex> lock(g_consoleLock);
    if (g_consoleSid.empty() || g_consoleSid.size() >= capacity) return FALSE;
    wmemcpy(buffer, g_consoleSid.c_str(), g_consoleSid.size() + 1);
    return TRUE;
}

// Read for the calling context (which stands for the console user) when a console user is set.
int WINAPI EmuGetConsoleUserLocaleInfoW(LCTYPE type, LPWSTR buffer, int chars)
{
    {
        std::lock_guard<std::mutex> lock(g_consoleLock);
        if (g_consoleSid.empty()) return 0;
    }
    return ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, chars);
}

BOOL WINAPI EmuSetDefaultPrinterW(LPCWSTR printerName)
{
    std::lock_guard<std::mutex> lock(g_consoleLock);
    g_defaultPrinters.emplace_back(printerName != nullptr ? printerName : L"");
    return TRUE;
}

// Services: the states a test set (shared), by name without regard to case.
SharedService* FindService(SharedState& s, const WCHAR* name)
{
    for (DWORD i = 0; i < s.serviceCount && i < kMaxServices; ++i)
        if (_wcsicmp(s.services[i].name, name) == 0) return &s.services[i];
    return nullptr;
}

int WINAPI EmuQueryServiceCurrentState(LPCWSTR serviceName, LPDWORD state)
{
    if (serviceName == nullptr || state == nullptr) return -1;
    DWORD answer = 0;
    bool changed = false;
    {
        SharedAccess access;
        if (access.state() == nullptr) return -2;
        SharedService* service = FindService(*access.state(), serviceName);
        if (service == nullptr) return -1;
        const DWORD index = service->queries++;
        const bool before = service->queriesBefore == INFINITE || index < service->queriesBefore;
        answer = before ? service->state : service->stateAfter;
        changed = !before && index == service->queriesBefore;
    }
    if (changed) {
        const std::wstring release = std::wstring(L"KvPeServiceRelease_") + serviceName;
        if (HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, release.c_str())) {
            WaitForSingleObject(event, 10000);
            CloseHandle(event);
        }
    }
    *state = answer;
    return 1;
}

KvPlatformForms MakeForms()
{
    KvPlatformForms f{};
    f.size = sizeof(f);
    f.version = 1;
    f.GetTickCount64 = EmuTickCount64;
    f.Sleep = EmuSleep;
    f.WaitForMultipleObjects = EmuWaitForMultipleObjects;
    f.SleepConditionVariableSRW = EmuSleepConditionVariableSRW;
    f.GetSystemTimeAsFileTime = EmuGetSystemTimeAsFileTime;
    f.GetTimeZoneInformation = EmuGetTimeZoneInformation;
    f.GetUserGeoID = EmuGetUserGeoID;
    f.SetThreadExecutionState = EmuSetThreadExecutionState;
    f.EnumUsbInterfaces = EmuEnumUsbInterfaces;
    f.OpenPrinterW = EmuOpenPrinterW;
    f.ClosePrinter = EmuClosePrinter;
    f.StartDocPrinterW = EmuStartDocPrinterW;
    f.WritePrinter = EmuWritePrinter;
    f.EndDocPrinter = EmuEndDocPrinter;
    f.StartPagePrinter = EmuStartPagePrinter;
    f.EndPagePrinter = EmuEndPagePrinter;
    f.GetPrinterW = EmuGetPrinterW;
    f.SetPrinterW = EmuSetPrinterW;
    f.SetJobW = EmuSetJobW;
    f.EnumJobsW = EmuEnumJobsW;
    f.GetJobW = EmuGetJobW;
    f.GetPrinterDataExW = EmuGetPrinterDataExW;
    f.SetPrinterDataExW = EmuSetPrinterDataExW;
    f.FindFirstPrinterChangeNotification = EmuFindFirstPrinterChangeNotification;
    f.FindNextPrinterChangeNotification = EmuFindNextPrinterChangeNotification;
    f.FindClosePrinterChangeNotification = EmuFindClosePrinterChangeNotification;
    f.FreePrinterNotifyInfo = EmuFreePrinterNotifyInfo;
    f.ReportSourceEventA = EmuReportSourceEventA;
    f.ShellExecuteExW = EmuShellExecuteExW;
    f.EnumPrintersW = EmuEnumPrintersW;
    f.AddPrinterW = EmuAddPrinterW;
    f.DeletePrinter = EmuDeletePrinter;
    f.EnumPortsW = EmuEnumPortsW;
    f.XcvDataW = EmuXcvDataW;
    f.CreateDCW = EmuCreateDCW;
    f.ResetDCW = EmuResetDCW;
    f.StartDocW = EmuStartDocW;
    f.StartPage = EmuStartPage;
    f.EndPage = EmuEndPage;
    f.EndDoc = EmuEndDoc;
    f.DeleteDC = EmuDeleteDC;
    f.GetDeviceCaps = EmuGetDeviceCaps;
    f.ExitWindowsEx = EmuExitWindowsEx;
    f.LoadPropertySheetHost = EmuLoadPropertySheetHost;
    f.GetVersionExW = EmuGetVersionExW;
    f.OpenEventLogW = EmuOpenEventLogW;
    f.BackupEventLogW = EmuBackupEventLogW;
    f.CloseEventLog = EmuCloseEventLog;
    f.SetTimer = EmuSetTimer;
    f.KillTimer = EmuKillTimer;
    f.SetTestFolderRoot = EmuSetTestFolderRoot;
    f.GetTestFolderRoot = EmuGetTestFolderRoot;
    f.OpenHelpTopic = EmuOpenHelpTopic;
    f.GetConsoleUserSidW = EmuGetConsoleUserSidW;
    f.GetConsoleUserLocaleInfoW = EmuGetConsoleUserLocaleInfoW;
    f.SetDefaultPrinterW = EmuSetDefaultPrinterW;
    f.InternetGetConnectedState = EmuInternetGetConnectedState;
    f.RpcBindingFromStringBindingW = EmuRpcBindingFromStringBindingW;
    f.DocumentPropertiesW = EmuDocumentPropertiesW;
    f.QueryServiceCurrentState = EmuQueryServiceCurrentState;
    f.Shell_NotifyIconW = EmuShellNotifyIconW;
    f.ActiveConsoleSessionId = EmuActiveConsoleSessionId;
    f.QuerySessionInformationW = EmuQuerySessionInformationW;
    f.FreeSessionMemory = EmuFreeSessionMemory;
    f.QuerySessionUserToken = EmuQuerySessionUserToken;
    f.ListProcessIds = EmuListProcessIds;
    f.OpenProcessTokenById = EmuOpenProcessTokenById;
    f.SessionOfProcess = EmuSessionOfProcess;
    f.GetTokenAccountW = EmuGetTokenAccountW;
    f.GetTokenUserSidW = EmuGetTokenUserSidW;
    f.DuplicatePrimaryToken = EmuDuplicatePrimaryToken;
    f.StartProcessAsUser = EmuStartProcessAsUser;
    f.StartProcess = EmuStartProcess;
    return f;
}

// Device-change messages: every top-level window hears that the device nodes changed; the
// windows of this process also get the arrival or removal of the interface itself (its record
// cannot cross to other processes through a broadcast).
void AnnounceDevice(const KvUsbDeviceRecord& device, bool arrived)
{
    PostMessageW(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    std::vector<BYTE> buffer(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + sizeof(device.devicePath));
    auto* b = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
    b->dbcc_size = static_cast<DWORD>(buffer.size());
    b->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    b->dbcc_classguid = device.interfaceClass;
    lstrcpynW(b->dbcc_name, device.devicePath, static_cast<int>(sizeof(device.devicePath) / sizeof(WCHAR)));
    struct Context {
        WPARAM event;
        LPARAM data;
    } context{arrived ? static_cast<WPARAM>(DBT_DEVICEARRIVAL) : static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE),
              reinterpret_cast<LPARAM>(b)};
    struct Each {
        static BOOL CALLBACK Window(HWND window, LPARAM param)
        {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetCurrentProcessId()) {
                const auto* c = reinterpret_cast<const Context*>(param);
                DWORD_PTR ignored = 0;
                SendMessageTimeoutW(window, WM_DEVICECHANGE, c->event, c->data, SMTO_ABORTIFHUNG, 2000, &ignored);
            }
            return TRUE;
        }
    };
    EnumWindows(Each::Window, reinterpret_cast<LPARAM>(&context));
}

}  // namespace
}  // namespace kvpe

using namespace kvpe;

extern "C" const KvPlatformForms* WINAPI KvPlatformEmuForms(void)
{
    static const KvPlatformForms forms = MakeForms();
    return &forms;
}

namespace {
template <class Change>
int ChangeJob(DWORD jobId, DWORD changes, Change change)
{
    SharedJob changed{};
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return KVPE_NO_STATE;
        SharedJob* j = nullptr;
        for (DWORD i = 0; i < s->jobCount; ++i) {
            if (s->jobs[i].job.id == jobId) j = &s->jobs[i];
        }
        if (j == nullptr) return KVPE_NOT_FOUND;
        change(*j);
        changed = *j;
    }
    NotifyJob(changed, changes, false);
    return KVPE_OK;
}
}  // namespace

extern "C" {

int KvPeReset(void)
{
    SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    ResetState(*access.state());
    return KVPE_OK;
}

int KvPeClockStep(ULONGLONG startMs)
{
    SteppedClock::Instance().Step(startMs);
    return KVPE_OK;
}

int KvPeClockReal(void)
{
    SteppedClock::Instance().Real();
    return KVPE_OK;
}

ULONGLONG KvPeClockNow(void) { return SteppedClock::Instance().Now(); }

int KvPeClockAdvance(ULONGLONG ms)
{
    const int r = SteppedClock::Instance().Advance(ms);
    return r < 0 ? KVPE_NOT_STEPPED : r;
}

int KvPeClockAdvanceCapped(ULONGLONG ms, DWORD realCapMs)
{
    const int r = SteppedClock::Instance().Advance(ms, realCapMs);
    return r < 0 ? KVPE_NOT_STEPPED : r;
}

int KvPeClockWaitIdle(DWORD realTimeoutMs) { return SteppedClock::Instance().WaitIdle(realTimeoutMs); }

DWORD KvPeClockSleepers(void) { return SteppedClock::Instance().Sleepers(); }

int KvPeClockWaitSleepers(DWORD count, DWORD realTimeoutMs)
{
    return SteppedClock::Instance().WaitSleepers(count, realTimeoutMs);
}

int KvPeClockAttachThread(void)
{
    SteppedClock::Instance().Attach();
    return KVPE_OK;
}

int KvPeClockSetWallTime(const FILETIME* utc)
{
    if (utc == nullptr) return KVPE_BAD_ARGUMENT;
    SteppedClock::Instance().SetWallTime(*utc);
    return KVPE_OK;
}

int KvPeClockSetTimeZone(LONG biasMinutes)
{
    if (biasMinutes < -14 * 60 || biasMinutes > 14 * 60) return KVPE_BAD_ARGUMENT;
    SteppedClock::Instance().SetTimeZone(biasMinutes);
    return KVPE_OK;
}

int KvPeSetUserGeoId(GEOID geoId)
{
    SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    access.state()->geoSet = geoId != GEOID_NOT_AVAILABLE;
    access.state()->geoId = geoId;
    return KVPE_OK;
}

int KvPeGetExecutionState(DWORD threadId, KvPeExecutionState* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_stateLock);
    const auto found = States().find(threadId);
    if (found == States().end()) return KVPE_NOT_FOUND;
    *out = found->second;
    return KVPE_OK;
}

DWORD KvPeListExecutionStates(KvPeExecutionState* out, DWORD capacity)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    DWORD n = 0;
    for (const auto& entry : States()) {
        if (out != nullptr && n < capacity) out[n] = entry.second;
        ++n;
    }
    return n;
}

int KvPePlugDevice(const KvUsbDeviceRecord* device)
{
    if (device == nullptr || device->devicePath[0] == L'\0') return KVPE_BAD_ARGUMENT;
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return KVPE_NO_STATE;
        DWORD i = 0;
        while (i < s->deviceCount && lstrcmpiW(s->devices[i].devicePath, device->devicePath) != 0) ++i;
        if (i == s->deviceCount) {
            if (s->deviceCount >= kMaxDevices) return KVPE_FULL;
            ++s->deviceCount;
        }
        s->devices[i] = *device;
    }
    AnnounceDevice(*device, true);
    return KVPE_OK;
}

int KvPePlugPrinter(const WCHAR* printer, WORD vendorId, WORD productId, const WCHAR* serial)
{
    if (printer == nullptr || serial == nullptr || serial[0] == L'\0') return KVPE_BAD_ARGUMENT;
    KvUsbDeviceRecord d{};
    d.interfaceClass = kUsbPrintClass;
    swprintf(d.devicePath, 260, L"\\\\?\\usb#vid_%04x&pid_%04x#%ls#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", vendorId,
             productId, serial);
    swprintf(d.hardwareId, 128, L"USB\\VID_%04X&PID_%04X", vendorId, productId);
    lstrcpynW(d.serialNumber, serial, 64);
    swprintf(d.instanceId, 192, L"USB\\VID_%04X&PID_%04X\\%ls", vendorId, productId, serial);
    lstrcpynW(d.printerName, printer, 128);
    return KvPePlugDevice(&d);
}

int KvPeUnplug(const WCHAR* devicePathOrPrinter)
{
    if (devicePathOrPrinter == nullptr) return KVPE_BAD_ARGUMENT;
    std::vector<KvUsbDeviceRecord> gone;
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return KVPE_NO_STATE;
        for (DWORD i = 0; i < s->deviceCount;) {
            const KvUsbDeviceRecord& d = s->devices[i];
            if (lstrcmpiW(d.devicePath, devicePathOrPrinter) == 0 || lstrcmpiW(d.printerName, devicePathOrPrinter) == 0) {
                gone.push_back(d);
                std::memmove(&s->devices[i], &s->devices[i + 1], (s->deviceCount - i - 1) * sizeof(KvUsbDeviceRecord));
                --s->deviceCount;
            } else {
                ++i;
            }
        }
    }
    for (const auto& d : gone) AnnounceDevice(d, false);
    return gone.empty() ? KVPE_NOT_FOUND : KVPE_OK;
}

DWORD KvPeDeviceCount(void)
{
    SharedAccess access;
    return access.state() ? access.state()->deviceCount : 0;
}

DWORD KvPeJobCount(const WCHAR* printer)
{
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return 0;
    DWORD n = 0;
    for (DWORD i = 0; i < s->jobCount; ++i) {
        if (printer == nullptr || lstrcmpiW(s->jobs[i].job.printer, printer) == 0) ++n;
    }
    return n;
}

int KvPeGetJob(const WCHAR* printer, DWORD index, KvPeJob* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return KVPE_NO_STATE;
    DWORD n = 0;
    for (DWORD i = 0; i < s->jobCount; ++i) {
        if (printer != nullptr && lstrcmpiW(s->jobs[i].job.printer, printer) != 0) continue;
        if (n++ == index) {
            *out = s->jobs[i].job;
            return KVPE_OK;
        }
    }
    return KVPE_NOT_FOUND;
}

int KvPeFindJob(DWORD jobId, KvPeJob* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    SharedAccess access;
    SharedState* s = access.state();
    if (s == nullptr) return KVPE_NO_STATE;
    for (DWORD i = 0; i < s->jobCount; ++i) {
        if (s->jobs[i].job.id == jobId) {
            *out = s->jobs[i].job;
            return KVPE_OK;
        }
    }
    return KVPE_NOT_FOUND;
}

int KvPeAddJob(const WCHAR* printer, const WCHAR* document, DWORD totalBytes, DWORD* jobId)
{
    if (printer == nullptr || document == nullptr) return KVPE_BAD_ARGUMENT;
    SharedJob added{};
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return KVPE_NO_STATE;
        if (s->jobCount >= kMaxJobs) return KVPE_FULL;
        SharedJob& j = s->jobs[s->jobCount++];
        std::memset(&j, 0, sizeof(j));
        j.job.id = s->nextJobId++;
        j.job.status = JOB_STATUS_SPOOLING;
        j.job.totalBytes = totalBytes;
        lstrcpynW(j.job.printer, printer, 128);
        lstrcpynW(j.job.document, document, 260);
        lstrcpynW(j.job.datatype, L"RAW", 32);
        SteppedClock::Instance().WallTime(&j.job.submitted);
        added = j;
    }
    if (jobId) *jobId = added.job.id;
    NotifyJob(added, PRINTER_CHANGE_ADD_JOB, false);
    return KVPE_OK;
}


int KvPeSetJobStatus(DWORD jobId, DWORD status)
{
    return ChangeJob(jobId, PRINTER_CHANGE_SET_JOB, [&](SharedJob& j) { j.job.status = status; });
}

int KvPeSetJobTotalBytes(DWORD jobId, DWORD totalBytes)
{
    return ChangeJob(jobId, PRINTER_CHANGE_WRITE_JOB, [&](SharedJob& j) { j.job.totalBytes = totalBytes; });
}

int KvPeRemoveJob(DWORD jobId)
{
    SharedJob removed{};
    {
        SharedAccess access;
        SharedState* s = access.state();
        if (s == nullptr) return KVPE_NO_STATE;
        DWORD i = 0;
        while (i < s->jobCount && s->jobs[i].job.id != jobId) ++i;
        if (i == s->jobCount) return KVPE_NOT_FOUND;
        removed = s->jobs[i];
        std::memmove(&s->jobs[i], &s->jobs[i + 1], (s->jobCount - i - 1) * sizeof(SharedJob));
        --s->jobCount;
    }
    NotifyJob(removed, PRINTER_CHANGE_DELETE_JOB, true);
    return KVPE_OK;
}

int KvPeSetFeedPrinter(BOOL feed)
{
    SetFeedPrinter(feed != FALSE);
    return KVPE_OK;
}

int KvPeNotifyChange(const WCHAR* printer, DWORD changes)
{
    if (printer == nullptr) return KVPE_BAD_ARGUMENT;
    NotifyPrinter(printer, changes);
    return KVPE_OK;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // On FreeLibrary the private folder goes; at process exit other threads may still hold the
    // state, so it is left to the system.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) CloseShared();
    return TRUE;
}

extern "C" int KvPeEventCount(void)
{
    std::lock_guard<std::mutex> lock(g_eventLock);
    return static_cast<int>(Events().size());
}

extern "C" int KvPeGetEvent(DWORD index, KvPeEvent* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_eventLock);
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

extern "C" int KvPeLaunchCount(void)
{
    std::lock_guard<std::mutex> lock(g_launchLock);
    return static_cast<int>(Launches().size());
}

extern "C" int KvPeGetLaunch(DWORD index, KvPeLaunch* out)
{
    if (out == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_launchLock);
    if (index >= Launches().size()) return KVPE_NOT_FOUND;
    *out = Launches()[index];
    return KVPE_OK;
}

extern "C" int KvPeClearLaunches(void)
{
    std::lock_guard<std::mutex> lock(g_launchLock);
    Launches().clear();
    LaunchAnswers().clear();
    return KVPE_OK;
}

extern "C" int KvPeAnswerLaunch(const WCHAR* fileName, DWORD exitCode)
{
    if (fileName == nullptr || fileName[0] == L'\0') return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_launchLock);
    LaunchAnswers().push_back({FileNameOf(fileName), exitCode, false, L""});
    return KVPE_OK;
}

extern "C" int KvPeAnswerLaunchWith(const WCHAR* fileName, const WCHAR* parameters, DWORD exitCode)
{
    if (fileName == nullptr || fileName[0] == L'\0' || parameters == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_launchLock);
    LaunchAnswers().push_back({FileNameOf(fileName), exitCode, true, parameters});
    return KVPE_OK;
}

extern "C" int KvPeRestartCount(UINT* lastFlags)
{
    if (lastFlags) *lastFlags = kvpe::g_restartFlags.load();
    return static_cast<int>(kvpe::g_restarts.load());
}

extern "C" int KvPeClearRestarts(void)
{
    kvpe::g_restarts = 0;
    kvpe::g_restartFlags = 0;
    kvpe::g_restartRefusal = 0;
    return KVPE_OK;
}

extern "C" int KvPeSetInternetAnswers(const BOOL* answers, DWORD count)
{
    if (answers == nullptr && count != 0) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(kvpe::g_internetLock);
    kvpe::g_internetAnswers.assign(answers, answers + count);
    kvpe::g_internetQueries = 0;
    return KVPE_OK;
}

extern "C" int KvPeServeRpcServerLocally(const WCHAR* server)
{
    std::lock_guard<std::mutex> lock(kvpe::g_rpcLock);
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
    kvpe::g_restartRefusal = error;
    return KVPE_OK;
}

extern "C" int KvPeSetWindowsVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId)
{
    kvpe::g_versionMinor = minor;
    kvpe::g_versionBuild = build;
    kvpe::g_versionPlatform = platformId;
    kvpe::g_versionMajor = major;
    return KVPE_OK;
}

extern "C" int KvPeFailEventLogBackups(LONG count)
{
    kvpe::g_backupFailures = count;
    kvpe::g_backupAttempts = 0;
    return KVPE_OK;
}

extern "C" int KvPeEventLogBackupCount(void) { return static_cast<int>(kvpe::g_backupAttempts.load()); }

extern "C" int KvPeSetServiceState(const WCHAR* name, DWORD state, DWORD queriesBefore, DWORD stateAfter)
{
    if (name == nullptr || name[0] == 0 || wcslen(name) >= 256) return KVPE_BAD_ARGUMENT;
    kvpe::SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    kvpe::SharedState& s = *access.state();
    kvpe::SharedService* service = kvpe::FindService(s, name);
    if (service == nullptr) {
        if (s.serviceCount >= kvpe::kMaxServices) return KVPE_FULL;
        service = &s.services[s.serviceCount++];
        wcscpy(service->name, name);
    }
    service->state = state;
    service->queriesBefore = queriesBefore;
    service->stateAfter = stateAfter;
    service->queries = 0;
    return KVPE_OK;
}

extern "C" int KvPeServiceQueryCount(const WCHAR* name)
{
    if (name == nullptr) return KVPE_BAD_ARGUMENT;
    kvpe::SharedAccess access;
    if (access.state() == nullptr) return KVPE_NO_STATE;
    const kvpe::SharedService* service = kvpe::FindService(*access.state(), name);
    return service == nullptr ? KVPE_NOT_FOUND : static_cast<int>(service->queries);
}

extern "C" int KvPeSetConsoleUser(const WCHAR* sid)
{
    std::lock_guard<std::mutex> lock(kvpe::g_consoleLock);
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
