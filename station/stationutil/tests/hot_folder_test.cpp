// The hot folder's path in the print manager's settings file.
#include "station/stationutil/ZULHotFolder.h"

#include "station/common/ZULFolders.h"
#include "station/common/tests/test_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

const char kModuleList[] = R"(<?xml version="1.0"?>
<ZULModules>
  <data><PrintManagerCfg name="Garroway.cfg" path="Maint"/></data>
  <path><Maint directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="maintenance"/></path>
</ZULModules>
)";

class HotFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
        settings = kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\maintenance\\Garroway.cfg", "[config]\r\n");
        jobFolder = kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\DriverJob\\";
    }
    void TearDown() override { ZULSetFolderRootForTests(L""); }
    std::wstring Read() {
        wchar_t path[1024] = {};
        EXPECT_TRUE(GetHotFolderPath(path));
        return path;
    }
    std::wstring settings, jobFolder;
};

TEST_F(HotFolder, WithoutTheKeyTheModelFolderOfTheDriverJobFolder) {
    EXPECT_EQ(Read(), jobFolder + L"_KV470_");
}

TEST_F(HotFolder, StoredValuesComeBackLessOneTrailingBackslash) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* read;
    } cases[] = {
        {L"D:\\Hot\\_KV470_", L"D:\\Hot\\_KV470_"},
        {L"D:\\Hot\\_KV470_\\", L"D:\\Hot\\_KV470_"},
        {L"D:\\Hot\\\\", L"D:\\Hot\\"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetHotFolderPath(c.stored)) << c.stored;
        EXPECT_EQ(Read(), c.read) << c.stored;
        wchar_t raw[1024] = {};
        ::GetPrivateProfileStringW(L"config", L"hotfolder", L"missing", raw, 1024, settings.c_str());
        EXPECT_STREQ(raw, c.stored) << "written unchanged";
    }
}

TEST_F(HotFolder, AWriteThatFailsIsReportedAsFailure) {
    // The settings file's folder is gone: the profile write cannot create the file.
    ASSERT_TRUE(::DeleteFileW(settings.c_str()));
    std::wstring folder = settings.substr(0, settings.rfind(L'\\'));
    ASSERT_TRUE(::RemoveDirectoryW(folder.c_str()));
    EXPECT_FALSE(SetHotFolderPath(L"D:\\Hot"));
}

TEST_F(HotFolder, WithoutAModuleListEntryTheWriteFails) {
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", "<ZULModules><data/></ZULModules>");
    EXPECT_FALSE(SetHotFolderPath(L"D:\\Hot"));
}

}  // namespace
