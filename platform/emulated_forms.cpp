#include "platform/emulated_forms.h"

#include "platform/system_library.h"
#include "platform/usb_devices.h"
#include "platform/user_session_system.h"

#include <sddl.h>
#include <winsvc.h>

#include <atomic>
#include <cwchar>
#include <mutex>
#include <vector>

namespace kv::platform {

namespace {

// The platform's functions from libraries that only some programs call into: the printer device
// contexts (gdi32), window timers, a window thread's message wait, the help viewer and
// restarting Windows (user32), program starts and notification icons (shell32). The record
// holds their bound forms, which load the library at the first call, so a module that serves
// the seams (the printer driver's rendering module among them) brings none of these libraries
// into a process that never uses them; under Wine gdi32 and user32 load each other and every
// process that printed nothing paid for them.
SystemLibrary g_gdi32{L"gdi32.dll"};
SystemLibrary g_user32{L"user32.dll"};
SystemLibrary g_shell32{L"shell32.dll"};

#define KV_BOUND_NAME(name) constexpr char k_##name[] = #name;
KV_BOUND_NAME(CreateDCW)
KV_BOUND_NAME(ResetDCW)
KV_BOUND_NAME(StartDocW)
KV_BOUND_NAME(StartPage)
KV_BOUND_NAME(EndPage)
KV_BOUND_NAME(EndDoc)
KV_BOUND_NAME(DeleteDC)
KV_BOUND_NAME(GetDeviceCaps)
KV_BOUND_NAME(SetTimer)
KV_BOUND_NAME(KillTimer)
KV_BOUND_NAME(WinHelpW)
KV_BOUND_NAME(ExitWindowsEx)
KV_BOUND_NAME(MsgWaitForMultipleObjectsEx)
KV_BOUND_NAME(ShellExecuteExW)
KV_BOUND_NAME(Shell_NotifyIconW)
#undef KV_BOUND_NAME
// The bound form of a function of library, with the value it fails with (BindFailure).
#define KV_BOUND(library, name, failure) \
    (&BoundFunction<decltype(&::name), library, k_##name, BindFailure::failure>::Call)

template <size_t N>
void CopyText(WCHAR (&to)[N], const std::wstring& from)
{
    const size_t n = from.size() < N - 1 ? from.size() : N - 1;
    wmemcpy(to, from.c_str(), n);
    to[n] = L'\0';
}

BOOL WINAPI SystemEnumUsbInterfaces(const GUID* interfaceClass, KvUsbDeviceRecord* out, DWORD capacity, DWORD* count)
{
    if (interfaceClass == nullptr || count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<UsbDeviceInterface> devices;
    if (!SystemUsbDeviceList().Enumerate(*interfaceClass, devices)) {
        *count = 0;
        return FALSE;
    }
    *count = static_cast<DWORD>(devices.size());
    if (devices.size() > capacity || (out == nullptr && !devices.empty())) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    for (size_t i = 0; i < devices.size(); ++i) {
        KvUsbDeviceRecord& r = out[i];
        ZeroMemory(&r, sizeof(r));
        r.interfaceClass = *interfaceClass;
        CopyText(r.devicePath, devices[i].devicePath);
        CopyText(r.hardwareId, devices[i].hardwareId);
        CopyText(r.serialNumber, devices[i].serialNumber);
        CopyText(r.instanceId, devices[i].instanceId);
    }
    return TRUE;
}

BOOL WINAPI SystemReportSourceEventA(LPCSTR source, WORD type, WORD category, DWORD eventId, PSID user, WORD count,
                                     LPCSTR* strings)
{
    HANDLE log = RegisterEventSourceA(nullptr, source);
    if (log == nullptr) return FALSE;
    const BOOL ok = ReportEventA(log, type, category, eventId, user, count, 0, strings, nullptr);
    DeregisterEventSource(log);
    return ok;
}

// "compstui.dll" from the system directory, never along the search path.
HMODULE WINAPI SystemLoadPropertySheetHost()
{
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + 16 >= MAX_PATH) return nullptr;
    lstrcatW(path, L"\\compstui.dll");
    return LoadLibraryW(path);
}

// "wsnmp32.dll" from the system directory, never along the search path.
HMODULE WINAPI SystemLoadSnmpLibrary()
{
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + 16 >= MAX_PATH) return nullptr;
    lstrcatW(path, L"\\wsnmp32.dll");
    return LoadLibraryW(path);
}

// The installed system has no test installation: its folders are the shell's.
BOOL WINAPI SystemSetTestFolderRoot(LPCWSTR)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}
DWORD WINAPI SystemGetTestFolderRoot(LPWSTR buffer, DWORD capacity)
{
    if (buffer != nullptr && capacity > 0) buffer[0] = 0;
    return 0;
}

// The HTML help viewer ("hhctrl.ocx" from the system directory, never along the search path)
// for a compiled help file, the legacy viewer for any other.
HWND WINAPI SystemOpenHelpTopic(HWND owner, LPCWSTR file, DWORD topic, BOOL html)
{
    if (!html) {
        KV_BOUND(g_user32, WinHelpW, Zero)(owner, file, HELP_CONTEXT, topic);
        return nullptr;
    }
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + 16 >= MAX_PATH) return nullptr;
    lstrcatW(path, L"\\hhctrl.ocx");
    HMODULE viewer = LoadLibraryW(path);  // kept loaded: the viewer's window lives on
    using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    auto open = viewer != nullptr ? reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void*>(GetProcAddress(viewer, "HtmlHelpW")))
                                  : nullptr;
    return open != nullptr ? open(owner, file, 0x000F /* HH_HELP_CONTEXT */, topic) : nullptr;
}

