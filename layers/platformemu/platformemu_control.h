// Control interface of the emulated platform (KvPlatformEmu.dll): what a test or the demo sets
// and reads of the forms the module serves to the seams (platform/emulated_forms.h).
//
// Shared state (plugged devices, the spooler job table, the user's region, service states, the
// journal of program starts, notification icons) lives in a file
// mapping in the control folder named by %KVPLATFORMEMU_DIR%, so every process of one test that
// names the same folder sees the same devices and jobs. Without the variable the folder is
// private to the process. The clock and the execution-state record belong to each process.
//
// Functions return 0 for success or one of the negative results below.
#pragma once

#include "platform/emulated_forms.h"
#include "layers/printer/kv470emu_control.h"

#ifdef _WIN32
enum : int {
    KVPE_OK = 0,
    KVPE_BAD_ARGUMENT = -1,
    KVPE_NOT_FOUND = -2,
    KVPE_FULL = -3,          // the device list or the job table is full
    KVPE_NO_STATE = -4,      // the control folder or its mapping cannot be opened
    KVPE_NOT_STEPPED = -5,   // the clock runs in real time
};

// A job of the spooler form's table.
struct KvPeJob {
    DWORD id;
    DWORD status;            // JOB_STATUS_* bits
    DWORD totalBytes;        // bytes written (or set by the test)
    DWORD pages;             // StartPagePrinter calls
    DWORD ended;             // 1 after EndDocPrinter: printed (a raw job is then gone from the spooler's own calls)
    FILETIME submitted;      // wall time of StartDocPrinter (UTC)
    WCHAR printer[128];
    WCHAR document[260];
    WCHAR datatype[32];
};

// The execution state one thread asked for.
struct KvPeExecutionState {
    DWORD threadId;
    EXECUTION_STATE current;  // the continuous state in force (the last call with ES_CONTINUOUS)
    EXECUTION_STATE last;     // the flags of the last call
    DWORD calls;
};

// One entry of the event-log form (this process's entries, in order).
enum : int { KVPE_EVENT_STRINGS = 8 };
struct KvPeEvent {
    CHAR source[64];
    WORD type;               // EVENTLOG_*_TYPE
    WORD category;
    DWORD eventId;
    BOOL hasUser;            // a user SID was given
    DWORD stringCount;       // as reported (only the first KVPE_EVENT_STRINGS are kept)
    CHAR strings[KVPE_EVENT_STRINGS][256];
};

// One page ended on a recording device context.
struct KvPeDcPage {
    WCHAR printer[128];
    WCHAR document[64];      // the document name of StartDoc
    DWORD jobId;             // the spooler job StartDoc made
    DWORD pageInDocument;    // 1 for the document's first page
    DWORD width;             // pixels
    DWORD height;
    DWORD stride;            // bytes per row
    SHORT paperSize;         // of the DEVMODE in force (CreateDC's or the last ResetDC's)
    SHORT paperLength;       // tenths of a millimetre
    SHORT paperWidth;
    DWORD mediaType;
};

// One program start of the launcher form (this process's starts, in order).
struct KvPeLaunch {
    WCHAR verb[16];          // "" for the default verb
    WCHAR file[260];
    WCHAR parameters[1024];
    WCHAR directory[260];
    INT show;                // SW_*
    BOOL answered;           // a stand-in ended with the answered exit code; else the program ran
    ULONGLONG owner;         // the owner window the caller gave (HWND as a number), 0 for none
    ULONG mask;              // the caller's SEE_MASK_* flags
};

// One program start or shell open of any process of a shared control folder: the launcher
// form's (the verb as given), a plain process start of the session seam (verb "process") or a
// start with a user's token (verb "asuser", with that user).
struct KvPeSharedLaunch {
    DWORD processId;         // the process that asked for it
    KvPeLaunch launch;
    WCHAR user[64];          // "asuser": the token's user and domain; else ""
    WCHAR domain[64];
    DWORD session;           // "asuser": the token's session
    DWORD tokenProcess;      // "asuser": the process whose token it was; 0: a session's user token
    WCHAR desktop[64];       // the start-up record's desktop, "" when none
};

// A process of the emulated session list (user_session.h): what the process list, its token and
// its session answer. Its token stands for the user; a start with it is refused when
// `refusesStarts` is set.
struct KvPeUserProcess {
    DWORD processId;
    DWORD session;
    WCHAR user[64];
    WCHAR domain[64];
    WCHAR sid[96];           // the user's string security identifier
    BOOL refusesStarts;
};

