// The driver-information reader and the registry items over the driver data set.
#include <gtest/gtest.h>

#include "driver/ui/modeldata/CFlnx.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"

namespace kv::modeldata::test {
namespace {

class DriverInfo : public ::testing::Test {
protected:
    void SetUp() override {
        InstallDataSet(host, "TAV470.INI", {"TAV470.DAT"});
        ASSERT_EQ(flnx.Init(kPrinter, kDriver), 1);
    }
    // Replaces "key=old" by "key=value" (or removes the line when value is null).
    void SetKey(const std::string& key, const char* value) {
        const Text info = kDriverFolder + u"TAV470.INI";
        std::string ini(host.files[info].begin(), host.files[info].end());
        const auto at = ini.find("\n" + key + "=");
        if (at != std::string::npos) ini.erase(at + 1, ini.find('\n', at + 1) - at);
        if (value) ini.insert(ini.find('\n') + 1, key + "=" + value + "\r\n");
        host.PutText(info, ini);
    }
    MemoryModelHost host;
    CFlnx flnx{host};
};

TEST_F(DriverInfo, KeysByNumber) {
    Text file = kDriverFolder + u"TAV470.INI", value;
    struct Case { std::uint16_t number; const char16_t* value; };
    const Case cases[] = {
        {1, u"TAV470.DAT"}, {2, u"TAV470.UCF"}, {9, u"TAVWM.USER.DAT"}, {32, u"KV470"},
        {44, u"TAV470P.TXT"}, {53, u"Ulvex64.dll"}, {120, u"Oakridge.dll"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CFlnx::ReadDriverInfoKey(host, c.number, value, file), 1) << c.number;
        EXPECT_TRUE(value == c.value) << c.number;
    }
    for (std::uint16_t none : {46, 100, 68, 119}) EXPECT_EQ(CFlnx::ReadDriverInfoKey(host, none, value, file), 0) << none;
    EXPECT_EQ(CFlnx::ReadDriverInfoKey(host, 1, value, Text()), 0);
}

TEST_F(DriverInfo, TheValueErrorReadsAsMissing) {
    SetKey("ModelNameI", "Error");
    Text v;
    EXPECT_EQ(flnx.GetModelName(v), 0);
}

TEST_F(DriverInfo, FileKeysGetTheDriverDirectory) {
    Text v;
    ASSERT_EQ(flnx.GetKeyPath(120, v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\Oakridge.dll");
    ASSERT_EQ(flnx.GetUIModulePath(v, false), 1);
    EXPECT_TRUE(v == u"Tavisk64.dll");
    ASSERT_EQ(flnx.GetUIModulePath(v, true), 1);
    EXPECT_TRUE(v == u"C:\\drv\\Tavisk64.dll");
    ASSERT_EQ(flnx.GetStatusInfoModulePath(v), 1);
#if defined(_WIN32) && !defined(_WIN64)
    EXPECT_TRUE(v == u"C:\\drv\\Ulvex32.dll") << "the x86 build reads the key's partner";
#else
    EXPECT_TRUE(v == u"C:\\drv\\Ulvex64.dll");
#endif
    ASSERT_EQ(flnx.GetKeyBaseName(34, v), 1);
    EXPECT_TRUE(v == u"4");
    ASSERT_EQ(flnx.GetDriverDirectory(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\");
}

TEST_F(DriverInfo, StatusReaderProgramName) {
    Text v;
    ASSERT_EQ(flnx.GetStatusReaderProgramName(v), 1);
    EXPECT_TRUE(v == u"Tavbsr.exe") << "returned without the driver directory";
    SetKey("QYIBSRI", nullptr);
    ASSERT_EQ(flnx.GetStatusReaderProgramName(v), 1);
    EXPECT_TRUE(v == u"QYIBSR30.EXE");
}

TEST_F(DriverInfo, LanguagePairFollowsTheUserLanguage) {
    SetKey("PreviewUII", "PREV_JA.DLL");
    SetKey("PreviewUI2I", "PREV_EN.DLL");
    struct Case { const char* langId; std::uint16_t user; const char16_t* expected; };
    const Case cases[] = {
        {"1041", 1041, u"C:\\drv\\PREV_JA.DLL"},
        {"1041", 1033, u"C:\\drv\\PREV_EN.DLL"},
        {"17", 1041, u"C:\\drv\\PREV_JA.DLL"},   // a primary language matches every sub-language
        {"17", 2065, u"C:\\drv\\PREV_JA.DLL"},
        {"1041", 2065, u"C:\\drv\\PREV_EN.DLL"}, // same primary language, other sub-language
    };
    for (const Case& c : cases) {
        SetKey("LangIDI", c.langId);
        host.userLangId = c.user;
        Text v;
        ASSERT_EQ(flnx.GetPreviewModule(v), 1);
        EXPECT_TRUE(v == c.expected) << c.langId << " / " << c.user;
    }
    SetKey("LangIDI", "1041");
    host.userLangId = 1041;
    SetKey("PreviewUII", nullptr);
    Text v;
    ASSERT_EQ(flnx.GetPreviewModule(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\PREV_EN.DLL") << "the other key when the chosen one is missing";
}

TEST_F(DriverInfo, Region) {
    const Text info = kDriverFolder + u"TAV470.INI";
    struct Case { const char* letter; int code; };
    const Case cases[] = {{"A", 1}, {"W", 2}, {"J", 3}, {"P", 4}, {"L", 5}, {"B", 5}, {"a", 0}, {"", 0}, {"WW", 0}};
    for (const Case& c : cases) {
        std::string ini(host.files[info].begin(), host.files[info].end());
        const auto at = ini.find("Region=");
        ini.replace(at, ini.find('\r', at) - at, std::string("Region=") + c.letter);
        host.PutText(info, ini);
        EXPECT_EQ(flnx.GetRegion(), c.code) << "\"" << c.letter << "\"";
    }
}

TEST_F(DriverInfo, RedirectedModelFileOnlyInsideTheDriverDirectory) {
    const Text key = u"SOFTWARE\\Norda\\PRINTER\\KV470";
    host.PutRegString(RegRoot::LocalMachine, key, u"QYCfgFileName", u"C:\\drv\\OTHER.DAT");
    Text v;
    ASSERT_EQ(flnx.GetModelDataFilePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\OTHER.DAT") << "the redirection wins over the file";

    MemoryModelHost h2 = host;
    h2.PutRegString(RegRoot::LocalMachine, key, u"QYCfgFileName", u"C:\\Users\\Public\\EVIL.DAT");
    CFlnx other(h2);
    other.Init(kPrinter, kDriver);
    ASSERT_EQ(other.GetModelDataFilePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\TAV470.DAT") << "a redirection out of the driver directory is ignored";
    h2.PutRegString(RegRoot::LocalMachine, key, u"QYCfgFileName", u"C:\\drv\\..\\EVIL.DAT");
    CFlnx third(h2);
    third.Init(kPrinter, kDriver);
    ASSERT_EQ(third.GetModelDataFilePath(v), 1);
    EXPECT_TRUE(v == u"C:\\drv\\TAV470.DAT");
}

TEST_F(DriverInfo, ActiveRegionRecordsTheModelFile) {
    host.printerData[{kPrinter, u"ActiveRegionInfo"}] = 1;
    host.PutRegString(RegRoot::LocalMachine, u"SOFTWARE\\Norda\\PRINTER\\KV470", u"Other", u"x");
    Text v;
    ASSERT_EQ(flnx.GetModelDataFilePath(v), 1);
    RegType type{};
    std::vector<std::uint8_t> data;
    ASSERT_EQ(host.RegRead(RegRoot::LocalMachine, RegView::Native, u"SOFTWARE\\Norda\\PRINTER\\KV470", u"QYCfgFileName", type, data), 0);
    EXPECT_EQ(data.size(), (v.size() + 1) * 2);
}

TEST_F(DriverInfo, DataFilesFolderIsMadeOnceThenRead) {
    Text folder;
    ASSERT_EQ(flnx.GetDataFilesFolder(folder), 1);
    EXPECT_TRUE(folder == u"C:\\ProgramData\\Norda\\KV470\\");
    EXPECT_EQ(host.createdFolders.size(), 3u);
    Text path;
    ASSERT_EQ(flnx.GetUserSettingsFilePath(path), 1);
    EXPECT_TRUE(path == u"C:\\ProgramData\\Norda\\KV470\\TAV470.UCF");
    EXPECT_EQ(host.createdFolders.size(), 3u) << "the second time the folder comes from QYFilesPath";
    ASSERT_EQ(flnx.GetWatermarkFilePath(path), 1);
    EXPECT_TRUE(path == u"C:\\ProgramData\\Norda\\KV470\\TAVWM.USER.DAT");
}

TEST(Registry, ItemsLandInBothViews) {
    MemoryModelHost host;
    CReg reg(host);
    ASSERT_EQ(reg.Init(u"\\\\server\\KV470", u"KV470"), 1);
    EXPECT_TRUE(reg.KeyPath(0) == u"SOFTWARE\\Norda\\PRINTER\\KV470\\,,server,KV470");
    EXPECT_EQ(reg.SetItemDword(109, 7, RegView::Both), 0);
    for (int view : {1, 2}) {
        auto it = host.registry.find({int(RegRoot::LocalMachine), view, reg.KeyPath(0), u"INKCHECK"});
        ASSERT_NE(it, host.registry.end()) << "view " << view;
        EXPECT_EQ(it->second.first, RegType::Dword);
    }
    host.failView = RegView::View32;
    EXPECT_NE(reg.SetItemDword(109, 8, RegView::Both), 0) << "one view failing fails the write";
    std::uint32_t v = 0;
    EXPECT_EQ(reg.GetItemDword(109, v), 0);
    EXPECT_EQ(v, 8u) << "the 64-bit view was written";
    EXPECT_EQ(reg.GetItemDword(999, v), 2) << "unknown item";
    CReg unbound(host);
    EXPECT_EQ(unbound.GetItemDword(109, v), 2) << "not initialised";
}

TEST(Registry, BidirectionalLibraryKeysAreWrittenDirectly) {
    MemoryModelHost host;
    CReg reg(host);
    ASSERT_EQ(reg.Init(u"KV470", u"KV470", u"alice"), 1);
    struct Case { std::uint16_t item; const char16_t* key; const char16_t* value; RegType type; };
    const Case cases[] = {
        {135, u"SOFTWARE\\Norda\\RyxPrinter4\\RyxAPI4", u"Path", RegType::String},
        {138, u"SOFTWARE\\Norda\\RyxPrinter4\\SAgent4", u"Path", RegType::String},
        {142, u"SOFTWARE\\Norda\\RyxPrinter4\\SHARE4\\Env", u"StatusNoChkTime", RegType::Dword},
        {125, u"SOFTWARE\\Norda\\PRINTER\\KV470\\alice", u"TempFilePathUser", RegType::String},
        {5, u"SOFTWARE\\Norda\\RyxPrinter4", u"", RegType::String},
    };
    for (const Case& c : cases) {
        const RegItem* item = CReg::FindItem(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_EQ(item->type, c.type) << c.item;
        const std::uint8_t data[4] = {1, 0, 0, 0};
        EXPECT_EQ(reg.SetItem(c.item, data, 4, RegView::Both), 0) << c.item;
        for (int view : {1, 2})
            EXPECT_EQ(host.registry.count({int(RegRoot::LocalMachine), view, c.key, c.value}), 1u) << c.item << " view " << view;
    }
    CReg noUser(host);
    noUser.Init(u"KV470", u"KV470");
    EXPECT_EQ(noUser.SetItemDword(125, 1), 2) << "no user: no per-user key";
}

}  // namespace
}  // namespace kv::modeldata::test
