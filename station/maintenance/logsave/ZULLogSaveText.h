// The texts of the log-save utility that need no Windows API: the temporary-folder rule of
// the station programs, the collectors' file names, the drive line and the command lines.
#pragma once

#include <cstdint>
#include <string>

// True when the directory part of the path (up to its last backslash or slash), lower-cased,
// contains both "temp" and the lower-cased model name: the only files the station programs
// delete as their own temporary files.
bool ZULIsTemporaryFilePath(const std::wstring& path);

// The drive-type name of a drive type 0 to 6 ("DRIVE_UNKNOWN" for any other value).
const wchar_t* ZULDriveTypeName(unsigned int driveType);

// "Drive[C:](DRIVE_FIXED/NTFS)[AvailableFree:...Byte, TotalFree:...Byte, Total:...Byte]" with the
// byte counts in full 64-bit decimal.
std::wstring ZULDriveInfoLine(wchar_t letter, unsigned int driveType, const std::wstring& fileSystem,
                              std::uint64_t availableFree, std::uint64_t totalFree, std::uint64_t total);

// The command interpreter's line that appends `text` to the file (cmd /c echo ... >> "path").
std::wstring ZULAppendLineCommand(const std::wstring& text, const std::wstring& path);

// "cmd /c systeminfo >> \"path\"" and "cmd /c tasklist /v >> \"path\"".
std::wstring ZULSystemInfoCommand(const std::wstring& path);
std::wstring ZULTaskListCommand(const std::wstring& path);

// The event-log names by index (0 "Application", 1 "System"; null for any other).
const wchar_t* ZULEventLogName(int index);
// The event-log file name: "ZUL_SysInfoSysEvt.%s" for index 1, "ZUL_SysInfoAppEvt.%s" for any
// other, with "evtx" in the new format and "evt" in the old.
std::wstring ZULEventLogFileName(int index, bool newFormat);
// The export of the last `days` days of a log in the new format (the command ends with a blank).
std::wstring ZULEventLogExportCommand(const wchar_t* logName, const std::wstring& path, int days);