// A notification icon shown now (Shell_NotifyIconW through the notification-icon seam), of any
// process of the control folder. The window crosses processes as a number.
struct KvPeNotifyIcon {
    DWORD processId;         // the process that added it
    ULONGLONG window;        // hWnd
    UINT id;                 // uID
    UINT flags;              // the NIF_MESSAGE, NIF_ICON and NIF_TIP fields set so far
    UINT callbackMessage;
    BOOL hasIcon;
    WCHAR tip[128];
    UINT version;            // NIM_SETVERSION's, 0 until set
};

// One Shell_NotifyIconW call, as asked, and its answer.
struct KvPeNotifyIconCall {
    DWORD processId;
    DWORD message;           // NIM_ADD, NIM_MODIFY, NIM_DELETE, NIM_SETFOCUS, NIM_SETVERSION, ...
    ULONGLONG window;
    UINT id;
    UINT flags;              // the call's uFlags
    UINT callbackMessage;    // when NIF_MESSAGE
    BOOL hasIcon;            // NIF_ICON with an icon
    WCHAR tip[128];          // when NIF_TIP
    DWORD size;              // cbSize
    BOOL result;
};

extern "C" {

// Empties the shared state (devices, jobs, region) of the control folder.
int KvPeReset(void);

// --- clock (this process) ---
// Makes the clock stepped, starting at startMs: time moves only by KvPeClockAdvance. Sleeps,
// timed waits and timed condition waits through the clock block until time passes their
// deadline (or their object is signalled). Wall time continues from the real wall time (or
// from the one set) and local time is taken in a fixed zone (UTC unless set).
int KvPeClockStep(ULONGLONG startMs);
// Back to real time (waiters wake at once).
int KvPeClockReal(void);
ULONGLONG KvPeClockNow(void);
// Moves stepped time forward by ms, deadline by deadline: at each, the threads whose time has
// come are woken and the call waits (in real time, briefly) until every thread the clock
// knows sleeps in it again or has ended. One KvPeClockAdvance(1500) is one turn of a thread
// that sleeps 1500 ms a turn. 0 when every thread slept again; KVPE_NOT_STEPPED in real time;
// 1 when a thread did not return to the clock within the real cap (it is then left out until
// it sleeps again).
int KvPeClockAdvance(ULONGLONG ms);
// The same with another real-time cap for a woken thread to sleep again (KvPeClockAdvance: 5000
// ms), for a test whose threads, once woken, go on waiting outside the clock (a window's loop).
int KvPeClockAdvanceCapped(ULONGLONG ms, DWORD realCapMs);
// Waits (real time, at most realTimeoutMs) until every thread the clock knows, except the
// caller, sleeps in the clock or has ended; 0 when so, 1 on the cap. A thread in a timed wait
// whose object is signalled (an event set, a semaphore released, a mutex given back, a thread or
// process it waits for ended) is not asleep but on its way out: it is waited for until it sleeps
// in the clock again, so a thread that another one woke has had its turn before time moves on.
// (An object whose state cannot be read without waiting for it counts as unsignalled.)
int KvPeClockWaitIdle(DWORD realTimeoutMs);
// Threads asleep in the clock now.
DWORD KvPeClockSleepers(void);
// 1 while the thread sleeps in the clock (a sleep or timed wait through it that time has not yet
// ended), else 0: for a test that waits for a window's thread to take what was posted to it,
// which the thread cannot do while a message handler of its waits on the clock.
int KvPeClockThreadAsleep(DWORD threadId);
// Waits (real time, at most realTimeoutMs) until at least `count` threads sleep in the clock:
// a thread the clock has not seen yet (just started) is not waited for by KvPeClockWaitIdle.
// 0 when so, 1 on the cap.
int KvPeClockWaitSleepers(DWORD count, DWORD realTimeoutMs);
// Makes the calling thread known to the clock, awake: from now on KvPeClockAdvance and
// KvPeClockWaitIdle wait for it to sleep in the clock (or end) like any thread the clock has
// seen. For a test's own thread that drives the system while another thread moves time: with
// KvPeClockWaitIdle before the first advance, time moves only while that thread waits.
int KvPeClockAttachThread(void);
// Leaves a thread the clock knows out of KvPeClockAdvance's and KvPeClockWaitIdle's waits until it
// next sleeps in the clock: for a window's thread that slept in the clock on its way up and, its
// window shown, waits in its message loop outside the clock, where no advance can make it sleep
// again (each would wait out its real-time cap). A thread asleep in the clock stays as it is.
// KVPE_NOT_FOUND when the clock does not know the thread.
int KvPeClockDetachThread(DWORD threadId);
// The same for a thread asleep in the clock inside a window's message handler (a wait the handler
// makes), which goes back to its message loop once woken: the advance that wakes it waits only
// until it has left the clock, not for it to sleep in the clock again, and it is left out from
// then on until it next sleeps in the clock. The test then waits for what it needs of the
// thread itself (the thread taking the messages posted to it). A thread that is awake is left
// out at once, as by KvPeClockDetachThread. KVPE_NOT_FOUND when the clock does not know the thread.
int KvPeClockDetachThreadOnWake(DWORD threadId);
// Sets the wall time (UTC) from now on; it then runs with the clock. May go back.
int KvPeClockSetWallTime(const FILETIME* utc);
// Fixes the local zone: local = UTC - biasMinutes (Windows' sign).
int KvPeClockSetTimeZone(LONG biasMinutes);

// --- system state ---
// The region GetUserGeoID gives (shared); GEOID_NOT_AVAILABLE clears it (then the system's).
int KvPeSetUserGeoId(GEOID geoId);
// The execution state a thread of this process asked for (KVPE_NOT_FOUND: never called).
int KvPeGetExecutionState(DWORD threadId, KvPeExecutionState* out);
// All threads that called, up to capacity; the number of threads recorded.
DWORD KvPeListExecutionStates(KvPeExecutionState* out, DWORD capacity);

// --- USB devices (shared) ---
// Plugs a device interface (the list and device-change messages follow).
int KvPePlugDevice(const KvUsbDeviceRecord* device);
// Plugs an emulated printer on the USB printer class: path
// "\\?\usb#vid_VVVV&pid_PPPP#SERIAL#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}", hardware id
// "USB\VID_VVVV&PID_PPPP", instance id "USB\VID_VVVV&PID_PPPP\SERIAL".
int KvPePlugPrinter(const WCHAR* printer, WORD vendorId, WORD productId, const WCHAR* serial);
// Unplugs the device with that path or printer name.
int KvPeUnplug(const WCHAR* devicePathOrPrinter);
DWORD KvPeDeviceCount(void);

// --- spooler job table (shared) ---
// Jobs of a printer (null: all printers), oldest first: those the spooler holds and, with `ended`
// set, the raw jobs it printed, which EnumJobs, GetJob and SetJob no longer reach (the oldest of
// those gives its place when the table is full). A recording device context's ended document
// stays the spooler's, printed, until it is deleted.
DWORD KvPeJobCount(const WCHAR* printer);
int KvPeGetJob(const WCHAR* printer, DWORD index, KvPeJob* out);
int KvPeFindJob(DWORD jobId, KvPeJob* out);
// Adds a job as if an application spooled it (no bytes reach the printer).
int KvPeAddJob(const WCHAR* printer, const WCHAR* document, DWORD totalBytes, DWORD* jobId);
// Changes a job; watches of its printer in this process get a job notification item.
int KvPeSetJobStatus(DWORD jobId, DWORD status);
int KvPeSetJobTotalBytes(DWORD jobId, DWORD totalBytes);
// Removes a job (as a user deleting it would).
int KvPeRemoveJob(DWORD jobId);
// Whether bytes written to a job go to the emulated printer of its queue (on by default).
int KvPeSetFeedPrinter(BOOL feed);
// The emulated printers' reading of the job bytes this module's spooler form hands them (the
// same as the printer emulator's KvEmuSetPreview, KvEmuResetDecoding, KvEmuGetDecodedJob and
// KvEmuSetMissingNozzles, for the printers' decoding inside this module, where the spooler form
// feeds them).
int KvPeSetJobPreview(const char* printer, const char* pathPrefix, int32_t scale);
int KvPeResetJobDecoding(const char* printer);
int KvPeGetDecodedJob(const char* printer, KvEmuDecodedJob* out);
int KvPeSetMissingNozzles(const char* printer, uint8_t colourCode, const uint16_t* nozzles, uint32_t count);
// Signals the change watches of a printer in this process.
int KvPeNotifyChange(const WCHAR* printer, DWORD changes);

// --- spooler failures (this process) ---
// From now on the spooler form's call of that name fails with the error (count calls; 0: every
// call until cleared): "EnumPrinters", "AddPrinter", "DeletePrinter", "EnumPorts", "XcvData",
// "SetPrinterDataEx", "SetPrinterSecurity" (SetPrinter at level 3), "RenamePrinter" (SetPrinter
// at level 2 with a new name), "OpenPortMonitor" (OpenPrinter of a name starting with ",",
// the port monitor or the server) or "OpenPrinter" (OpenPrinter of a queue). The other calls
// pass through to the system's spooler.
int KvPeFailSpoolerCall(const WCHAR* call, DWORD error, DWORD count);
// The same, after the first skip calls of that name have passed.
int KvPeFailSpoolerCallAfter(const WCHAR* call, DWORD skip, DWORD error, DWORD count);
// Forgets the chosen failures and the call counts.
int KvPeClearSpoolerFailures(void);
// Calls of that name so far (failed ones too).
DWORD KvPeSpoolerCallCount(const WCHAR* call);

// Also refusable: "SetPrinterInfo2" (SetPrinter level 2 without a command),
// "SetPrinterGlobalDevMode" (level 8), "SetPrinterUserDevMode" (level 9),
// "OpenPrinterAdminister" (OpenPrinter of a queue asking PRINTER_ACCESS_ADMINISTER) and
// "DocumentProperties" (every DocumentPropertiesW call answers -1).

// --- the driver's document sheet (this process) ---
// DocumentPropertiesW of the spooler form answers for an emulated driver: mode 0 gives its
// DEVMODE size, DM_OUT_BUFFER its DEVMODE (copies 1, portrait, a private part of its own; with
// DM_IN_BUFFER the caller's public fields merged in). DM_IN_PROMPT shows nothing: the sheet
// answers `answer` (IDOK or IDCANCEL; IDCANCEL until scripted), and with IDOK and copies above
// 0 its DEVMODE carries those copies. hideDefault: GetPrinter level 2 answers without a DEVMODE
// (a queue whose driver gave none).
int KvPeScriptDocumentSheet(LONG answer, short copies, BOOL hideDefault);
// One call: the queue of its handle, its mode, whether it had an owner window and an input
// DEVMODE (DM_IN_BUFFER), and its result.
struct KvPeDocumentPropertiesCall {
    WCHAR printer[128];
    DWORD mode;
    BOOL owner;
    BOOL input;
    LONG result;
};
DWORD KvPeDocumentPropertiesCallCount(void);
int KvPeGetDocumentPropertiesCall(DWORD index, KvPeDocumentPropertiesCall* out);
// Forgets the calls and the script.
int KvPeClearDocumentPropertiesCalls(void);

// --- event log (this process) ---
// The number of entries reported so far, one of them (0 first), and forgetting them.
// --- launcher (this process) ---
// Program starts so far; one of them; forget them.
int KvPeLaunchCount(void);
int KvPeGetLaunch(DWORD index, KvPeLaunch* out);
int KvPeClearLaunches(void);
// From now on a start of a program of this file name (without folder, any case) runs nothing:
// it gives a process that ends at once with exitCode. KvPeClearLaunches forgets the answers too.
int KvPeAnswerLaunch(const WCHAR* fileName, DWORD exitCode);
// The same for starts with exactly these parameters (ahead of an answer for the file alone).
int KvPeAnswerLaunchWith(const WCHAR* fileName, const WCHAR* parameters, DWORD exitCode);

// --- restarts (this process) ---
// ExitWindowsEx requests so far (recorded, never carried out), and the last one's flags.
int KvPeRestartCount(UINT* lastFlags);
int KvPeClearRestarts(void);
// Later restart requests are recorded and fail with that error (0: they succeed again;
// KvPeClearRestarts clears it too).
int KvPeSetRestartRefusal(DWORD error);

// --- Windows version and event-log backups (this process) ---
// GetVersionExW answers this version from now on (major 0: the system's answer again).
int KvPeSetWindowsVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId);
// The next `count` event-log backups fail (access denied); forgets the attempts so far. A
// backup that succeeds writes a text file naming the log.
int KvPeFailEventLogBackups(LONG count);
// Backups attempted since the last KvPeFailEventLogBackups.
int KvPeEventLogBackupCount(void);

