// What the registration programs share: the settings file's switches and values, the message
// file's language fall-back, the backup of the registered-printer database, program starts
// through the launcher seam (hidden, or shown and elevated), and the log lines' time stamps.
#include "station/register/common/ConfigFile.h"
#include "station/register/common/PrinterRegisterUtility.h"

#include "layers/platformemu/platformemu_control.h"
#include "platform/handles.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(RegisterUtility, TickCountText) {
    EXPECT_EQ(L"62:05.123", PrinterRegisterUtility::TickCountToString(62 * 60000 + 5 * 1000 + 123));
    EXPECT_EQ(L"00:00.000", PrinterRegisterUtility::TickCountToString(0));
    EXPECT_EQ(L"00:59.999", PrinterRegisterUtility::TickCountToString(59999));
    EXPECT_EQ(L"1500:00.000", PrinterRegisterUtility::TickCountToString(1500 * 60000)) << "minutes are not wrapped";
}

class RegisterConfig : public testing::Test {
protected:
    void SetUp() override {
        settings = kvtest::TestFolder() + L"\\AutoPrinterRegister.cfg";
        messages = kvtest::TestFolder() + L"\\AutoPrinterRegister.dat";
        DeleteFileW(settings.c_str());
        DeleteFileW(messages.c_str());
    }
    void Set(const wchar_t* key, const wchar_t* value) { WritePrivateProfileStringW(L"Config", key, value, settings.c_str()); }
    std::wstring settings, messages;
};

TEST_F(RegisterConfig, SwitchesAreOnOnlyForExactlyEnable) {
    ConfigFile config(settings, messages);
    EXPECT_FALSE(config.IsEnable(L"AutoPrinterReplace")) << "missing: Disable";
    EXPECT_TRUE(config.IsRebootEnabled()) << "missing: Enable";
    const struct {
        const wchar_t* value;
        bool on;
    } cases[] = {{L"Enable", true}, {L"enable", false}, {L"ENABLE", false}, {L"Enabled", false}, {L"Disable", false}, {L"", false}};
    for (const auto& c : cases) {
        Set(L"AskBeforeExecute", c.value);
        Set(L"Reboot", c.value);
        EXPECT_EQ(c.on, config.IsEnable(L"AskBeforeExecute")) << Narrow(c.value);
        EXPECT_EQ(c.on, config.IsRebootEnabled()) << Narrow(c.value);
    }
    ASSERT_TRUE(config.SetAutoPrinterReplace(true));
    EXPECT_TRUE(config.IsEnable(L"AutoPrinterReplace"));
    ASSERT_TRUE(config.SetAutoPrinterReplace(false));
    EXPECT_FALSE(config.IsEnable(L"AutoPrinterReplace"));
}

TEST_F(RegisterConfig, ValuesAndTheConsentCarriedToTheExecuteRun) {
    ConfigFile config(settings, messages);
    EXPECT_EQ(600, config.GetMessageDisplayTime());
    Set(L"MessageDisplayTime", L"0");
    EXPECT_EQ(0, config.GetMessageDisplayTime());
    EXPECT_EQ(0, config.GetStringIDAnsweredYes());
    EXPECT_EQ(0, config.GetErrorStringID());
    ASSERT_TRUE(config.AnsweredYesTo());
    ASSERT_TRUE(config.SetErrorStringID());
    // Another instance (the execute run) reads them from the file.
    ConfigFile later(settings, messages);
    EXPECT_EQ(101, later.GetStringIDAnsweredYes());
    EXPECT_EQ(103, later.GetErrorStringID());
    later.DeleteStringIDAnsweredYes();
    later.DeleteErrorStringID();
    EXPECT_EQ(0, config.GetStringIDAnsweredYes());
    EXPECT_EQ(0, config.GetErrorStringID());
}

TEST_F(RegisterConfig, LanguageCandidates) {
    std::vector<std::wstring> names;
    ConfigFile::MakeLangNameCandidateList(0x0411, names);
    EXPECT_EQ((std::vector<std::wstring>{L"JPN", L"ja", L"JPN", L"ja", L"ENU", L"en"}), names) << "Japanese (Japan)";
    ConfigFile::MakeLangNameCandidateList(0, names);
    EXPECT_EQ((std::vector<std::wstring>{L"ENU", L"en"}), names) << "no language: English only";
}

TEST_F(RegisterConfig, MessagesComeFromTheFirstLanguageThatHasThem) {
    ConfigFile config(settings, messages);
    std::wstring text = L"stale";
    EXPECT_TRUE(config.GetString(StringID_AskPrinterReplace, text)) << "no message file";
    EXPECT_EQ(L"", text);
    std::vector<std::wstring> candidates;
    ConfigFile::MakeLangNameCandidateList(candidates);
    ASSERT_GE(candidates.size(), 2u);
    WritePrivateProfileStringW(L"XYZ", L"101", L"not a candidate", messages.c_str());
    WritePrivateProfileStringW(candidates.back().c_str(), L"101", L"last resort", messages.c_str());
    EXPECT_TRUE(config.GetString(101, text));
    EXPECT_EQ(L"last resort", text);
    WritePrivateProfileStringW(candidates.front().c_str(), L"101", L"the user's own", messages.c_str());
    EXPECT_TRUE(config.GetString(101, text));
    EXPECT_EQ(L"the user's own", text);
    EXPECT_TRUE(config.GetString(301, text));
    EXPECT_EQ(L"", text) << "an id no section holds";
}

