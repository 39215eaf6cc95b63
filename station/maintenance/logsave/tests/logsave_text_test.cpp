// The log-save utility's texts: which files count as temporary, the drive line with full
// 64-bit byte counts, and the command lines and file names of the collectors.
#include "station/maintenance/logsave/ZULLogSaveText.h"

#include <gtest/gtest.h>

TEST(LogSaveText, TemporaryFilesNeedBothWordsInTheFolder)
{
    const struct {
        const wchar_t* path;
        bool temporary;
    } cases[] = {
        {L"C:\\ProgramData\\Quintara\\KV470\\temp\\a.txt", true},
        {L"C:\\PROGRAMDATA\\QUINTARA\\kv470\\TEMP\\A.TXT", true},   // any letter case
        {L"C:\\Temp\\Kv470Logs\\x", true},
        {L"C:/temp/kv470/x.zip", true},                              // forward slashes
        {L"C:\\ProgramData\\Quintara\\KV470\\a.txt", false},          // model, no "temp"
        {L"C:\\Windows\\Temp\\a.txt", false},                         // "temp", no model
        {L"C:\\Windows\\Temp\\KV470.txt", false},                     // the model only in the file name
        {L"C:\\KV470\\temp.txt", false},                              // "temp" only in the file name
        {L"KV470temp.txt", false},                                    // no folder at all
        {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ZULIsTemporaryFilePath(c.path), c.temporary) << c.path;
}

TEST(LogSaveText, DriveLineKeepsSixtyFourBitCounts)
{
    EXPECT_EQ(ZULDriveInfoLine(L'C', 3, L"NTFS", 5000000000ULL, 6000000000ULL, 18446744073709551615ULL),
              L"Drive[C:](DRIVE_FIXED/NTFS)[AvailableFree:5000000000Byte, TotalFree:6000000000Byte, "
              L"Total:18446744073709551615Byte]");
    // A drive without a medium: no file system and zero counts.
    EXPECT_EQ(ZULDriveInfoLine(L'D', 5, L"", 0, 0, 0),
              L"Drive[D:](DRIVE_CDROM/)[AvailableFree:0Byte, TotalFree:0Byte, Total:0Byte]");
    const wchar_t* names[] = {L"DRIVE_UNKNOWN", L"DRIVE_NO_ROOT_DIR", L"DRIVE_REMOVABLE", L"DRIVE_FIXED",
                              L"DRIVE_REMOTE", L"DRIVE_CDROM", L"DRIVE_RAMDISK"};
    for (unsigned int t = 0; t < 7; ++t) EXPECT_STREQ(ZULDriveTypeName(t), names[t]);
    EXPECT_STREQ(ZULDriveTypeName(7), L"DRIVE_UNKNOWN");
}

TEST(LogSaveText, CommandLinesAndFileNames)
{
    const std::wstring path = L"C:\\P D\\KV470\\temp\\ZUL_SysInfo.txt";
    EXPECT_EQ(ZULSystemInfoCommand(path), L"cmd /c systeminfo >> \"C:\\P D\\KV470\\temp\\ZUL_SysInfo.txt\"");
    EXPECT_EQ(ZULTaskListCommand(path), L"cmd /c tasklist /v >> \"C:\\P D\\KV470\\temp\\ZUL_SysInfo.txt\"");
    EXPECT_EQ(ZULAppendLineCommand(L"Drive Information", path),
              L"cmd /c echo Drive Information >> \"C:\\P D\\KV470\\temp\\ZUL_SysInfo.txt\"");
    EXPECT_EQ(ZULEventLogExportCommand(L"System", L"C:\\t\\S.evtx", 7),
              L"wevtutil epl System \"C:\\t\\S.evtx\" /q:\"*[System[TimeCreated[timediff(@SystemTime) <= 604800000]]]\" ");
    // 30 days are past the 32-bit range of milliseconds.
    EXPECT_NE(ZULEventLogExportCommand(L"System", L"p", 30).find(L"<= 2592000000]"), std::wstring::npos);
    EXPECT_EQ(ZULEventLogFileName(0, true), L"ZUL_SysInfoAppEvt.evtx");
    EXPECT_EQ(ZULEventLogFileName(1, false), L"ZUL_SysInfoSysEvt.evt");
    EXPECT_EQ(ZULEventLogFileName(5, false), L"ZUL_SysInfoAppEvt.evt");
    EXPECT_STREQ(ZULEventLogName(0), L"Application");
    EXPECT_STREQ(ZULEventLogName(1), L"System");
    EXPECT_EQ(ZULEventLogName(2), nullptr);
}
