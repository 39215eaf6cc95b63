// The status monitor's switch of a queue ("STMSetting") and the programs the driver starts from
// the status-monitor information module: the print-time monitor with its job-data file and the
// status monitor's installer. Windows builds; the spooler, file and launcher seams.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "driver/ui/engine/CData.h"

namespace kv::driversystem {

// Printer data "STMSetting": 1 and the value when present with a non-zero size, else 0 and 0.
int GetSTMSetting(HANDLE printer, driverui::CData& data, DWORD* value);
// Writes "STMSetting" (REG_DWORD) through a handle of the queue opened with all access; 1 when
// written.
int SetSTMSetting(HANDLE printer, driverui::CData& data, DWORD value);
// The switch from the printer data, else registry item 151, else 0, written back; bit 0 of
// *flags is cleared when that write succeeded, set when it failed.
void SyncSTMSetting(HANDLE printer, driverui::CData& data, DWORD* flags, DWORD* value);

// The job's options (its DEVMODE merged into the settings object): 1 for bit 0x40 of flag word B,
// 2 for bit 0x80 (with its confirmation); 1 when the job cannot be read.
DWORD ReadJobOptions(HANDLE printer, DWORD jobId, driverui::CData& data);
// The packed submission stamp of the job (JOB_INFO_2 Submitted); false when it cannot be read.
bool GetJobSubmitStamp(HANDLE printer, DWORD jobId, std::uint32_t* stamp);

// A program to start: the program's full path (the application name) and its arguments.
struct StmLaunch {
    std::wstring program;
    std::wstring arguments;   // begins with a blank
    std::wstring jobDataFile; // the job-data file written for it, or empty
    // The command line as one text (program in quotes), at most 260 characters.
    std::wstring CommandLine() const;
};

// Launch modes: 0 the installer, 5 query only, 7 the monitor always, 8 the monitor by its kind.
// Results: -1 failure, 1 no status monitor to start, 2 the module answered 2, 3 monitor kind 1,
// 4 kind 2; the launch is filled for modes 0, 7 and 8 (not for mode 8 with monitor kind 1).
int BuildStmLaunchCommand(StmLaunch& launch, HANDLE printer, int mode, const DWORD* jobId, driverui::CData& data);

// Starts the program shown, without waiting; 1 when it started. A launch that does not start
// deletes its job-data file, which no program would read.
int RunProgram(const StmLaunch& launch);

// The print-time monitor of a document whose job id the spooler gave (STARTDOCPOST).
void LaunchPrintTimeMonitor(HANDLE printer, const DWORD* jobId, driverui::CData& data);

}  // namespace kv::driversystem
