// The status module's workers linked statically: the cartridge-check dates (debug date, UTC
// today, the stored last check) and the wrong-printer search over queues of one driver.
#include "driver/statusmonitor/interface/CsicDates.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/kit/status_app.h"
#include "driver/statusmonitor/interface/WrongPrinter.h"
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <string>

namespace {
using stmtest::TellvanePrinter;

// The date source is switched through one registry value: first removed, so the answer must match
// the system's UTC clock, then written, so the stored date must win over the clock. It is removed
// again at the end because later date reads on this machine would otherwise still get 2012.
TEST(CsicDates, TodayIsTheDebugDateOrTheUtcDate) {
    HKEY debug = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\Ulvex\\Debug", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &debug, nullptr),
              ERROR_SUCCESS);
    // A value left by an interrupted run would make the first half compare the stored date with
    // the clock.
    RegDeleteValueW(debug, L"DebugSysTimeStr");
    StmDate today;
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    GetDebugSystemTime(today);
    EXPECT_EQ(today.year, utc.wYear);
    EXPECT_EQ(today.month, utc.wMonth);
    EXPECT_EQ(today.day, utc.wDay);
    const wchar_t text[] = L"2012,3,7";
    // A REG_SZ size is in bytes and includes the terminating null: eight characters and the null
    // make 9 * 2 = 18, which sizeof gives because text is an array and not a pointer.
    RegSetValueExW(debug, L"DebugSysTimeStr", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
    GetDebugSystemTime(today);
    EXPECT_EQ(today.year, 2012);
    EXPECT_EQ(today.month, 3);
    EXPECT_EQ(today.day, 7);
    RegDeleteValueW(debug, L"DebugSysTimeStr");
    RegCloseKey(debug);
}

// The date functions take no printer argument. They work on the printer that SetStatusPrinter put
// into the shared application object, so that call has to come before them, and the test looks at
// the same value directly through CurrentUserKey.
TEST(CsicDates, TheLastCheckOfThePrinter) {
    TellvanePrinter printer(L"Dt", "KV470", "MaintenanceTankNum=1\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    ASSERT_GE(stmtest::SetStatusPrinter(printer), 0);
    CBaseInfo& info = TellvaneApp().m_BaseInfo;
    ASSERT_FALSE(info.CurrentUserKey().IsEmpty());
    {
        CStmRegKey user(HKEY_CURRENT_USER, info.CurrentUserKey(), true, KEY_ALL_ACCESS);
        // Removes the value an earlier run may have stored, so that the first read below meets a
        // printer without a last check.
        RegDeleteValueW(user.Handle(), L"CsicLastCheck");
    }
    StmDate last;
    EXPECT_EQ(GetCsicLastCheckTime(last), 0);  // never shown
    ASSERT_TRUE(SetCsicLastCheckTime(StmDate{2012, 3, 7}));
    {
        CStmRegKey user(HKEY_CURRENT_USER, info.CurrentUserKey(), false, KEY_READ);
        // Month and day are stored padded to four digits, the year as it is: 2012, 3, 7 becomes
        // 2012,0003,0007. The read that follows must turn the padded fields back into 3 and 7.
        EXPECT_STREQ(user.GetString(L"CsicLastCheck", L"").c_str(), L"2012,0003,0007");
    }
    ASSERT_EQ(GetCsicLastCheckTime(last), 1);
    EXPECT_EQ(last.year, 2012);
    EXPECT_EQ(last.month, 3);
    EXPECT_EQ(last.day, 7);
    {
        CStmRegKey user(HKEY_CURRENT_USER, info.CurrentUserKey(), false, KEY_ALL_ACCESS);
        user.SetString(L"CsicLastCheck", L"");
    }
    EXPECT_EQ(GetCsicLastCheckTime(last), 0);
}

// After the last-check test: the module's printer information names the printer's user key.
TEST(StatusHelpers, TheOrderingFlagsAreCopiedForTheUserOnce) {
    const CStmString& user = TellvaneApp().m_BaseInfo.CurrentUserKey();
    // The user key is the front part of the paths built below; were it empty, they would no longer
    // lie under the printer's own key.
    ASSERT_FALSE(user.IsEmpty());
    // The process id makes the driver name unique, so the machine-wide key made here cannot
    // collide with that of another test process running at the same time.
    const std::wstring driver = L"KV470 IC " + std::to_wstring(GetCurrentProcessId());
    const std::wstring machine = L"software\\Norda\\" + driver + L" IC_JP";
    // Clears the user's copy from an earlier run; the 0 expected further down stands for a copy
    // made by that very call.
    RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(user.c_str()) + L"\\IC_JP").c_str());
    // 9 is a value neither flag takes, so a later 1 in env must have been written by the call. It
    // is set to 9 again before the last call for the same reason.
    DWORD env = 9;
    EXPECT_EQ(CheckIniFlagIC_JP(driver.c_str(), &env), -1);  // no machine-wide flags
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, machine.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    RegSetValueExW(key, L"Initialize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegSetValueExW(key, L"Disable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(key);
    // The three results follow the state of the registry: -1 without the machine-wide key, 0 when
    // this call makes the user's copy, 1 when the copy is already there.
    EXPECT_EQ(CheckIniFlagIC_JP(driver.c_str(), &env), 0);
    EXPECT_EQ(env, 1u);
    {
        CStmRegKey copied(HKEY_CURRENT_USER, (std::wstring(user.c_str()) + L"\\IC_JP").c_str(), false, KEY_READ);
        EXPECT_EQ(copied.GetDWORD(L"Disable", 0), 1u);
        // The default differs from the expected value in both reads: a missing Disable would read
        // 0 instead of 1, and a missing Initialize 9 instead of 0, so neither check can pass on an
        // absent value.
        EXPECT_EQ(copied.GetDWORD(L"Initialize", 9), 0u);  // the initialisation was done
    }
    env = 9;
    EXPECT_EQ(CheckIniFlagIC_JP(driver.c_str(), &env), 1);
    EXPECT_EQ(env, 1u);
    RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(user.c_str()) + L"\\IC_JP").c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, machine.c_str());
}

