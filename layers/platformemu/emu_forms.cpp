// The module's one export (the forms record of every seam), its entry point, the stepped
// clock's forms and the control functions of the clock and of the whole shared state.
#include "layers/platformemu/emu_clock.h"
#include "layers/platformemu/emu_dc.h"
#include "layers/platformemu/emu_devices.h"
#include "layers/platformemu/emu_files.h"
#include "layers/platformemu/emu_journal.h"
#include "layers/platformemu/emu_launch.h"
#include "layers/platformemu/emu_session.h"
#include "layers/platformemu/emu_shared.h"
#include "layers/platformemu/emu_spooler.h"
#include "layers/platformemu/emu_system.h"
#include "layers/platformemu/emu_timers.h"
#include "layers/platformemu/platformemu_control.h"

namespace kvpe {
namespace {

// The forms down to EmuGetTimeZoneInformation only forward to the one SteppedClock instance. The
// KvPeClock functions below act on the same instance, so a time set there is the time seen by code
// that calls through the forms.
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
DWORD WINAPI EmuMsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD wakeMask, DWORD flags)
{
    return SteppedClock::Instance().WaitMessages(count, handles, ms, wakeMask, flags);
}
void WINAPI EmuGetSystemTimeAsFileTime(LPFILETIME utc) { SteppedClock::Instance().WallTime(utc); }
DWORD WINAPI EmuGetTimeZoneInformation(LPTIME_ZONE_INFORMATION zone) { return SteppedClock::Instance().TimeZone(zone); }

// Fills the record that the export hands out. A form is reached only through its assignment here:
// one that is declared and written but not assigned stays null in the record.
KvPlatformForms MakeForms()
{
    // Zeroed first, so that a member without a line below is null and not a stray address.
    KvPlatformForms f{};
    // The size follows the declaration of KvPlatformForms this module was built with, while the
    // version is a constant that changes only by hand.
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
    // Unlike its neighbours the member carries an underscore, as the system's function does. The
    // form keeps its own icon table in the shared state (emu_journal.cpp).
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
    f.LoadSnmpLibrary = EmuLoadSnmpLibrary;
    // From here to GetPrivateProfileStringW the forms pass to the system unless KvPeFailFileCall
    // chose the call to fail.
    f.CreateFileW = EmuCreateFileW;
    f.WriteFile = EmuWriteFile;
    f.FlushFileBuffers = EmuFlushFileBuffers;
    f.MoveFileExW = EmuMoveFileExW;
    f.DeleteFileW = EmuDeleteFileW;
    f.CreateDirectoryW = EmuCreateDirectoryW;
    f.RemoveDirectoryW = EmuRemoveDirectoryW;
    f.WritePrivateProfileStringW = EmuWritePrivateProfileStringW;
    f.GetFileAttributesW = EmuGetFileAttributesW;
    f.GetPrivateProfileStringW = EmuGetPrivateProfileStringW;
    // A clock form set apart from the others. The order of the assignments has no effect, since
    // the layout comes from the struct's declaration.
    f.MsgWaitForMultipleObjectsEx = EmuMsgWaitForMultipleObjectsEx;
    return f;
}

}  // namespace
}  // namespace kvpe

using namespace kvpe;

// Gives each caller the same read-only record, which is not to be freed. The addresses in it lie
// in loaded modules, so neither the record nor a form may be used after this module is unloaded.
extern "C" const KvPlatformForms* WINAPI KvPlatformEmuForms(void)
{
    // Built at the first call. The language makes this initialization run once even when several
    // threads ask at the same time.
    static const KvPlatformForms forms = MakeForms();
    return &forms;
}

extern "C" {

// The access object lives until the return, so the state is taken, reset and given back in one
// piece. Without a state nothing is reset and KVPE_NO_STATE tells the test so.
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

// The same value EmuTickCount64 gives to code that calls through the forms, so a test can compare
// the two directly.
ULONGLONG KvPeClockNow(void) { return SteppedClock::Instance().Now(); }

// A negative result of the clock becomes KVPE_NOT_STEPPED, and zero or more is passed on
// unchanged: -1 gives KVPE_NOT_STEPPED, 3 gives 3.
int KvPeClockAdvance(ULONGLONG ms)
{
    const int r = SteppedClock::Instance().Advance(ms);
    return r < 0 ? KVPE_NOT_STEPPED : r;
}

// Maps the result as KvPeClockAdvance does, but hands the clock the caller's own real-time cap in
// place of leaving it out.
int KvPeClockAdvanceCapped(ULONGLONG ms, DWORD realCapMs)
{
    const int r = SteppedClock::Instance().Advance(ms, realCapMs);
    return r < 0 ? KVPE_NOT_STEPPED : r;
}

int KvPeClockWaitIdle(DWORD realTimeoutMs) { return SteppedClock::Instance().WaitIdle(realTimeoutMs); }

DWORD KvPeClockSleepers(void) { return SteppedClock::Instance().Sleepers(); }

int KvPeClockThreadAsleep(DWORD threadId) { return SteppedClock::Instance().Asleep(threadId) ? 1 : 0; }

int KvPeClockWaitSleepers(DWORD count, DWORD realTimeoutMs)
{
    return SteppedClock::Instance().WaitSleepers(count, realTimeoutMs);
}

int KvPeClockAttachThread(void)
{
    SteppedClock::Instance().Attach();
    return KVPE_OK;
}

// KVPE_NOT_FOUND when the clock's Detach answers false for this thread. The thread is named by its
// id, so a test can detach one other than its own, while KvPeClockAttachThread takes no id.
int KvPeClockDetachThread(DWORD threadId)
{
    return SteppedClock::Instance().Detach(threadId) ? KVPE_OK : KVPE_NOT_FOUND;
}

// The same Detach call with its second argument true, which is the only difference from
// KvPeClockDetachThread.
int KvPeClockDetachThreadOnWake(DWORD threadId)
{
    return SteppedClock::Instance().Detach(threadId, true) ? KVPE_OK : KVPE_NOT_FOUND;
}

// The time is passed by reference, so null has to be refused before the pointer is followed. The
// clock is then left as it was.
int KvPeClockSetWallTime(const FILETIME* utc)
{
    if (utc == nullptr) return KVPE_BAD_ARGUMENT;
    SteppedClock::Instance().SetWallTime(*utc);
    return KVPE_OK;
}

int KvPeClockSetTimeZone(LONG biasMinutes)
{
    // Fourteen hours either way, both ends included: -840 and 840 are taken, 841 is refused before
    // the clock is touched.
    if (biasMinutes < -14 * 60 || biasMinutes > 14 * 60) return KVPE_BAD_ARGUMENT;
    SteppedClock::Instance().SetTimeZone(biasMinutes);
    return KVPE_OK;
}

}  // extern "C"

// Answers TRUE for every reason, so a load never fails here, and attaching a process or thread
// does no work. The system calls this under the loader lock, so whatever CloseShared does must not
// wait for another thread or load a module.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // On FreeLibrary the private folder goes; at process exit other threads may still hold the
    // state, so it is left to the system.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) CloseShared();
    return TRUE;
}
