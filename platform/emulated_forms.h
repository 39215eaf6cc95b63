// The emulated platform's forms: one record of Win32-shaped functions that the module
// "KvPlatformEmu.dll" (layers/platformemu) hands out through its one export. A seam serves
// these forms in place of the platform's own only while a module of that fixed name is loaded
// in the process; the product never loads it, so the installed system always takes the
// platform's own path. Only Win32 and plain types cross the module boundary.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <winspool.h>
#include <shellapi.h>
#include <rpc.h>

#include <cstddef>

// The module's fixed file name, its export, and the variable that names its control folder.
#define KV_PLATFORM_EMU_MODULE L"KvPlatformEmu.dll"
#define KV_PLATFORM_EMU_EXPORT "KvPlatformEmuForms"
#define KV_PLATFORM_EMU_DIR_VARIABLE L"KVPLATFORMEMU_DIR"

extern "C" {

// One present device interface (the USB device-list form).
struct KvUsbDeviceRecord {
    GUID interfaceClass;        // class the interface belongs to (GUID_NULL: every class)
    WCHAR devicePath[260];      // "\\?\usb#vid_xxxx&pid_xxxx#SERIAL#{guid}"
    WCHAR hardwareId[128];      // "USB\VID_xxxx&PID_xxxx"
    WCHAR serialNumber[64];     // the instance part of the path
    WCHAR instanceId[192];      // "USB\VID_xxxx&PID_xxxx\SERIAL"
    WCHAR printerName[128];     // the printer queue of the device (emulated printer's name)
};

// The record the module returns. `size` counts the bytes the module fills: a field that lies
// past it is absent (older module), and the seam uses the platform's own function for it.
struct KvPlatformForms {
    DWORD size;
    DWORD version;

    // Clock: monotonic milliseconds, sleeps and timed waits, wall time and the time zone.
    ULONGLONG(WINAPI* GetTickCount64)(void);
    void(WINAPI* Sleep)(DWORD milliseconds);
    DWORD(WINAPI* WaitForMultipleObjects)(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
    BOOL(WINAPI* SleepConditionVariableSRW)(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD milliseconds,
                                            ULONG flags);
    void(WINAPI* GetSystemTimeAsFileTime)(LPFILETIME utc);
    DWORD(WINAPI* GetTimeZoneInformation)(LPTIME_ZONE_INFORMATION zone);

    // System state.
    GEOID(WINAPI* GetUserGeoID)(GEOCLASS geoClass);
    EXECUTION_STATE(WINAPI* SetThreadExecutionState)(EXECUTION_STATE flags);

    // USB device list: the present interfaces of a class; count is set to the number present
    // even when capacity is smaller (then FALSE with ERROR_INSUFFICIENT_BUFFER).
    BOOL(WINAPI* EnumUsbInterfaces)(const GUID* interfaceClass, KvUsbDeviceRecord* out, DWORD capacity,
                                    DWORD* count);

    // Spooler.
    BOOL(WINAPI* OpenPrinterW)(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults);
    BOOL(WINAPI* ClosePrinter)(HANDLE printer);
    DWORD(WINAPI* StartDocPrinterW)(HANDLE printer, DWORD level, LPBYTE docInfo);
    BOOL(WINAPI* WritePrinter)(HANDLE printer, LPVOID data, DWORD count, LPDWORD written);
    BOOL(WINAPI* EndDocPrinter)(HANDLE printer);
    BOOL(WINAPI* StartPagePrinter)(HANDLE printer);
    BOOL(WINAPI* EndPagePrinter)(HANDLE printer);
    BOOL(WINAPI* GetPrinterW)(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
    BOOL(WINAPI* SetPrinterW)(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command);
    BOOL(WINAPI* SetJobW)(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD command);
    BOOL(WINAPI* EnumJobsW)(HANDLE printer, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer, DWORD size,
                            LPDWORD needed, LPDWORD returned);
    BOOL(WINAPI* GetJobW)(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
    DWORD(WINAPI* GetPrinterDataExW)(HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type, LPBYTE data,
                                     DWORD size, LPDWORD needed);
    DWORD(WINAPI* SetPrinterDataExW)(HANDLE printer, LPCWSTR key, LPCWSTR value, DWORD type, LPBYTE data,
                                     DWORD size);

    // Printer change notifications (with job items through PRINTER_NOTIFY_INFO).
    HANDLE(WINAPI* FindFirstPrinterChangeNotification)(HANDLE printer, DWORD filter, DWORD options,
                                                       LPVOID notifyOptions);
    BOOL(WINAPI* FindNextPrinterChangeNotification)(HANDLE change, PDWORD changes, LPVOID notifyOptions,
                                                    LPVOID* notifyInfo);
    BOOL(WINAPI* FindClosePrinterChangeNotification)(HANDLE change);
    BOOL(WINAPI* FreePrinterNotifyInfo)(PPRINTER_NOTIFY_INFO info);

    // Event log: one event of a source, as RegisterEventSourceA, ReportEventA and
    // DeregisterEventSource write it (Wine's event log keeps nothing).
    BOOL(WINAPI* ReportSourceEventA)(LPCSTR source, WORD type, WORD category, DWORD eventId, PSID user, WORD count,
                                     LPCSTR* strings);

    // Program starts with a verb (the launcher seam, launcher.h).
    BOOL(WINAPI* ShellExecuteExW)(SHELLEXECUTEINFOW* info);

    // Spooler: queues and ports of the machine, and the port monitor's commands.
    BOOL(WINAPI* EnumPrintersW)(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                                LPDWORD returned);
    HANDLE(WINAPI* AddPrinterW)(LPWSTR server, DWORD level, LPBYTE buffer);
    BOOL(WINAPI* DeletePrinter)(HANDLE printer);
    BOOL(WINAPI* EnumPortsW)(LPWSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                             LPDWORD returned);
    BOOL(WINAPI* XcvDataW)(HANDLE xcv, PCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output, DWORD outputSize,
                           PDWORD needed, PDWORD status);

    // Printer device contexts (the device-context seam, device_context.h).
    HDC(WINAPI* CreateDCW)(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode);
    HDC(WINAPI* ResetDCW)(HDC dc, const DEVMODEW* devmode);
    int(WINAPI* StartDocW)(HDC dc, const DOCINFOW* info);
    int(WINAPI* StartPage)(HDC dc);
    int(WINAPI* EndPage)(HDC dc);
    int(WINAPI* EndDoc)(HDC dc);
    BOOL(WINAPI* DeleteDC)(HDC dc);
    int(WINAPI* GetDeviceCaps)(HDC dc, int index);

    // Restarting or shutting down Windows (system_state.h).
    BOOL(WINAPI* ExitWindowsEx)(UINT flags, DWORD reason);

    // The common property-sheet host library, loaded (property_sheet_host.h); null when absent.
    HMODULE(WINAPI* LoadPropertySheetHost)(void);

    // The Windows version (os_info.h) and backing up an event log into a file.
    BOOL(WINAPI* GetVersionExW)(LPOSVERSIONINFOW info);
    HANDLE(WINAPI* OpenEventLogW)(LPCWSTR server, LPCWSTR source);
    BOOL(WINAPI* BackupEventLogW)(HANDLE log, LPCWSTR backupFile);
    BOOL(WINAPI* CloseEventLog)(HANDLE log);

    // Window timers (window_timers.h).
    UINT_PTR(WINAPI* SetTimer)(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
    BOOL(WINAPI* KillTimer)(HWND window, UINT_PTR id);

    // The folder root of a test's installation, one per process: a program a test starts sets
    // it, and every module of the process that reads the installed folders (each with its own
    // copy of that code) takes it. Get copies it when `capacity` exceeds its length and returns
    // the length in characters (0: no root); Set with null or "" forgets it.
    BOOL(WINAPI* SetTestFolderRoot)(LPCWSTR root);
    DWORD(WINAPI* GetTestFolderRoot)(LPWSTR buffer, DWORD capacity);
    // Help files opened at a topic (launcher.h): html set, the HTML help viewer by context
    // number; else the legacy viewer (HELP_CONTEXT). The help window, or null.
    HWND(WINAPI* OpenHelpTopic)(HWND owner, LPCWSTR file, DWORD topic, BOOL html);
    // The console session (console_session.h): the string identifier of the user at the active
    // console session (FALSE: none; capacity in characters), GetLocaleInfoW as that user (0
    // when not read as that user), and SetDefaultPrinterW of the calling context.
    BOOL(WINAPI* GetConsoleUserSidW)(LPWSTR buffer, DWORD capacity);
    int(WINAPI* GetConsoleUserLocaleInfoW)(LCTYPE type, LPWSTR buffer, int chars);
    BOOL(WINAPI* SetDefaultPrinterW)(LPCWSTR printerName);

    // Whether the computer is connected to the internet (system_state.h): InternetGetConnectedState
    // of the system's WININET.DLL, bound at run time (FALSE when it or its entry is missing).
    BOOL(WINAPI* InternetGetConnectedState)(LPDWORD flags, DWORD reserved);

    // RPC bindings from their string form (rpc_binding.h).
    RPC_STATUS(RPC_ENTRY* RpcBindingFromStringBindingW)(RPC_WSTR stringBinding, RPC_BINDING_HANDLE* binding);
    // The printer driver's document settings of a queue (DocumentPropertiesW): the size query
    // (mode 0), the driver's DEVMODE, and its property sheet (DM_IN_PROMPT).
    LONG(WINAPI* DocumentPropertiesW)(HWND owner, HANDLE printer, LPWSTR device, PDEVMODEW output, PDEVMODEW input,
                                      DWORD mode);
    // The current state of a service by name (services.h): 1 queried (state set); 0 the query
    // failed; -1 no such service; -2 no service manager.
    int(WINAPI* QueryServiceCurrentState)(LPCWSTR serviceName, LPDWORD state);
    // Notification icons (notify_icon.h): Shell_NotifyIconW.
    BOOL(WINAPI* Shell_NotifyIconW)(DWORD message, PNOTIFYICONDATAW data);
    // Sessions and tokens (user_session.h): WTSGetActiveConsoleSessionId; WTSQuerySessionInformationW
    // of the current server and WTSFreeMemory; WTSQueryUserToken; EnumProcesses (bytes as its
    // own); a process's token (OpenProcess, OpenProcessToken); ProcessIdToSessionId; a token's
    // account (GetTokenInformation, LookupAccountSidW) and string SID; DuplicateTokenEx as a
    // primary token; CreateProcessAsUserW and CreateProcessW of a command line (no application
    // name, default security, no inherited handles, no folder).
    DWORD(WINAPI* ActiveConsoleSessionId)(void);
    BOOL(WINAPI* QuerySessionInformationW)(DWORD session, int infoClass, LPWSTR* buffer, DWORD* bytes);
    void(WINAPI* FreeSessionMemory)(PVOID memory);
    BOOL(WINAPI* QuerySessionUserToken)(ULONG session, PHANDLE token);
    BOOL(WINAPI* ListProcessIds)(DWORD* ids, DWORD bytes, DWORD* returned);
    BOOL(WINAPI* OpenProcessTokenById)(DWORD pid, DWORD access, PHANDLE token);
    BOOL(WINAPI* SessionOfProcess)(DWORD pid, DWORD* session);
    BOOL(WINAPI* GetTokenAccountW)(HANDLE token, LPWSTR name, DWORD nameChars, LPWSTR domain, DWORD domainChars);
    BOOL(WINAPI* GetTokenUserSidW)(HANDLE token, LPWSTR sid, DWORD chars);
    BOOL(WINAPI* DuplicatePrimaryToken)(HANDLE token, PHANDLE primary);
    BOOL(WINAPI* StartProcessAsUser)(HANDLE token, LPWSTR commandLine, DWORD flags, LPVOID environment,
                                     LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info);
    BOOL(WINAPI* StartProcess)(LPWSTR commandLine, DWORD flags, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info);

    // The WinSNMP library, loaded (snmp_library.h); null when absent.
    HMODULE(WINAPI* LoadSnmpLibrary)(void);

    // Files (files.h): the calls through which the system writes the files other programs read
    // (hot-folder job files, correction caches) and reads the files it finds there.
    HANDLE(WINAPI* CreateFileW)(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE templateFile);
    BOOL(WINAPI* WriteFile)(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
    BOOL(WINAPI* FlushFileBuffers)(HANDLE file);
    BOOL(WINAPI* MoveFileExW)(LPCWSTR from, LPCWSTR to, DWORD flags);
    BOOL(WINAPI* DeleteFileW)(LPCWSTR path);
    BOOL(WINAPI* CreateDirectoryW)(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
    BOOL(WINAPI* RemoveDirectoryW)(LPCWSTR path);
    BOOL(WINAPI* WritePrivateProfileStringW)(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);
    DWORD(WINAPI* GetFileAttributesW)(LPCWSTR path);
    DWORD(WINAPI* GetPrivateProfileStringW)(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR out, DWORD size,
                                            LPCWSTR file);

    // Clock: a window thread's wait for its messages (and objects), with the clock's time-out.
    DWORD(WINAPI* MsgWaitForMultipleObjectsEx)(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                               DWORD flags);
};

typedef const KvPlatformForms*(WINAPI* KvPlatformEmuFormsFunction)(void);

}  // extern "C"

// True when a record of `size` bytes holds the field.
#define KV_FORMS_HAS(forms, field) \
    ((forms) != nullptr && (forms)->size >= offsetof(KvPlatformForms, field) + sizeof((forms)->field) && \
     (forms)->field != nullptr)

namespace kv::platform {

// The platform's own functions in the same record (every field set).
const KvPlatformForms& SystemForms();

// The emulated forms when "KvPlatformEmu.dll" is loaded in the process, else null. The module
// is looked for until it is found; once found it is used for the life of the process (a test
// never unloads it).
const KvPlatformForms* EmulatedForms();

// The forms in force: the emulated ones where the module gives a function, else the system's.
// A record whose every field is set.
const KvPlatformForms& CurrentForms();

// For programs that tests start as processes: when the control-folder variable is set, loads
// "KvPlatformEmu.dll" from the program's own folder (and from nowhere else). Does nothing
// when the variable is absent or the module is not there. True when the module is loaded.
bool LoadEmulatedPlatformForProgram();

}  // namespace kv::platform
#endif