// The user token of the active console session (kernel32's WTSGetActiveConsoleSessionId and
// wtsapi32's WTSQueryUserToken, looked up by name), or null.
HANDLE ConsoleUserToken()
{
    using SessionFn = DWORD(WINAPI*)(void);
    using TokenFn = BOOL(WINAPI*)(ULONG, PHANDLE);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto session = kernel != nullptr ? reinterpret_cast<SessionFn>(reinterpret_cast<void*>(
                                           GetProcAddress(kernel, "WTSGetActiveConsoleSessionId")))
                                     : nullptr;
    if (session == nullptr) return nullptr;
    const DWORD id = session();
    if (id == 0xFFFFFFFF) return nullptr;
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + 16 >= MAX_PATH) return nullptr;
    lstrcatW(path, L"\\wtsapi32.dll");
    HMODULE wts = LoadLibraryW(path);
    if (wts == nullptr) return nullptr;
    auto query = reinterpret_cast<TokenFn>(reinterpret_cast<void*>(GetProcAddress(wts, "WTSQueryUserToken")));
    HANDLE token = nullptr;
    if (query == nullptr || !query(id, &token)) token = nullptr;
    FreeLibrary(wts);
    return token;
}

BOOL WINAPI SystemGetConsoleUserSidW(LPWSTR buffer, DWORD capacity)
{
    if (buffer == nullptr || capacity == 0) return FALSE;
    buffer[0] = 0;
    HANDLE token = ConsoleUserToken();
    if (token == nullptr) return FALSE;
    BYTE user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    BOOL ok = GetTokenInformation(token, TokenUser, user, sizeof user, &size);
    CloseHandle(token);
    if (!ok) return FALSE;
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, &text)) return FALSE;
    ok = static_cast<DWORD>(lstrlenW(text)) < capacity;
    if (ok) lstrcpyW(buffer, text);
    LocalFree(text);
    return ok;
}

int WINAPI SystemGetConsoleUserLocaleInfoW(LCTYPE type, LPWSTR buffer, int chars)
{
    if (buffer == nullptr || chars <= 0) return 0;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!::GetVersionExW(&version) || version.dwMajorVersion < 5 ||
        (version.dwMajorVersion == 5 && version.dwMinorVersion < 1))
        return 0;
    HANDLE token = ConsoleUserToken();
    if (token == nullptr) return 0;
    HANDLE impersonation = nullptr;
    bool asUser = DuplicateToken(token, SecurityImpersonation, &impersonation) && SetThreadToken(nullptr, impersonation);
    const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, chars);
    if (asUser) RevertToSelf();
    if (impersonation != nullptr) CloseHandle(impersonation);
    CloseHandle(token);
    return asUser ? n : 0;
}

// The system's WININET.DLL (from the system directory, never along the search path), bound at
// the first question and kept loaded.
BOOL WINAPI SystemInternetGetConnectedState(LPDWORD flags, DWORD reserved)
{
    using ConnectedFn = BOOL(WINAPI*)(LPDWORD, DWORD);
    static const ConnectedFn connected = []() -> ConnectedFn {
        wchar_t path[MAX_PATH];
        const UINT n = GetSystemDirectoryW(path, MAX_PATH);
        if (n == 0 || n + 16 >= MAX_PATH) return nullptr;
        lstrcatW(path, L"\\wininet.dll");
        HMODULE module = LoadLibraryW(path);
        return module != nullptr
                   ? reinterpret_cast<ConnectedFn>(reinterpret_cast<void*>(GetProcAddress(module, "InternetGetConnectedState")))
                   : nullptr;
    }();
    if (flags != nullptr) *flags = 0;
    return connected != nullptr ? connected(flags, reserved) : FALSE;
}