TEST(StatusHelpers, NotificationItemsOfTheMonitorSettingTable) {
    // Loaded as a data file, the module serves its string resources without any of its code being
    // run.
    HMODULE strings = LoadLibraryExW((stmtest::ProgramFolder() + L"KV470STMUI.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(strings, nullptr);
    const std::vector<STM_MONITOR_SETTING> table = {{-1, 501}, {1001, 12}, {1002, 11}, {0, 0}};
    // index is a cursor that the caller hands back unchanged. Starting at 0, the call passes over
    // the row {-1, 501}, answers {1001, 12} and leaves 1; the next call answers {1002, 11}; the
    // one after meets {0, 0}, returns 1 and sets the cursor back to 0.
    int32_t index = 0, id = 0;
    wchar_t text[260] = {};
    ASSERT_EQ(GetNotifyItemByIndex(strings, &index, text, &id, table), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(id, 12);
    EXPECT_STREQ(text, L"Ink Low");
    ASSERT_EQ(GetNotifyItemByIndex(strings, &index, text, &id, table), 0);
    EXPECT_EQ(id, 11);
    EXPECT_STREQ(text, L"Ink Out");
    EXPECT_EQ(GetNotifyItemByIndex(strings, &index, text, &id, table), 1);  // the table ends
    EXPECT_EQ(index, 0);
    // A cursor beyond the items ends the same way as a finished walk, with result 1 and the cursor
    // at 0, so the next call would start from the first item.
    index = 8;  // past the item count of string 1000
    EXPECT_EQ(GetNotifyItemByIndex(strings, &index, text, &id, table), 1);
    EXPECT_EQ(index, 0);
    FreeLibrary(strings);
}

TEST(StatusHelpers, NationBannerKeysSiteAndTheOldTrayEntry) {
    HKEY debug = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Norda\\Ulvex\\Debug", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &debug, nullptr),
              ERROR_SUCCESS);
    const wchar_t nation[] = L"81";
    // The setting is text, and GetUserNation answers it as the number 81. The value is deleted
    // right after, so the override does not outlast this check.
    RegSetValueExW(debug, L"Debug_Nation", 0, REG_SZ, reinterpret_cast<const BYTE*>(nation), sizeof(nation));
    EXPECT_EQ(GetUserNation(), 81);
    RegDeleteValueW(debug, L"Debug_Nation");
    RegCloseKey(debug);

    TellvanePrinter printer(L"Hb", "KV470", "DuradoRaSiteNum=4711\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    wchar_t path[MAX_PATH] = {};
    // A non-zero result means that no key was found for this new queue, so one is added. Either
    // way path has to name an existing key, since the settings below are written there directly.
    if (GetTargetPrnKey(printer.Name(), false, path, MAX_PATH) != 0) AddTargetPrnKey(printer.Name(), false, path, MAX_PATH);
    {
        CStmRegKey target(HKEY_CURRENT_USER, path, false, KEY_ALL_ACCESS);
        // With SO_GetBanner at 1 the answer is 1 whether SO_ShowPromotionDlg is 0 or 1. With it at
        // 0 the second value decides: 2 gives 0, and 1 gives 2.
        const struct {
            DWORD banner, shown;
            int flags;
        } cases[] = {{1, 0, 1}, {1, 1, 1}, {0, 2, 0}, {0, 1, 2}};
        for (const auto& c : cases) {
            target.SetDWORD(L"SO_GetBanner", c.banner);
            target.SetDWORD(L"SO_ShowPromotionDlg", c.shown);
            EXPECT_EQ(GetPromotionBannerFlags(printer.Name()), c.flags) << c.banner << " " << c.shown;
        }
        // The last case left SO_GetBanner at 0, so this check isolates the missing second value,
        // which must count like the stored 1 and not like 2.
        RegDeleteValueW(target.Handle(), L"SO_ShowPromotionDlg");
        EXPECT_EQ(GetPromotionBannerFlags(printer.Name()), 2);  // accepted, but never shown
    }
    // The number comes from DuradoRaSiteNum in the profile and gets the prefix s=, so 4711 becomes
    // s=4711. Without a model name the answer is empty, even though the profile holds the number.
    EXPECT_EQ(std::wstring(GetSiteNum(printer.Name(), L"KV470", printer.profile.c_str()).c_str()), L"s=4711");
    EXPECT_TRUE(GetSiteNum(printer.Name(), nullptr, printer.profile.c_str()).IsEmpty());

    const std::wstring io = L"Software\\Norda\\" + printer.driver + L" IO_URL";
    EXPECT_FALSE(HasIoUrlKey(printer.driver.c_str()));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, io.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The key was created without any value in it: its mere existence is what is asked for.
    EXPECT_TRUE(HasIoUrlKey(printer.driver.c_str()));
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, io.c_str());

    // An empty queue: nothing prints, every job (none) is deleted.
    EXPECT_FALSE(PrintingSpoolJob(printer.Name()));
    HANDLE queue = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer.Name()), &queue, nullptr));
    EXPECT_TRUE(AllJobsDeleted(queue));
    ClosePrinter(queue);
    // A null handle must not be taken for an empty queue, although neither has a job to show.
    EXPECT_FALSE(AllJobsDeleted(nullptr));

    // The old tray entry names the program, then its parameter file after /FU: only that goes.
    const std::wstring folder = stmtest::ProgramFolder();
    const std::wstring program = folder + L"tray_program_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::wstring parameters = folder + L"tray_parameters_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    // Both files have to exist beforehand; otherwise the missing parameter file would prove
    // nothing, and the program could not be seen to survive.
    stmtest::Write(program, "program");
    stmtest::Write(parameters, "/TD");
    // Both paths are quoted because the program's folder may contain spaces, which would otherwise
    // split them when the entry is taken apart.
    const std::wstring entry = L"\"" + program + L"\" /FU \"" + parameters + L"\"";
    HKEY run = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &run, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(run, L"KV470 tray test", 0, REG_SZ, reinterpret_cast<const BYTE*>(entry.c_str()),
                   static_cast<DWORD>((entry.size() + 1) * sizeof(wchar_t)));
    DelOldIconRegFile(HKEY_CURRENT_USER, nullptr, L"KV470 tray test");
    EXPECT_EQ(GetFileAttributesW(parameters.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(program.c_str()), INVALID_FILE_ATTRIBUTES);  // the program stays
    // Windows starts what this Run key lists at the user's next logon, so the test's entry must
    // not stay behind.
    RegDeleteValueW(run, L"KV470 tray test");
    RegCloseKey(run);
    DeleteFileW(program.c_str());
}

