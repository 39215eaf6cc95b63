// The hot-folder setting against settings files of the test's own, and the link-id utility over
// real queues of the Wine prefix (drivers named for this process, so other test programs'
// queues stay out of the listings).
#include "station/stationutil/ZULDriverExLinkUtil.h"
#include "station/stationutil/ZULHotFolderPath.h"

#include "layers/printer/emu_queue.h"
#include "platform/handles.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::wstring kDriver = L"KV470 Link Std " + kPid;
const std::wstring kDriverEx = L"KV470 Link EX " + kPid;
// The drivers named for this run go once every test is done, after the queues on them; those
// that ended runs left behind go before the first test.
class RunDriversEnvironment : public testing::Environment {
public:
    void SetUp() override {
        for (const wchar_t* base : {L"KV470 Link Std", L"KV470 Link EX"}) kv::kit::DeleteDriversOfEndedRuns(base);
    }
    void TearDown() override {
        for (const std::wstring& name : {kDriver, kDriverEx}) kv::kit::RunDriver(name).Delete();
    }
};
[[maybe_unused]] testing::Environment* const kRunDrivers = testing::AddGlobalTestEnvironment(new RunDriversEnvironment);

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string ModuleList() {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<ZULModules>
  <data><PrintManagerCfg name="Garroway.cfg" path="Maint"/></data>
  <path><Maint directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470" directory04="maintenance"/></path>
  <definition><driver_name>)" + Narrow(kDriver) + "</driver_name><driver_name_ex>" + Narrow(kDriverEx) +
           R"(</driver_name_ex></definition>
</ZULModules>
)";
}

class StationFolders : public testing::Test {
protected:
    void SetUp() override {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", ModuleList());
        kvtest::RemoveTestFile(kCfg);
        m_jobFolder = kvtest::TestFolder() + L"\\ProgramData\\Quintara\\KV470\\DriverJob\\";
    }
    void TearDown() override { ZULSetFolderRootForTests(L""); }
    static constexpr const wchar_t* kCfg = L"ProgramData\\Quintara\\KV470\\maintenance\\Garroway.cfg";
    std::wstring m_jobFolder;
};

TEST_F(StationFolders, HotFolderSettingTable) {
    const struct {
        const char* cfg;  // null: no settings file
        std::wstring expected;
    } cases[] = {
        {nullptr, m_jobFolder + L"_KV470_"},
        {"[config]\r\nno_del_file=1\r\n", m_jobFolder + L"_KV470_"},
        {"[config]\r\nhotfolder=D:\\Hot\\Jobs\r\n", L"D:\\Hot\\Jobs"},
        {"[config]\r\nhotfolder=D:\\Hot\\Jobs\\\r\n", L"D:\\Hot\\Jobs"},     // one trailing backslash goes
        {"[config]\r\nhotfolder=D:\\Hot\\\\\r\n", L"D:\\Hot\\"},           // only one
        {"[config]\r\nhotfolder=\r\n", L""},                               // an empty value stays empty
    };
    for (const auto& c : cases) {
        if (c.cfg) kvtest::WriteTestFile(kCfg, c.cfg); else kvtest::RemoveTestFile(kCfg);
        wchar_t out[1024] = L"sentinel";
        EXPECT_TRUE(GetHotFolderPath(out)) << (c.cfg ? c.cfg : "(none)");
        EXPECT_EQ(std::wstring(out), c.expected) << (c.cfg ? c.cfg : "(none)");
    }
}

TEST_F(StationFolders, SetThenGetGivesThePathLessOneBackslash) {
    ASSERT_TRUE(SetHotFolderPath(L"E:\\Print Hot\\"));
    wchar_t out[1024] = {};
    EXPECT_TRUE(GetHotFolderPath(out));
    EXPECT_STREQ(out, L"E:\\Print Hot");
    // Stored unchanged.
    wchar_t stored[1024] = {};
    GetPrivateProfileStringW(L"config", L"hotfolder", L"", stored, 1024, (kvtest::TestFolder() + L"\\" + kCfg).c_str());
    EXPECT_STREQ(stored, L"E:\\Print Hot\\");
}

TEST_F(StationFolders, SetFailsWithoutTheSettingsEntry) {
    kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml",
                          "<?xml version=\"1.0\"?><ZULModules><data/><path/><definition/></ZULModules>");
    EXPECT_FALSE(SetHotFolderPath(L"E:\\x"));
}