int WINAPI SystemQueryServiceCurrentState(LPCWSTR serviceName, LPDWORD state)
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (manager == nullptr) return -2;
    SC_HANDLE service = OpenServiceW(manager, serviceName, SERVICE_QUERY_STATUS);
    if (service == nullptr) {
        CloseServiceHandle(manager);
        return -1;
    }
    SERVICE_STATUS status{};
    const BOOL queried = QueryServiceStatus(service, &status);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    if (!queried) return 0;
    *state = status.dwCurrentState;
    return 1;
}

KvPlatformForms MakeSystemForms()
{
    KvPlatformForms f{};
    f.size = sizeof(f);
    f.version = 1;
    f.GetTickCount64 = ::GetTickCount64;
    f.Sleep = ::Sleep;
    f.WaitForMultipleObjects = ::WaitForMultipleObjects;
    f.SleepConditionVariableSRW = ::SleepConditionVariableSRW;
    f.GetSystemTimeAsFileTime = ::GetSystemTimeAsFileTime;
    f.GetTimeZoneInformation = ::GetTimeZoneInformation;
    f.GetUserGeoID = ::GetUserGeoID;
    f.SetThreadExecutionState = ::SetThreadExecutionState;
    f.EnumUsbInterfaces = SystemEnumUsbInterfaces;
    f.OpenPrinterW = ::OpenPrinterW;
    f.ClosePrinter = ::ClosePrinter;
    f.StartDocPrinterW = ::StartDocPrinterW;
    f.WritePrinter = ::WritePrinter;
    f.EndDocPrinter = ::EndDocPrinter;
    f.StartPagePrinter = ::StartPagePrinter;
    f.EndPagePrinter = ::EndPagePrinter;
    f.GetPrinterW = ::GetPrinterW;
    f.SetPrinterW = ::SetPrinterW;
    f.SetJobW = ::SetJobW;
    f.EnumJobsW = ::EnumJobsW;
    f.GetJobW = ::GetJobW;
    f.GetPrinterDataExW = ::GetPrinterDataExW;
    f.SetPrinterDataExW = ::SetPrinterDataExW;
    f.FindFirstPrinterChangeNotification = ::FindFirstPrinterChangeNotification;
    f.FindNextPrinterChangeNotification = ::FindNextPrinterChangeNotification;
    f.FindClosePrinterChangeNotification = ::FindClosePrinterChangeNotification;
    f.FreePrinterNotifyInfo = ::FreePrinterNotifyInfo;
    f.ReportSourceEventA = SystemReportSourceEventA;
    f.ShellExecuteExW = KV_BOUND(g_shell32, ShellExecuteExW, Zero);
    f.EnumPrintersW = ::EnumPrintersW;
    f.AddPrinterW = ::AddPrinterW;
    f.DeletePrinter = ::DeletePrinter;
    f.EnumPortsW = ::EnumPortsW;
    f.XcvDataW = ::XcvDataW;
    f.CreateDCW = KV_BOUND(g_gdi32, CreateDCW, Zero);
    f.ResetDCW = KV_BOUND(g_gdi32, ResetDCW, Zero);
    f.StartDocW = KV_BOUND(g_gdi32, StartDocW, MinusOne);
    f.StartPage = KV_BOUND(g_gdi32, StartPage, MinusOne);
    f.EndPage = KV_BOUND(g_gdi32, EndPage, MinusOne);
    f.EndDoc = KV_BOUND(g_gdi32, EndDoc, MinusOne);
    f.DeleteDC = KV_BOUND(g_gdi32, DeleteDC, Zero);
    f.GetDeviceCaps = KV_BOUND(g_gdi32, GetDeviceCaps, Zero);
    f.ExitWindowsEx = KV_BOUND(g_user32, ExitWindowsEx, Zero);
    f.LoadPropertySheetHost = SystemLoadPropertySheetHost;
    f.GetVersionExW = ::GetVersionExW;
    f.OpenEventLogW = ::OpenEventLogW;
    f.BackupEventLogW = ::BackupEventLogW;
    f.CloseEventLog = ::CloseEventLog;
    f.SetTimer = KV_BOUND(g_user32, SetTimer, Zero);
    f.KillTimer = KV_BOUND(g_user32, KillTimer, Zero);
    f.SetTestFolderRoot = SystemSetTestFolderRoot;
    f.GetTestFolderRoot = SystemGetTestFolderRoot;
    f.OpenHelpTopic = SystemOpenHelpTopic;
    f.GetConsoleUserSidW = SystemGetConsoleUserSidW;
    f.GetConsoleUserLocaleInfoW = SystemGetConsoleUserLocaleInfoW;
    f.SetDefaultPrinterW = ::SetDefaultPrinterW;
    f.InternetGetConnectedState = SystemInternetGetConnectedState;
    f.RpcBindingFromStringBindingW = ::RpcBindingFromStringBindingW;
    f.DocumentPropertiesW = ::DocumentPropertiesW;
    f.QueryServiceCurrentState = SystemQueryServiceCurrentState;
    f.Shell_NotifyIconW = KV_BOUND(g_shell32, Shell_NotifyIconW, Zero);
    f.ActiveConsoleSessionId = session_system::ActiveConsoleSessionId;
    f.QuerySessionInformationW = session_system::QuerySessionInformationW;
    f.FreeSessionMemory = session_system::FreeSessionMemory;
    f.QuerySessionUserToken = session_system::QuerySessionUserToken;
    f.ListProcessIds = session_system::ListProcessIds;
    f.OpenProcessTokenById = session_system::OpenProcessTokenById;
    f.SessionOfProcess = session_system::SessionOfProcess;
    f.GetTokenAccountW = session_system::GetTokenAccountW;
    f.GetTokenUserSidW = session_system::GetTokenUserSidW;
    f.DuplicatePrimaryToken = session_system::DuplicatePrimaryToken;
    f.StartProcessAsUser = session_system::StartProcessAsUser;
    f.StartProcess = session_system::StartProcess;
    f.LoadSnmpLibrary = SystemLoadSnmpLibrary;
    f.CreateFileW = ::CreateFileW;
    f.WriteFile = ::WriteFile;
    f.FlushFileBuffers = ::FlushFileBuffers;
    f.MoveFileExW = ::MoveFileExW;
    f.DeleteFileW = ::DeleteFileW;
    f.CreateDirectoryW = ::CreateDirectoryW;
    f.RemoveDirectoryW = ::RemoveDirectoryW;
    f.WritePrivateProfileStringW = ::WritePrivateProfileStringW;
    f.GetFileAttributesW = ::GetFileAttributesW;
    f.GetPrivateProfileStringW = ::GetPrivateProfileStringW;
    f.MsgWaitForMultipleObjectsEx = KV_BOUND(g_user32, MsgWaitForMultipleObjectsEx, MinusOne);
    return f;
}