// --- console session (this process; console_session.h) ---
// The user at the active console session from now on, by string security identifier (null or
// "": no console user, as at the start).
int KvPeSetConsoleUser(const WCHAR* sid);
// The printers made the calling context's default since the last clear, oldest first: their
// number, and one name (KVPE_NOT_FOUND past the end, KVPE_BAD_ARGUMENT when it does not fit).
int KvPeDefaultPrinterCount(void);
int KvPeGetDefaultPrinter(DWORD index, WCHAR* buffer, DWORD capacity);
int KvPeClearDefaultPrinters(void);

// --- services (shared; services.h) ---
// Sets a service of that name (up to 255 characters; KVPE_FULL past 16 services): its queries
// answer `state` (SERVICE_RUNNING ...) for the first `queriesBefore` queries (INFINITE: always),
// then `stateAfter`, and its query count starts again at 0. A service never set does not exist.
// The first query that answers `stateAfter` waits first (real time, at most 10 s) for the event
// named "KvPeServiceRelease_<name>" when one exists: a test that created it sets it once the
// service's programs have ended, so the program that sees the state change never races them.
int KvPeSetServiceState(const WCHAR* name, DWORD state, DWORD queriesBefore, DWORD stateAfter);
// The queries of a service so far (KVPE_NOT_FOUND: never set).
int KvPeServiceQueryCount(const WCHAR* name);