// Queues of this process's two drivers.
class LinkIds : public StationFolders {
protected:
    static void SetUpTestSuite() {
        s_queues.clear();
        for (const auto& q : {std::pair<const wchar_t*, const std::wstring*>{L"b std", &kDriver}, {L"A std", &kDriver},
                              {L"c std", &kDriver}, {L"ex one", &kDriverEx}, {L"ex two", &kDriverEx}, {L"ex three", &kDriverEx}}) {
            s_queues.push_back(std::make_unique<kv470emu::EmuQueue>(Name(q.first), L"", *q.second));
            ASSERT_TRUE(s_queues.back()->Ok()) << Narrow(s_queues.back()->Error());
        }
    }
    static void TearDownTestSuite() { s_queues.clear(); }
    static std::wstring Name(const wchar_t* base) { return std::wstring(L"KV470 link ") + base + L" " + kPid; }
    static inline std::vector<std::unique_ptr<kv470emu::EmuQueue>> s_queues;
};

TEST_F(LinkIds, SetGetAndMissingValue) {
    ASSERT_TRUE(ZULSetLinkID(Name(L"A std").c_str(), L"1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    wchar_t out[512] = L"sentinel";
    ASSERT_TRUE(ZULGetLinkID(Name(L"A std").c_str(), out));
    EXPECT_STREQ(out, L"1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    // Stored as REG_SZ text (Wine's registry counts a terminator of its own in the size).
    kv::platform::UniquePrinter printer;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(Name(L"A std").c_str()), printer.put(), nullptr));
    DWORD type = 0, needed = 0;
    BYTE raw[2048] = {};
    ASSERT_EQ(DWORD(ERROR_SUCCESS),
              GetPrinterDataW(printer.get(), const_cast<LPWSTR>(L"ZULDriverExLinkId"), &type, raw, sizeof(raw), &needed));
    EXPECT_EQ(DWORD(REG_SZ), type);
    EXPECT_GE(needed, DWORD(36 * 2));
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(raw), 36), L"1B4E28BA-2FA1-11D2-883F-0016D3CCA427");

    EXPECT_FALSE(ZULGetLinkID(Name(L"c std").c_str(), out));  // no value
    EXPECT_FALSE(ZULGetLinkID(L"KV470 no such queue", out));
    EXPECT_FALSE(ZULSetLinkID(L"KV470 no such queue", L"x"));
}

TEST_F(LinkIds, ListingIsSortedWithoutCaseAndOnlyOfThatDriver) {
    ASSERT_TRUE(ZULSetLinkID(Name(L"b std").c_str(), L"link-b"));
    std::vector<ZULQueueLinkInfo> list(3);
    ASSERT_TRUE(ZULGetPrinterList(kDriver.c_str(), list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(std::wstring(list[0].QueueName), Name(L"A std"));
    EXPECT_EQ(std::wstring(list[1].QueueName), Name(L"b std"));
    EXPECT_EQ(std::wstring(list[2].QueueName), Name(L"c std"));
    EXPECT_STREQ(list[1].LinkId, L"link-b");
    EXPECT_STREQ(list[2].LinkId, L"");
    EXPECT_STREQ(list[0].PortName, L"FILE:");
    std::vector<ZULQueueLinkInfo> none;
    EXPECT_TRUE(ZULGetPrinterList((kDriver + L" other").c_str(), none));
    EXPECT_TRUE(none.empty());
}

TEST_F(LinkIds, LookupsByLinkIdAndUnlinkedExQueues) {
    ASSERT_TRUE(ZULSetLinkID(Name(L"b std").c_str(), L"link-b"));
    ASSERT_TRUE(ZULSetLinkID(Name(L"ex one").c_str(), L"link-b"));
    ASSERT_TRUE(ZULSetLinkID(Name(L"ex two").c_str(), L"link-gone"));
    wchar_t out[512] = {};
    ASSERT_TRUE(ZULGetExDriverPrinterByLinkID(L"link-b", out));
    EXPECT_EQ(std::wstring(out), Name(L"ex one"));
    ASSERT_TRUE(ZULGetDriverPrinterByLinkID(L"link-b", out));
    EXPECT_EQ(std::wstring(out), Name(L"b std"));
    EXPECT_FALSE(ZULGetDriverPrinterByLinkID(L"link-gone", out));
    // An empty link id joins nothing, although two standard queues carry none.
    EXPECT_FALSE(ZULGetDriverPrinterByLinkID(L"", out));

    std::vector<ZULQueueLinkInfo> unlinked;
    ASSERT_TRUE(ZULGetUnlinkedExDriverPrinterList(unlinked));
    ASSERT_EQ(unlinked.size(), 2u);  // "ex three" (no link id) and "ex two" (partner gone), sorted
    EXPECT_EQ(std::wstring(unlinked[0].QueueName), Name(L"ex three"));
    EXPECT_EQ(std::wstring(unlinked[1].QueueName), Name(L"ex two"));
}

}  // namespace
