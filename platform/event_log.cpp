/*
 * Passes event-log work to the forms in force, turning a report's strings into the pointer array
 * the form takes.
 */
#include "platform/event_log.h"

#include "platform/emulated_forms.h"

namespace kv::platform {

bool ReportSystemEvent(const char* source, WORD type, DWORD eventId, PSID user, const std::vector<std::string>& strings)
{
    // The count is passed as a WORD: 65,536 strings would arrive as 0, so longer lists are
    // refused.
    if (source == nullptr || strings.size() > 0xFFFF) return false;
    std::vector<LPCSTR> texts;
    texts.reserve(strings.size());
    // These pointers borrow from `strings`, which outlives the call below.
    for (const std::string& s : strings) texts.push_back(s.c_str());
    return CurrentForms().ReportSourceEventA(source, type, 0, eventId, user, static_cast<WORD>(texts.size()),
                                             texts.empty() ? nullptr : texts.data()) != FALSE;
}

HANDLE OpenEventLogForBackup(const wchar_t* logName) { return CurrentForms().OpenEventLogW(nullptr, logName); }

BOOL BackupEventLogToFile(HANDLE log, const wchar_t* path) { return CurrentForms().BackupEventLogW(log, path); }

BOOL CloseEventLogHandle(HANDLE log) { return CurrentForms().CloseEventLog(log); }

}  // namespace kv::platform
