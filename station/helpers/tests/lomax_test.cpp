// The link-id takeover over queues of the Wine prefix: the command line's mode, a save of three
// standard and two EX queues, a restore that completes (and removes the saved section), one that
// meets a missing queue or an empty link id (and keeps everything), and Lomax.exe's exit code.
#include "station/helpers/lomax/LomaxApp.h"

#include "layers/printer/emu_queue.h"
#include "platform/handles.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"
#include "station/stationutil/ZULDriverExLinkUtil.h"
#include "tools/kit/RunDrivers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::wstring kPid = std::to_wstring(GetCurrentProcessId());
const std::wstring kStd = L"KV470 Lomax Std " + kPid;
const std::wstring kEx = L"KV470 Lomax EX " + kPid;
// The drivers named for this run go once every test is done, after the queues on them; those
// that ended runs left behind go before the first test.
class RunDriversEnvironment : public testing::Environment {
public:
    void SetUp() override {
        for (const wchar_t* base : {L"KV470 Lomax Std", L"KV470 Lomax EX"}) kv::kit::DeleteDriversOfEndedRuns(base);
    }
    void TearDown() override {
        for (const std::wstring& name : {kStd, kEx}) kv::kit::RunDriver(name).Delete();
    }
};
[[maybe_unused]] testing::Environment* const kRunDrivers = testing::AddGlobalTestEnvironment(new RunDriversEnvironment);
// The profile's sub-key of this process (the program's own is "Lomax").
const std::wstring kProfile = L"Lomax test " + kPid;
const std::wstring kSectionKey = L"Software\\Quintara\\" + kProfile + L"\\takeover";

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring LinkIdOf(const std::wstring& queue) {
    wchar_t linkId[kZULQueueTextChars] = {};
    return ZULGetLinkID(queue.c_str(), linkId) ? linkId : L"<unreadable>";
}

// A value of the saved section; "<none>" when it is not there.
std::wstring Saved(const std::wstring& value) {
    wchar_t text[600] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t), type = 0;
    kv::platform::UniqueHKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSectionKey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return L"<none>";
    if (RegQueryValueExW(key.get(), value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
        return L"<none>";
    if (type == REG_DWORD) return std::to_wstring(*reinterpret_cast<DWORD*>(text));
    return text;
}

bool SectionExists() {
    kv::platform::UniqueHKey key;
    return RegOpenKeyExW(HKEY_CURRENT_USER, kSectionKey.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

class Lomax : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml",
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ZULModules>\n  <definition><driver_name>" +
                                  Narrow(kStd) + "</driver_name><driver_name_ex>" + Narrow(kEx) +
                                  "</driver_name_ex></definition>\n</ZULModules>\n");
    }
    static void TearDownTestSuite() {
        RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Quintara\\" + kProfile).c_str());
        ZULSetFolderRootForTests(L"");
    }
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Quintara\\" + kProfile).c_str());
        // Three standard queues and two EX queues, each with its link id; names sort as listed.
        for (int i = 1; i <= 5; ++i) {
            const bool standard = i <= 3;
            const std::wstring name = (standard ? L"Lomax " : L"Lomax EX ") + kPid + L" " + std::to_wstring(i);
            queues.push_back(std::make_unique<kv470emu::EmuQueue>(name, L"", standard ? kStd : kEx));
            ASSERT_TRUE(queues.back()->Ok()) << Narrow(queues.back()->Error());
            ASSERT_TRUE(ZULSetLinkID(name.c_str(), LinkOf(i).c_str()));
        }
    }
    void TearDown() override { queues.clear(); }

    static std::wstring LinkOf(int i) { return L"{link " + std::to_wstring(i) + L"}"; }
    std::wstring Queue(int i) const { return queues[i - 1]->Name(); }
    // Runs the program's start as Lomax.exe would with that command line.
    static void RunWith(const wchar_t* commandLine) {
        CLomaxApp app(kProfile.c_str());
        app.SetStartup(GetModuleHandleW(nullptr), const_cast<LPWSTR>(commandLine), SW_HIDE);
        EXPECT_FALSE(app.InitInstance()) << "no window: the program ends after its work";
        EXPECT_EQ(0, app.ExitInstance());
    }
    static bool Takeover(CLomaxApp::Mode mode) {
        CLomaxApp app(kProfile.c_str());
        app.SetRegistryKey(L"Quintara");
        return app.LinkTakeover(mode);
    }

    std::vector<std::unique_ptr<kv470emu::EmuQueue>> queues;
};