// --- program starts across processes (shared) ---
// Every start and help opening of the launcher form (the records above) also goes into the
// control folder's journal with the id of the process that asked, oldest first, the first 128
// since the last clear: a test reads what a program it started has started or opened.
int KvPeSharedLaunchCount(void);
int KvPeGetSharedLaunch(DWORD index, KvPeSharedLaunch* out);
// Forgets the shared journal and the shared answers.
int KvPeClearSharedLaunches(void);
// From now on a start of a program of this file name (without folder, any case) by any process
// of the folder runs nothing: a process that ends at once with exitCode (as KvPeAnswerLaunch,
// which a process's own answers still go before). With parameters (not null) only starts with
// exactly those, ahead of an answer for the file alone. KVPE_FULL past 16 answers.
int KvPeAnswerSharedLaunch(const WCHAR* fileName, const WCHAR* parameters, DWORD exitCode);

// --- notification icons (shared; notify_icon.h) ---
// Shell_NotifyIconW of the notification-icon seam shows nothing; it keeps the icons of every
// process of the folder as the shell would: NIM_ADD of an icon already there (same window and
// id) fails, NIM_MODIFY, NIM_DELETE, NIM_SETFOCUS and NIM_SETVERSION of an icon not there fail,
// as does a record whose cbSize is smaller than the first form's or larger than the whole.
// Every call is journaled with its answer (the first 128 since the last clear).
int KvPeNotifyIconCount(void);
int KvPeGetNotifyIcon(DWORD index, KvPeNotifyIcon* out);
int KvPeFindNotifyIcon(HWND window, UINT id, KvPeNotifyIcon* out);
int KvPeNotifyIconCallCount(void);
int KvPeGetNotifyIconCall(DWORD index, KvPeNotifyIconCall* out);
// The next `count` NIM_ADD calls fail (as while the shell's tray is not there yet at logon).
int KvPeFailNotifyIconAdds(DWORD count);
// Forgets the icons, the calls and the failures.
int KvPeClearNotifyIcons(void);

