// The event-log seam: every entry the system writes to the event log goes through here, so a
// test can read what was reported (Wine's event log keeps nothing). The system form registers
// the source, reports and deregisters; with the emulated platform loaded (emulated_forms.h) the
// module records the entries for its control interface instead.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

namespace kv::platform {

// One event of `source` (EVENTLOG_*_TYPE, the event id, the user's SID or null, the strings);
// false when the log refused it.
bool ReportSystemEvent(const char* source, WORD type, DWORD eventId, PSID user, const std::vector<std::string>& strings);

// Backing a whole log up into a file: OpenEventLogW, BackupEventLogW and CloseEventLog (the
// emulated module writes a marked file, or fails the backups a test asks it to).
HANDLE OpenEventLogForBackup(const wchar_t* logName);
BOOL BackupEventLogToFile(HANDLE log, const wchar_t* path);
BOOL CloseEventLogHandle(HANDLE log);

}  // namespace kv::platform
#endif