// The emulated record merged over the system's, made once when the module is first found.
std::atomic<const KvPlatformForms*> g_emulated{nullptr};
std::atomic<const KvPlatformForms*> g_merged{nullptr};
std::mutex g_findLock;

void Merge(KvPlatformForms& into, const KvPlatformForms* from)
{
#define KV_MERGE(field) \
    if (KV_FORMS_HAS(from, field)) into.field = from->field
    KV_MERGE(GetTickCount64);
    KV_MERGE(Sleep);
    KV_MERGE(WaitForMultipleObjects);
    KV_MERGE(SleepConditionVariableSRW);
    KV_MERGE(GetSystemTimeAsFileTime);
    KV_MERGE(GetTimeZoneInformation);
    KV_MERGE(GetUserGeoID);
    KV_MERGE(SetThreadExecutionState);
    KV_MERGE(EnumUsbInterfaces);
    KV_MERGE(OpenPrinterW);
    KV_MERGE(ClosePrinter);
    KV_MERGE(StartDocPrinterW);
    KV_MERGE(WritePrinter);
    KV_MERGE(EndDocPrinter);
    KV_MERGE(StartPagePrinter);
    KV_MERGE(EndPagePrinter);
    KV_MERGE(GetPrinterW);
    KV_MERGE(SetPrinterW);
    KV_MERGE(SetJobW);
    KV_MERGE(EnumJobsW);
    KV_MERGE(GetJobW);
    KV_MERGE(GetPrinterDataExW);
    KV_MERGE(SetPrinterDataExW);
    KV_MERGE(FindFirstPrinterChangeNotification);
    KV_MERGE(FindNextPrinterChangeNotification);
    KV_MERGE(FindClosePrinterChangeNotification);
    KV_MERGE(FreePrinterNotifyInfo);
    KV_MERGE(ReportSourceEventA);
    KV_MERGE(ShellExecuteExW);
    KV_MERGE(CreateDCW);
    KV_MERGE(ResetDCW);
    KV_MERGE(StartDocW);
    KV_MERGE(StartPage);
    KV_MERGE(EndPage);
    KV_MERGE(EndDoc);
    KV_MERGE(DeleteDC);
    KV_MERGE(GetDeviceCaps);
    KV_MERGE(EnumPrintersW);
    KV_MERGE(AddPrinterW);
    KV_MERGE(DeletePrinter);
    KV_MERGE(EnumPortsW);
    KV_MERGE(XcvDataW);
    KV_MERGE(ExitWindowsEx);
    KV_MERGE(LoadPropertySheetHost);
    KV_MERGE(GetVersionExW);
    KV_MERGE(OpenEventLogW);
    KV_MERGE(BackupEventLogW);
    KV_MERGE(CloseEventLog);
    KV_MERGE(SetTimer);
    KV_MERGE(KillTimer);
    KV_MERGE(SetTestFolderRoot);
    KV_MERGE(GetTestFolderRoot);
    KV_MERGE(OpenHelpTopic);
    KV_MERGE(GetConsoleUserSidW);
    KV_MERGE(GetConsoleUserLocaleInfoW);
    KV_MERGE(SetDefaultPrinterW);
    KV_MERGE(InternetGetConnectedState);
    KV_MERGE(RpcBindingFromStringBindingW);
    KV_MERGE(DocumentPropertiesW);
    KV_MERGE(QueryServiceCurrentState);
    KV_MERGE(Shell_NotifyIconW);
    KV_MERGE(ActiveConsoleSessionId);
    KV_MERGE(QuerySessionInformationW);
    KV_MERGE(FreeSessionMemory);
    KV_MERGE(QuerySessionUserToken);
    KV_MERGE(ListProcessIds);
    KV_MERGE(OpenProcessTokenById);
    KV_MERGE(SessionOfProcess);
    KV_MERGE(GetTokenAccountW);
    KV_MERGE(GetTokenUserSidW);
    KV_MERGE(DuplicatePrimaryToken);
    KV_MERGE(StartProcessAsUser);
    KV_MERGE(StartProcess);
    KV_MERGE(LoadSnmpLibrary);
    KV_MERGE(CreateFileW);
    KV_MERGE(WriteFile);
    KV_MERGE(FlushFileBuffers);
    KV_MERGE(MoveFileExW);
    KV_MERGE(DeleteFileW);
    KV_MERGE(CreateDirectoryW);
    KV_MERGE(RemoveDirectoryW);
    KV_MERGE(WritePrivateProfileStringW);
    KV_MERGE(GetFileAttributesW);
    KV_MERGE(GetPrivateProfileStringW);
    KV_MERGE(MsgWaitForMultipleObjectsEx);
#undef KV_MERGE
}

}  // namespace