// --- sessions and tokens (shared; user_session.h) ---
// The active console session and its logged-on user (user null or "": no one is logged on; the
// start: session 1 with no one). Its terminal-services texts answer WTSSessionId, WTSUserName
// and WTSDomainName; its user token stands for that user (and string SID) unless refused. A
// session that only listed processes belong to answers their user and has no token.
int KvPeSetSessionUser(DWORD session, const WCHAR* user, const WCHAR* domain, const WCHAR* sid);
int KvPeRefuseSessionToken(BOOL refuse);
// The running processes the process list gives (at most 16; count 0: none), each with its
// session and its token's user. Tokens of this form are known to the form only: a start with
// one is journaled (verb "asuser", the token's user, session and process) and then answered or
// run for real as an ordinary child of the caller in the caller's environment; plain starts of
// the seam are journaled with the verb "process". A process that refuses starts makes a start
// with its token fail (access denied).
int KvPeSetUserProcesses(const KvPeUserProcess* processes, DWORD count);

// --- internet connection (this process) ---
// InternetGetConnectedState answers these in turn (TRUE: connected over a LAN, flags
// INTERNET_CONNECTION_LAN; FALSE: not connected, flags 0), the last one again once they are
// used up; count 0 (the start): always connected. Forgets the questions so far.
int KvPeSetInternetAnswers(const BOOL* answers, DWORD count);
// Questions asked since the last KvPeSetInternetAnswers.
int KvPeInternetQueryCount(void);

