// Jessop, the log deleter: packs the two log files the logger marks as finished into their zip
// archives, then deletes the oldest log files of the log folder so that at most the configured
// number of files and total size remain. Settings in "ZULDbmon.ini" beside the program (section
// LOG); one instance per session.
#pragma once

#include "station/stationutil/ZULDataArchiver.h"

#include <string>

// Exit codes of the log deleter.
enum : int {
    kJessopDone = 0,
    kJessopBadSetting = -1,      // a setting out of range, or the log folder missing
    kJessopDeleteFailed = -2,    // a log file could not be deleted
    kJessopNoLoggerData = -3,    // the path of "ZULLogger.dat" could not be built
    kJessopNoLogFile = -50,      // no log file in the log folder
    kJessopNoFramework = -90,    // the class library could not be initialised
    kJessopUnexpected = -99,     // another log deleter runs, no mutex, or memory ran out
};

// The single-instance mutex's name.
extern const wchar_t kJessopMutexName[];

// The archive step for one pair of keys of the logger's data file (section Data).
void ArchiveAndDelete(const std::wstring& loggerData, const std::wstring& logFolder, bool rename,
                      const wchar_t* sourceKey, const wchar_t* archiveKey, CZULDataArchiver& archiver);

// The archive steps, then the pruning of the files matching the pattern in the log folder.
int DeleteLogFile(const std::wstring& pattern, const std::wstring& logFolder, int maxCount, int maxMegabytes,
                  CZULDataArchiver& archiver);

// The whole run (the program's wmain): settingsFile is "ZULDbmon.ini" beside the program.
int RunLogDeleter(const std::wstring& settingsFile);