const KvPlatformForms& SystemForms()
{
    static const KvPlatformForms forms = MakeSystemForms();
    return forms;
}

const KvPlatformForms* EmulatedForms()
{
    const KvPlatformForms* found = g_emulated.load(std::memory_order_acquire);
    if (found != nullptr) return found;
    HMODULE module = GetModuleHandleW(KV_PLATFORM_EMU_MODULE);
    if (module == nullptr) return nullptr;
    auto get = reinterpret_cast<KvPlatformEmuFormsFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, KV_PLATFORM_EMU_EXPORT)));
    if (get == nullptr) return nullptr;
    found = get();
    if (found == nullptr || found->size < offsetof(KvPlatformForms, GetTickCount64)) return nullptr;
    std::lock_guard<std::mutex> lock(g_findLock);
    if (g_merged.load() == nullptr) {
        static KvPlatformForms merged = SystemForms();
        Merge(merged, found);
        g_merged.store(&merged, std::memory_order_release);
    }
    g_emulated.store(found, std::memory_order_release);
    return found;
}

const KvPlatformForms& CurrentForms()
{
    if (EmulatedForms() != nullptr) return *g_merged.load(std::memory_order_acquire);
    return SystemForms();
}

bool LoadEmulatedPlatformForProgram()
{
    if (GetModuleHandleW(KV_PLATFORM_EMU_MODULE) != nullptr) return true;
    if (GetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr, 0) == 0) return false;
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return false;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::wstring file(path.begin(), path.end());
    const size_t slash = file.find_last_of(L"\\/");
    file = (slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1)) + KV_PLATFORM_EMU_MODULE;
    // A full path only: the module is never searched for along the DLL path.
    return LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) != nullptr;
}

}  // namespace kv::platform