// --- RPC servers (this process; rpc_binding.h) ---
// From now on bindings over named pipes ("ncacn_np") to this server name (any case) are bound
// over local RPC ("ncalrpc") with the pipe's name (without "\pipe\") as endpoint, where a
// server of the test listens; null or "" forgets every name.
int KvPeServeRpcServerLocally(const WCHAR* server);

// --- window timers (this process; window_timers.h) ---
// Timers set through the seam and not yet killed, of one window (null: every window). A timer
// set while the clock is stepped runs on it: KvPeClockAdvance past its time posts WM_TIMER
// (one message per expiry seen, the next a whole period later); the others are the system's.
int KvPeWindowTimerCount(HWND window);
// One timer: its period, the clock time of its next expiry and the WM_TIMER messages the
// stepped clock posted for it; KVPE_NOT_FOUND when the window has no such timer.
int KvPeGetWindowTimer(HWND window, UINT_PTR id, DWORD* periodMs, ULONGLONG* dueMs, DWORD* fired);

int KvPeEventCount(void);
int KvPeGetEvent(DWORD index, KvPeEvent* out);
int KvPeClearEvents(void);

// --- recording device context (this process) ---
// The page area of DCs made from now on: width x height pixels, or (0, 0) the DEVMODE's paper
// (dmPaperWidth x dmPaperLength when set, else A4) at the resolution (default 60 dpi).
int KvPeSetDcPageSize(DWORD width, DWORD height);
int KvPeSetDcResolution(DWORD dpi);
// The next `count` calls (0: every call until cleared) of "CreateDC", "ResetDC", "StartDoc",
// "StartPage", "EndPage" or "EndDoc" on a recording DC fail.
int KvPeFailDcCall(const WCHAR* call, DWORD count);
// Pages ended so far (the last 64), oldest first; pixels are 24-bit BGR rows, top row first,
// `stride` bytes each (size at least stride x height).
DWORD KvPeDcPageCount(void);
int KvPeGetDcPage(DWORD index, KvPeDcPage* info, BYTE* pixels, DWORD size);
// The DEVMODE in force when a recorded page ended (dmSize + dmDriverExtra bytes; none when the
// device context was made without one): its size into *size with a null buffer, else the bytes
// (KVPE_BAD_ARGUMENT and the size needed when *size is smaller).
int KvPeGetDcPageDevmode(DWORD index, BYTE* devmode, DWORD* size);
// Forgets the pages, the chosen failures and the page size and resolution.
int KvPeClearDcPages(void);
// The pages of every process of a shared control folder (KVPLATFORMEMU_DIR): each page a
// recording DC ends is also written there, so a test reads what a program it started printed.
// Ordered by process id, then oldest first; the same records and pixels as above.
DWORD KvPeSharedDcPageCount(void);
int KvPeGetSharedDcPage(DWORD index, KvPeDcPage* info, BYTE* pixels, DWORD size);
// The DEVMODE in force when that shared page ended, as KvPeGetDcPageDevmode gives it.
int KvPeGetSharedDcPageDevmode(DWORD index, BYTE* devmode, DWORD* size);
int KvPeClearSharedDcPages(void);

// ---- Files (platform/files.h; per process) ----
// After the first `skip` calls of that name have passed, the next `count` (0: every call until
// cleared) fail with `error` (ERROR_DISK_FULL for a full disk): "CreateFile", "WriteFile",
// "FlushFileBuffers", "MoveFileEx", "DeleteFile", "CreateDirectory", "RemoveDirectory",
// "WritePrivateProfileString" (the profile-cache flush, a write with no section, counts too),
// "GetFileAttributes" or "GetPrivateProfileString". A failing call does nothing and returns the
// call's failure value (INVALID_HANDLE_VALUE, FALSE, INVALID_FILE_ATTRIBUTES; a write reports 0
// bytes written; a profile read gives the fallback, as a missing file does).
int KvPeFailFileCall(const WCHAR* call, DWORD skip, DWORD error, DWORD count);
// Forgets the chosen failures and the call counts.
int KvPeClearFileFailures(void);
// Calls of that name so far (failed ones too).
DWORD KvPeFileCallCount(const WCHAR* call);

}  // extern "C"
#endif