TEST(LomaxCommandLine, FirstSaveOrRestoreArgumentDecides) {
    const struct {
        std::vector<std::wstring> arguments;
        CLomaxApp::Mode mode;
    } cases[] = {
        {{L"-S"}, CLomaxApp::ModeSave},
        {{L"-s"}, CLomaxApp::ModeSave},
        {{L"-r"}, CLomaxApp::ModeRestore},
        {{L"/S", L"x", L"-R", L"-S"}, CLomaxApp::ModeRestore},
        {{}, CLomaxApp::ModeNone},
        {{L"S"}, CLomaxApp::ModeNone},
        {{L"-SAVE", L"/R"}, CLomaxApp::ModeNone},
    };
    for (const auto& c : cases) EXPECT_EQ(c.mode, CLomaxApp::ModeFromArguments(c.arguments)) << c.arguments.size();
    EXPECT_EQ(CLomaxApp::ModeSave, CLomaxApp::ModeFromCommandLine(L"other \"-s\""));
    EXPECT_EQ(CLomaxApp::ModeNone, CLomaxApp::ModeFromCommandLine(L""));
}

TEST_F(Lomax, SaveNumbersStandardQueuesThenExQueues) {
    RunWith(L"-s");
    EXPECT_EQ(L"5", Saved(L"count"));
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(Queue(i), Saved(L"queue" + std::to_wstring(i))) << i;
        EXPECT_EQ(LinkOf(i), Saved(L"linkid" + std::to_wstring(i))) << i;
    }
    EXPECT_EQ(L"<none>", Saved(L"queue6"));
}

TEST_F(Lomax, RestoreWritesTheLinkIdsBackAndRemovesTheSection) {
    ASSERT_TRUE(Takeover(CLomaxApp::ModeSave));
    // The driver is installed again: the queues come back without their link ids.
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(ZULSetLinkID(Queue(i).c_str(), L""));
    RunWith(L"-R");
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(LinkOf(i), LinkIdOf(Queue(i))) << i;
    EXPECT_FALSE(SectionExists());
    // Again: count 0, nothing to write, the (absent) section removed again.
    EXPECT_TRUE(Takeover(CLomaxApp::ModeRestore));
    EXPECT_FALSE(SectionExists());
}

TEST_F(Lomax, RestoreKeepsEverythingWhenAnEntryFails) {
    ASSERT_TRUE(Takeover(CLomaxApp::ModeSave));
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(ZULSetLinkID(Queue(i).c_str(), L""));
    const std::wstring missing = Queue(2);
    ASSERT_TRUE(queues[1]->Remove());
    EXPECT_FALSE(Takeover(CLomaxApp::ModeRestore)) << "queue 2 is gone";
    for (int i : {1, 3, 4, 5}) EXPECT_EQ(LinkOf(i), LinkIdOf(Queue(i))) << "the others are written: " << i;
    EXPECT_EQ(L"5", Saved(L"count")) << "kept for a later restore";
    EXPECT_EQ(missing, Saved(L"queue2"));
    EXPECT_EQ(LinkOf(2), Saved(L"linkid2"));
}

TEST_F(Lomax, AQueueSavedWithoutALinkIdFailsItsRestore) {
    ASSERT_TRUE(ZULSetLinkID(Queue(4).c_str(), L""));
    ASSERT_TRUE(Takeover(CLomaxApp::ModeSave));
    EXPECT_EQ(L"", Saved(L"linkid4"));
    EXPECT_FALSE(Takeover(CLomaxApp::ModeRestore));
    EXPECT_EQ(L"5", Saved(L"count"));
}

// A later save with fewer queues rewrites the count; higher numbers stay but are not read.
TEST_F(Lomax, ALaterSaveBoundsWhatIsReadBack) {
    ASSERT_TRUE(Takeover(CLomaxApp::ModeSave));
    queues[4]->Remove();
    ASSERT_TRUE(Takeover(CLomaxApp::ModeSave));
    EXPECT_EQ(L"4", Saved(L"count"));
    EXPECT_EQ(L"Lomax EX " + kPid + L" 5", Saved(L"queue5")) << "left as it was";
    EXPECT_TRUE(Takeover(CLomaxApp::ModeRestore)) << "the removed queue is beyond the count";
}

// Lomax.exe itself: exit code 0 with any command line; without the installed files here (the
// real folders of the prefix) a save has no driver names and writes nothing.
TEST(LomaxProgram, ExitsWithZero) {
    wchar_t folder[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, folder, MAX_PATH);
    std::wstring exe = folder;
    exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Lomax.exe";
    for (const wchar_t* arguments : {L"", L" -X", L" -s"}) {
        std::wstring commandLine = L"\"" + exe + L"\"" + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process))
            << GetLastError();
        kv::platform::UniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 60000));
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        EXPECT_EQ(0u, code) << Narrow(arguments);
    }
}

}  // namespace
