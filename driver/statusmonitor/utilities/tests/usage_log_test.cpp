// The usage log's decisions against the usage-log stand-in beside a driver: what is added, set,
// created anew or merged first, the profile switch, the serial id rule.
#include "driver/statusmonitor/utilities/UsageLog.h"

#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/tests/test_driver.h"
#include "layers/printer/emu_queue.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using stmtest::DriverFolder;
using stmtest::Write;

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::string kPidA(kPid.begin(), kPid.end());

std::string Read(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "<counters>" of a count with the given values at their indexes.
std::string Counters(int count, std::initializer_list<std::pair<int, int>> values) {
    std::vector<int> c(static_cast<size_t>(count), 0);
    for (const auto& v : values) c[static_cast<size_t>(v.first)] = v.second;
    std::string out;
    for (int v : c) out += " " + std::to_string(v);
    return out;
}

class UsageLog : public testing::Test {
protected:
    static void SetUpTestSuite() {
        kv::kit::DeleteDriversOfEndedRuns(L"KV470 Usage");
        s_driver = L"KV470 Usage " + kPid;
        s_vif = DriverFolder() + L"\\KV470U_" + kPid + L".INF";
        CreateDirectoryW(DriverFolder().c_str(), nullptr);
        WriteVif(true);
        stmtest::InstallDriver(s_driver, s_vif);
        s_installed = std::make_unique<kv::kit::RunDriver>(s_driver);
        s_queue = std::make_unique<kv470emu::EmuQueue>(L"KV470 usage " + kPid, L"", s_driver);
        s_folder = CDatReader::GetDriverDirectory(s_queue->Name().c_str()).c_str();
        const std::string driver(s_driver.begin(), s_driver.end());
        Write(s_folder + L"\\KV470U_" + kPid + L".DAT",
              "[Install]\r\nREGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\\Ulvex\\Driver\\" + driver +
                  "\"\r\nREGENTER = DRV, \"InstallPath\", DRIVERDIR\r\nREGENTER = DRV, \"Profile\", DRIVERDIR+\"\\KV470U_" +
                  kPidA + ".INI\"\r\n");
        for (const wchar_t* m : {L"KvAppLog.dll", L"KvStmSerial.dll"}) stmtest::CopyBesideProgram(m, s_folder);
    }
    static void TearDownTestSuite() {
        s_queue.reset();
        s_installed.reset();   // the driver goes after its queue
        for (const wchar_t* f : {L"KvAppLog.ini", L"KvAppLog.log", L"KvStmSerial.ini"}) DeleteFileW((s_folder + L"\\" + f).c_str());
        DeleteFileW((s_folder + L"\\KV470U_" + kPid + L".DAT").c_str());
        DeleteFileW((s_folder + L"\\KV470U_" + kPid + L".INI").c_str());
    }
    void SetUp() override {
        Profile("STM_LOG=1\r\n");
        Answers("");
        Serial("Cached=AB12C34567\r\n");
        DeleteFileW(LogPath().c_str());
    }
    static void WriteVif(bool withModule) {
        Write(s_vif, "[User Mode Printer Driver Information]\r\nSADatI=KV470U_" + kPidA + ".DAT\r\n" +
                         (withModule ? "[CommonDrvInfo]\r\nAppLogModule=KvAppLog.dll\r\n" : ""));
    }
    static void Profile(const std::string& lines) {
        Write(s_folder + L"\\KV470U_" + kPid + L".INI", "[KV470]\r\nPrnDll=KvStmSerial.dll\r\n" + lines);
    }
    static void Answers(const std::string& lines, const std::string& stored = "") {
        Write(s_folder + L"\\KvAppLog.ini", "[Answers]\r\nDeviceID=KV470\r\n" + lines + "[Stored]\r\nCounters=" + stored + "\r\n");
    }
    static void Serial(const std::string& lines) { Write(s_folder + L"\\KvStmSerial.ini", "[Serial]\r\n" + lines); }
    static std::wstring LogPath() { return s_folder + L"\\KvAppLog.log"; }
    static std::string Calls() { return Read(LogPath()); }
    static const wchar_t* Printer() { return s_queue->Name().c_str(); }

    static inline std::wstring s_driver, s_vif, s_folder;
    static inline std::unique_ptr<kv::kit::RunDriver> s_installed;
    static inline std::unique_ptr<kv470emu::EmuQueue> s_queue;
};

TEST_F(UsageLog, TheStatusWindowsCountsAreAddedToItsFile) {
    CStmUsageLog log;
    ASSERT_EQ(log.Increment(_STMLOG_DETAIL, 5, Printer()), 0);
    ASSERT_EQ(log.Increment(_STMLOG_DETAIL, 5, Printer()), 0);
    EXPECT_EQ(log.Increment(_STMLOG_DETAIL, 57, Printer()), kUsageFailed);
    EXPECT_EQ(log.Increment(_STMLOG_TRAYICON, 1, Printer()), kUsageWrongKind);
    EXPECT_STREQ(log.DeviceId(), L"KV470");
    EXPECT_EQ(log.WriteStmLogFile(), 0);  // added; kinds 1 and 3 set no values
    EXPECT_STREQ(log.FileName(), L"STM_Detail_AB12C34567.xml");
    EXPECT_EQ(Calls(), "IncrementMultiLog STM_Detail_AB12C34567.xml 57:" + Counters(57, {{5, 2}}) + "\r\n");
}

TEST_F(UsageLog, PreferencesAddTheirCountsAndSetTheirValues) {
    CStmUsageLog log;
    ASSERT_EQ(log.SetValue(_STMLOG_MONITORINGPREFERENCE, 8, 1, Printer()), 0);
    ASSERT_EQ(log.Increment(_STMLOG_MONITORINGPREFERENCE, 20, Printer()), 0);
    EXPECT_EQ(log.SetValue(_STMLOG_DETAIL, 8, 1, Printer()), kUsageWrongKind);
    EXPECT_EQ(log.WriteStmLogFile(), AL_SUCCESS);
    // Values 1 to 16 are set, not added.
    EXPECT_EQ(Calls(), "IncrementMultiLog STM_Preferences_AB12C34567.xml 24:" + Counters(24, {{20, 1}}) +
                           "\r\nSetMultiLogValue STM_Preferences_AB12C34567.xml 16:" + Counters(16, {{7, 1}}) + "\r\n");
}

TEST_F(UsageLog, OlderAndMissingFilesAreCreatedAnew) {
    Answers("IncrementMultiLog=-5\r\n");
    CStmUsageLog log;
    ASSERT_EQ(log.Increment(_STMLOG_TRAYICON, 2, Printer()), 0);
    EXPECT_EQ(log.WriteStmLogFile(), AL_SUCCESS);
    EXPECT_EQ(Calls(), "IncrementMultiLog STM_TrayIcon_AB12C34567.xml 14:" + Counters(14, {{2, 1}}) +
                           "\r\nCreateLogFile STM_TrayIcon_AB12C34567.xml 14:" + Counters(14, {{0, 1}, {2, 1}}) + "\r\n");
    DeleteFileW(LogPath().c_str());
    Answers("IncrementMultiLog=-1\r\nCreateLogFile=-3\r\n");
    EXPECT_EQ(log.WriteStmLogFile(), AL_ERROR_DIR_NOT_EXIST);
    EXPECT_EQ(Calls(), "IncrementMultiLog STM_TrayIcon_AB12C34567.xml 14:" + Counters(14, {{0, 1}, {2, 1}}) +
                           "\r\nCreateLogFile STM_TrayIcon_AB12C34567.xml 14:" + Counters(14, {{0, 1}, {2, 1}}) + "\r\n");
    Answers("IncrementMultiLog=-2\r\n");
    EXPECT_EQ(log.WriteStmLogFile(), AL_ERROR_TIMEOUT);  // nothing more
}

TEST_F(UsageLog, ALaterFileIsMergedOnce) {
    Answers("IncrementMultiLog=-4\r\n", "3,10,0,0,0,0,0,0,0,0,0,0,0,0");
    CStmUsageLog log;
    ASSERT_EQ(log.Increment(_STMLOG_TRAYICON, 1, Printer()), 0);
    EXPECT_EQ(log.WriteStmLogFile(), AL_SUCCESS);
    EXPECT_EQ(log.Counters()[0], 3);
    EXPECT_EQ(log.Counters()[1], 11);
    EXPECT_NE(Calls().find("CreateLogFile STM_TrayIcon_AB12C34567.xml 14:" + Counters(14, {{0, 3}, {1, 11}})), std::string::npos);
    EXPECT_EQ(log.WriteStmLogFile(), kUsageFailed);  // not merged again
    EXPECT_EQ(log.Counters()[1], 11);
}

TEST_F(UsageLog, ProfileSwitchSerialRuleAndModule) {
    Profile("STM_LOG=2\r\n");
    CStmUsageLog off;
    EXPECT_EQ(off.Increment(_STMLOG_DETAIL, 3, Printer()), kUsageNotSwitchedOn);
    EXPECT_EQ(off.WriteStmLogFile(), kUsageFailed);
    EXPECT_EQ(Calls(), "");
    Profile("STM_LOG=1\r\n");
    // A lower-case letter before the last byte is refused; without a kept serial the printer's.
    Serial("Cached=AB12c34567\r\n");
    CStmUsageLog refused;
    ASSERT_EQ(refused.Increment(_STMLOG_DETAIL, 3, Printer()), 0);
    EXPECT_EQ(refused.InitializeLogFile(), kUsageNoSerial);
    EXPECT_EQ(refused.WriteStmLogFile(), kUsageFailed);
    EXPECT_EQ(Calls(), "");
    Serial("Live=ZZ99\r\n");
    CStmUsageLog live;
    ASSERT_EQ(live.Increment(_STMLOG_DETAIL, 3, Printer()), 0);
    EXPECT_EQ(live.InitializeLogFile(), 0);
    EXPECT_STREQ(live.FileName(), L"STM_Detail_ZZ99.xml");
    // Without the usage-log module nothing counts.
    WriteVif(false);
    CStmUsageLog none;
    EXPECT_EQ(none.Increment(_STMLOG_DETAIL, 3, Printer()), kUsageFailed);
    WriteVif(true);
    EXPECT_EQ(CStmUsageLog().Increment(4, 1, Printer()), kUsageFailed);
}

}  // namespace