// The profile's language section names the key of the driver-information file that holds the
// cartridge-information help file; without the module-information module it lies in the install
// folder.
TEST(StatusHelpers, TheCartridgeHelpFileOfThePrinter) {
    // The name is found in steps: the language section leads to ENG, its VifCsicHelp value gives
    // the key name CsicHelpFile, and the driver-information file maps that key to KV470Csic.chm.
    // The test leaves out one step at a time and expects an empty path for each.
    TellvanePrinter printer(L"Ch", "KV470",
                            "InkColorNum=6\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n"
                            "VifCsicHelp=CsicHelpFile\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    CDatReader reader;
    CStmString vif;
    ASSERT_TRUE(reader.GetVifPathByPrinter(printer.Name(), vif));
    const wchar_t* section = L"User Mode Printer Driver Information";
    // The key not in the driver-information file: unknown.
    EXPECT_TRUE(GetCsicHelpPath(printer.Name(), printer.driver.c_str(), L"KV470", printer.profile.c_str()).IsEmpty());
    // Written after the first check on purpose, since that one needs the key to be absent from
    // this same file.
    ASSERT_TRUE(WritePrivateProfileStringW(section, L"CsicHelpFile", L"KV470Csic.chm", vif));
    EXPECT_EQ(std::wstring(GetCsicHelpPath(printer.Name(), printer.driver.c_str(), L"KV470", printer.profile.c_str())),
              printer.Folder() + L"\\KV470Csic.chm");
    // No profile, or a profile without the value: unknown.
    EXPECT_TRUE(GetCsicHelpPath(printer.Name(), printer.driver.c_str(), L"KV470", nullptr).IsEmpty());
    TellvanePrinter plain(L"Cp", "KV470", "InkColorNum=6\r\n");
    EXPECT_TRUE(GetCsicHelpPath(plain.Name(), plain.driver.c_str(), L"KV470", plain.profile.c_str()).IsEmpty());
}

// The work-area corner of the foreground monitor: a secondary monitor's corners, zeros on the
// primary one or without a foreground window; a missing y pointer is the only failure.
TEST(StatusHelpers, TheForegroundMonitorsWorkAreaCorners) {
    // A monitor to the left of the primary one, hence the negative left edge. The origin is left
    // and top (-1280, 40), the end is right and bottom (0, 1024).
    const RECT work{-1280, 40, 0, 1024};
    const struct {
        bool found, primary, end;
        int32_t x, y;
    } cases[] = {{true, false, false, -1280, 40}, {true, false, true, 0, 1024}, {true, true, false, 0, 0},
                 {true, true, true, 0, 0},        {false, false, true, 0, 0}};
    for (const auto& c : cases) {
        // Started at 7 so that an expected zero shows that the function wrote it and did not just
        // leave the variable alone.
        int32_t x = 7, y = 7;
        EXPECT_EQ(MonitorWorkCorner(c.found, c.primary, work, c.end, &x, &y), 1);
        EXPECT_EQ(x, c.x) << c.found << c.primary << c.end;
        EXPECT_EQ(y, c.y) << c.found << c.primary << c.end;
    }
    int32_t x = 7;
    // A missing y gives 0 as the result, yet x is still filled in. The reverse is no failure: with
    // x missing, y is written and the result is 1.
    EXPECT_EQ(MonitorWorkCorner(true, false, work, false, &x, nullptr), 0);
    EXPECT_EQ(x, -1280);
    int32_t y = 7;
    EXPECT_EQ(MonitorWorkCorner(true, false, work, true, nullptr, &y), 1);
    EXPECT_EQ(y, 1024);
    // This machine has one monitor: the exports answer zeros.
    x = y = 7;
    EXPECT_EQ(GetForegroundMonitorWorkOrigin(&x, &y), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = y = 7;
    EXPECT_EQ(GetForegroundMonitorWorkEnd(&x, &y), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(GetForegroundMonitorWorkEnd(&x, nullptr), 0);
}

TEST(WrongPrinter, TheFirstOtherQueueOfTheDriverThatAnswers) {
    TellvanePrinter printer(L"Wp", "KV470");
    ASSERT_TRUE(printer.queue->Ok());
    EXPECT_TRUE(SelectWrongPrinter(printer.Name(), printer.driver.c_str()).IsEmpty());  // alone
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    // Shares the driver with the other two queues, so nothing but its lack of an answer can rule
    // it out.
    kv470emu::EmuQueue silent(L"KV470 wp silent " + pid, L"KV470RYX.dll", printer.driver);
    kv470emu::EmuQueue other(L"KV470 wp other " + pid, L"KV470RYX.dll", printer.driver);
    ASSERT_TRUE(silent.Ok() && other.Ok());
    KvEmuReset(silent.AnsiName().c_str());
    KvEmuReset(other.AnsiName().c_str());
    ASSERT_EQ(0, KvEmuQueueFault(silent.AnsiName().c_str(), KVEMU_FAULT_DISCONNECTED, 100, 0, 0, 0));
    // Two queues have to be passed over here: the one asked about, although it has the right
    // driver, and the disconnected one.
    EXPECT_EQ(std::wstring(SelectWrongPrinter(printer.Name(), printer.driver.c_str()).c_str()), other.Name());
    KvEmuClearFaults(silent.AnsiName().c_str());
    // With the fault cleared beforehand, an empty answer here can be put down to the driver name
    // alone.
    EXPECT_TRUE(SelectWrongPrinter(printer.Name(), L"KV470 another driver").IsEmpty());
}

// The stand-in of the printer-utility module records the calls the status window makes.
TEST(PrinterUtilityStandIn, RecordsTheCallsOfTheTroubleShootingSteps) {
    const std::wstring folder = stmtest::ProgramFolder();
    const std::wstring log = folder + L"KvPrnUtil.log";
    // The two calls below add one line each to the log, and its whole text is compared, so lines
    // of an earlier run would break the match.
    DeleteFileW(log.c_str());
    HMODULE utility = LoadLibraryW((folder + L"KvPrnUtil.dll").c_str());
    ASSERT_NE(utility, nullptr);
    using Ut = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*);
    using Wnd = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, WORD);
    // GetProcAddress returns an untyped address. The compiler cannot check these signatures, so
    // arguments and calling convention must be kept in step with the module by hand.
    const auto ut = reinterpret_cast<Ut>(reinterpret_cast<void*>(GetProcAddress(utility, "UtInkReplacementW")));
    const auto wnd = reinterpret_cast<Wnd>(reinterpret_cast<void*>(GetProcAddress(utility, "WndInkReplacementW")));
    ASSERT_TRUE(ut != nullptr && wnd != nullptr);
    EXPECT_EQ(ut(L"P", L"D", L"USB001", L"KV470"), 1);
    EXPECT_EQ(wnd(L"P", L"D", L"USB001", L"KV470", 7), 1);
    FreeLibrary(utility);
    // Opened in binary mode, so line ends reach the comparison exactly as they were written,
    // without translation.
    FILE* f = _wfopen(log.c_str(), L"rb");
    ASSERT_NE(f, nullptr);
    char text[512] = {};
    const size_t n = fread(text, 1, sizeof(text) - 1, f);
    fclose(f);
    EXPECT_EQ(std::string(text, n), "UtInkReplacementW\tP\tD\tUSB001\tKV470\nWndInkReplacementW\tP\tD\tUSB001\tKV470\t7\n");
    DeleteFileW(log.c_str());
}

}  // namespace
