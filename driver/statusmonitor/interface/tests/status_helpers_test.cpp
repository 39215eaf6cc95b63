// The status module's workers linked statically: the cartridge-check dates (debug date, UTC
// today, the stored last check) and the wrong-printer search over queues of one driver.
#include "driver/statusmonitor/interface/CsicDates.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/WrongPrinter.h"
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {
using stmtest::TellvanePrinter;

TEST(CsicDates, TodayIsTheDebugDateOrTheUtcDate) {
    HKEY debug = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Norda\\Ulvex\\Debug", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &debug, nullptr),
              ERROR_SUCCESS);
    RegDeleteValueW(debug, L"DebugSysTimeStr");
    StmDate today;
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    GetDebugSystemTime(today);
    EXPECT_EQ(today.year, utc.wYear);
    EXPECT_EQ(today.month, utc.wMonth);
    EXPECT_EQ(today.day, utc.wDay);
    const wchar_t text[] = L"2012,3,7";
    RegSetValueExW(debug, L"DebugSysTimeStr", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
    GetDebugSystemTime(today);
    EXPECT_EQ(today.year, 2012);
    EXPECT_EQ(today.month, 3);
    EXPECT_EQ(today.day, 7);
    RegDeleteValueW(debug, L"DebugSysTimeStr");
    RegCloseKey(debug);
}

TEST(CsicDates, TheLastCheckOfThePrinter) {
    TellvanePrinter printer(L"Dt", "KV470", "MaintenanceTankNum=1\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    CBaseInfo& info = TellvaneApp().m_BaseInfo;
    ASSERT_GE(info.SetPrinterInformation(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470",
                                         printer.profile.c_str(), nullptr, nullptr),
              0);
    ASSERT_FALSE(info.CurrentUserKey().IsEmpty());
    {
        CStmRegKey user(HKEY_CURRENT_USER, info.CurrentUserKey(), true, KEY_ALL_ACCESS);
        RegDeleteValueW(user.Handle(), L"CsicLastCheck");
    }
    StmDate last;
    EXPECT_EQ(GetCsicLastCheckTime(last), 0);  // never shown
    ASSERT_TRUE(SetCsicLastCheckTime(StmDate{2012, 3, 7}));
    {
        CStmRegKey user(HKEY_CURRENT_USER, info.CurrentUserKey(), false, KEY_READ);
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

TEST(WrongPrinter, TheFirstOtherQueueOfTheDriverThatAnswers) {
    TellvanePrinter printer(L"Wp", "KV470");
    ASSERT_TRUE(printer.queue->Ok());
    EXPECT_TRUE(SelectWrongPrinter(printer.Name(), printer.driver.c_str()).IsEmpty());  // alone
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    kv470emu::EmuQueue silent(L"KV470 wp silent " + pid, L"KV470RYX.dll", printer.driver);
    kv470emu::EmuQueue other(L"KV470 wp other " + pid, L"KV470RYX.dll", printer.driver);
    ASSERT_TRUE(silent.Ok() && other.Ok());
    KvEmuReset(silent.AnsiName().c_str());
    KvEmuReset(other.AnsiName().c_str());
    ASSERT_EQ(0, KvEmuQueueFault(silent.AnsiName().c_str(), KVEMU_FAULT_DISCONNECTED, 100, 0, 0, 0));
    EXPECT_EQ(std::wstring(SelectWrongPrinter(printer.Name(), printer.driver.c_str()).c_str()), other.Name());
    KvEmuClearFaults(silent.AnsiName().c_str());
    EXPECT_TRUE(SelectWrongPrinter(printer.Name(), L"KV470 another driver").IsEmpty());
}

// The stand-in of the printer-utility module records the calls the status window makes.
TEST(PrinterUtilityStandIn, RecordsTheCallsOfTheTroubleShootingSteps) {
    const std::wstring folder = stmtest::ProgramFolder();
    const std::wstring log = folder + L"KvPrnUtil.log";
    DeleteFileW(log.c_str());
    HMODULE utility = LoadLibraryW((folder + L"KvPrnUtil.dll").c_str());
    ASSERT_NE(utility, nullptr);
    using Ut = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*);
    using Wnd = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, WORD);
    const auto ut = reinterpret_cast<Ut>(reinterpret_cast<void*>(GetProcAddress(utility, "UtInkReplacementW")));
    const auto wnd = reinterpret_cast<Wnd>(reinterpret_cast<void*>(GetProcAddress(utility, "WndInkReplacementW")));
    ASSERT_TRUE(ut != nullptr && wnd != nullptr);
    EXPECT_EQ(ut(L"P", L"D", L"USB001", L"KV470"), 1);
    EXPECT_EQ(wnd(L"P", L"D", L"USB001", L"KV470", 7), 1);
    FreeLibrary(utility);
    FILE* f = _wfopen(log.c_str(), L"rb");
    ASSERT_NE(f, nullptr);
    char text[512] = {};
    const size_t n = fread(text, 1, sizeof(text) - 1, f);
    fclose(f);
    EXPECT_EQ(std::string(text, n), "UtInkReplacementW\tP\tD\tUSB001\tKV470\nWndInkReplacementW\tP\tD\tUSB001\tKV470\t7\n");
    DeleteFileW(log.c_str());
}

}  // namespace
