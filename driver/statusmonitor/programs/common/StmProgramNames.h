// The names the status-monitor programs (the launcher and print-time monitor, the tray icon,
// the environment set-up program) share with the status module and the installer: one place,
// so that each is spelt the same in all of them.
#pragma once

// The print-time monitor's per-printer mapping: this prefix, then the printer name (else the
// port) with every backslash turned into a slash. The status module's polling thread opens the
// same name (pinned against its kPrintTimeMonitorMapPrefix in the programs' Windows build).
constexpr wchar_t kStmMonitorMapPrefix[] = L"KV470StmPrintMonitor_";
// The hidden window of every print-time monitor.
constexpr wchar_t kStmMonitorWindowClass[] = L"UlvexV4SBackMon01WClass";

// The run logs: a file in <common app data>\Norda\Ulvex (else C:\), written while the DWORD of
// the tag under HKCU "SOFTWARE\Norda\Ulvex" is non-zero.
constexpr wchar_t kStmLogSwitchKey[] = L"SOFTWARE\\Norda\\Ulvex";
constexpr wchar_t kMarliskLogTag[] = L"MarliskLog";
constexpr wchar_t kMarliskLogFile[] = L"Marlisk.LOG";
constexpr wchar_t kQuenbyLogTag[] = L"QuenbyLog";
constexpr wchar_t kQuenbyLogFile[] = L"Quenby.LOG";
constexpr wchar_t kOstrelLogTag[] = L"OstrelLog";
constexpr wchar_t kOstrelLogFile[] = L"Ostrel.LOG";

// The product caption of the programs' message boxes when the UI resource module gives no
// string 1100.
constexpr wchar_t kStmProductCaption[] = L"KV470 Status Monitor";

// The driver key's values that name the companion programs, and their files when a value is
// missing (this build's names: x64 and x86 programs side by side in one driver folder).
constexpr wchar_t kStmTrayProgramValue[] = L"TrayIconExe";
constexpr wchar_t kStmViewProgramValue[] = L"StatusWindowExe";
#ifdef _WIN64
constexpr wchar_t kStmTrayProgramDefault[] = L"Quenby.exe";
constexpr wchar_t kStmViewProgramDefault[] = L"Marlisk.exe";
#else
constexpr wchar_t kStmTrayProgramDefault[] = L"Quenby32.exe";
constexpr wchar_t kStmViewProgramDefault[] = L"Marlisk32.exe";
#endif

// The file-name prefixes of the parameter-file writers (the status module's temporary files
// and parameter blocks, the driver's job-data file). A "/FU" file is deleted after reading only
// when its name starts with one of them.
constexpr const wchar_t* kStmParamFilePrefixes[] = {L"KVS", L"qyi"};
// How deep parameter files may name further parameter files.
constexpr int kStmParamFileDepth = 4;

// The status monitor's per-user printer keys.
constexpr wchar_t kStmTargetRoot[] = L"Software\\Norda\\Ulvex\\STMData";
constexpr wchar_t kStmUsageKey[] = L"SOFTWARE\\Norda\\UsageInformation";

// The sharing agent's set-up program in the driver folder, when the driver key names none
// ("ADDNET_SET_Path").
constexpr wchar_t kSetupAgentProgram[] = L"KvAddNetSetup.exe";