const char kModuleList[] = R"(<?xml version="1.0"?>
<ZULModules>
  <data><PrinterIdInfo name="ZUL_PrinterIdInfo.dat" path="Maint"/><Log name="" path="LogDir"/></data>
  <path><Maint directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="maintenance"/>
        <LogDir directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="Log"/></path>
</ZULModules>
)";

TEST(RegisterUtility, BackupCopiesTheDatabaseAndItsCompanions) {
    ZULSetFolderRootForTests(kvtest::TestFolder());
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
    const std::wstring maint = L"ProgramData\\Quintara\\KV470\\maintenance\\";
    kvtest::WriteTestFile(maint + L"ZUL_PrinterIdInfo.dat", "[base]\r\ncount=1\r\n");
    kvtest::WriteTestFile(maint + L"ZUL_PrinterIdInfo_SN1.dat", "[setting]\r\n");
    kvtest::WriteTestFile(maint + L"Garroway.cfg", "not the database's");
    const std::filesystem::path log = kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\Log";
    std::filesystem::remove_all(log);
    std::filesystem::create_directories(log);
    PrinterRegisterUtility::BackupPrinterDB();
    std::vector<std::wstring> folders;
    for (const auto& entry : std::filesystem::directory_iterator(log)) folders.push_back(entry.path().filename().wstring());
    ASSERT_EQ(1u, folders.size());
    EXPECT_EQ(L"ZUL_PrinterIdInfo_", folders[0].substr(0, 18));
    EXPECT_EQ(18u + 15u, folders[0].size()) << "_YYYYMMDD_hhmmss";
    std::vector<std::wstring> copied;
    for (const auto& entry : std::filesystem::directory_iterator(log / folders[0])) copied.push_back(entry.path().filename().wstring());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ((std::vector<std::wstring>{L"ZUL_PrinterIdInfo.dat", L"ZUL_PrinterIdInfo_SN1.dat"}), copied);
    // Again: within the same second the same folder, overwritten without a question; a loaded
    // machine may reach the next second, and then the newer folder holds the newer file.
    kvtest::WriteTestFile(maint + L"ZUL_PrinterIdInfo.dat", "[base]\r\ncount=2\r\n");
    PrinterRegisterUtility::BackupPrinterDB();
    std::vector<std::wstring> after;
    for (const auto& entry : std::filesystem::directory_iterator(log)) after.push_back(entry.path().filename().wstring());
    std::sort(after.begin(), after.end());
    ASSERT_FALSE(after.empty());
    ASSERT_LE(after.size(), 2u);
    const std::string copy = kvtest::ReadTestFile((log / after.back() / L"ZUL_PrinterIdInfo.dat").wstring());
    EXPECT_NE(std::string::npos, copy.find("count=2")) << "the latest backup holds the newer file";
    ZULSetFolderRootForTests(L"");
}

TEST(RegisterUtility, ProgramStartsThroughTheLauncher) {
    ASSERT_EQ(KVPE_OK, KvPeClearLaunches());
    ASSERT_EQ(KVPE_OK, KvPeAnswerLaunch(L"Calloway.exe", 100));
    DWORD code = 0;
    ASSERT_TRUE(PrinterRegisterUtility::RunApplication(L"C:\\Suite\\Calloway.exe", L"0", false, code,
                                                       PrinterRegisterUtility::StartStyle::Shown));
    EXPECT_EQ(100u, code);
    ASSERT_TRUE(PrinterRegisterUtility::RunApplication(L"C:\\Suite\\Calloway.exe", L"1", true, code,
                                                       PrinterRegisterUtility::StartStyle::Shown));
    ASSERT_TRUE(PrinterRegisterUtility::RunApplication(L"C:\\Suite\\Calloway.exe", L"x", true, code,
                                                       PrinterRegisterUtility::StartStyle::Hidden));
    ASSERT_EQ(3, KvPeLaunchCount());
    KvPeLaunch launch[3]{};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(KVPE_OK, KvPeGetLaunch(static_cast<DWORD>(i), &launch[i]));
    EXPECT_STREQ(L"", launch[0].verb);
    EXPECT_STREQ(L"0", launch[0].parameters);
    EXPECT_EQ(SW_SHOWNORMAL, launch[0].show);
    EXPECT_STREQ(L"runas", launch[1].verb) << "the watcher's elevated start";
    EXPECT_STREQ(L"", launch[2].verb) << "the register's starts use no verb";
    EXPECT_EQ(SW_HIDE, launch[2].show);
    EXPECT_FALSE(PrinterRegisterUtility::RunApplication(kvtest::TestFolder() + L"\\missing.exe", L"", false, code))
        << "a program that does not start";
    KvPeClearLaunches();
}

}  // namespace
