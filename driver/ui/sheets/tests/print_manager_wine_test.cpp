// Edition B's print-manager start under Wine: the path from the utility library, the start
// through the launcher seam (recorded by the emulated platform) with the program started for
// real, the arguments it received, and for every failed step one level-1 record, nothing
// started and the library released. The records are read from the debug-log channel.
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/ui/sheets/MainPage.h"
#include "driver/ui/sheets/PrintManagerLaunch.h"
#include "layers/logger/log_reader.h"
#include "layers/platformemu/platformemu_control.h"
#include "platform/handles.h"
#include "tests/uidriver/SheetDriver.h"

namespace kv::driverui {
namespace {

kvlayers::LogReader* g_reader = nullptr;

// The reader starts before anything in this process logs.
class ReaderEnvironment : public testing::Environment {
public:
    void SetUp() override {
        g_reader = new kvlayers::LogReader;
        m_started = g_reader->Start(nullptr, &m_error);
    }
    void TearDown() override {
        delete g_reader;
        g_reader = nullptr;
    }
    bool m_started = false;
    DWORD m_error = 0;
};
ReaderEnvironment* g_env = static_cast<ReaderEnvironment*>(testing::AddGlobalTestEnvironment(new ReaderEnvironment));

struct Record {
    int level;
    std::string text;
};

// This process's records since the last Clear, once one holds `part` (the records of a call
// arrive in order, so the ones before it have come too).
std::vector<Record> RecordsThrough(const std::string& part) {
    g_reader->WaitFor(
        [&](const kvlayers::LogRecord& r) { return r.processId == GetCurrentProcessId() && r.text.find(part) != std::string::npos; },
        std::chrono::seconds(20));
    std::vector<Record> out;
    for (const auto& r : g_reader->Records())
        if (r.processId == GetCurrentProcessId()) out.push_back({r.level, r.text});
    return out;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

class PrintManagerStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_env->m_started) << "log reader: error " << g_env->m_error;
        g_reader->Clear();
        KvPeClearLaunches();
        recorder_ = uidriver::ProgramFolder() + L"kvargs_recorder.exe";
        out_ = uidriver::ProgramFolder() + L"pm_recorder_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        event_ = L"KvPrintManagerRecorder" + std::to_wstring(GetCurrentProcessId());
        done_.reset(CreateEventW(nullptr, FALSE, FALSE, event_.c_str()));
        SetEnvironmentVariableW(L"KV_RECORDER_OUT", out_.c_str());
        SetEnvironmentVariableW(L"KV_RECORDER_EVENT", event_.c_str());
        SetEnvironmentVariableW(L"KV_TEST_EXDRIVER_TOOL", recorder_.c_str());
        request_.haveLibrary = true;
        request_.utilityLibrary = uidriver::ProgramFolder() + L"KvSheetsTestUtility.dll";
    }
    void TearDown() override {
        DeleteFileW(out_.c_str());
        SetEnvironmentVariableW(L"KV_TEST_EXDRIVER_TOOL", nullptr);
        KvPeClearLaunches();
    }
    // The arguments the started program received, split as its run-time splits them.
    std::vector<std::wstring> RecordedArguments() {
        EXPECT_EQ(WaitForSingleObject(done_.get(), 20000), WAIT_OBJECT_0) << "the recorder ran";
        std::ifstream in(std::filesystem::path(out_), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::wstring line(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        int count = 0;
        LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
        std::vector<std::wstring> args(argv, argv + count);
        LocalFree(argv);
        return args;
    }

    std::wstring recorder_, out_, event_;
    platform::UniqueHandle done_;
    PrintManagerRequest request_;
};

// Names with blanks, quotes, backslashes, a server queue's form and 220 characters reach the
// print manager whole, as "-STM" and "-P:<name>".
TEST_F(PrintManagerStart, StartsThePrintManagerInStatusModeForThePrinter) {
    const std::wstring names[] = {L"KV470", L"KV470 Studio Left", L"KV470 \"left\"", L"\\\\server\\queue",
                                  L"\\\\print\\KV470 \"left\"\\", std::wstring(220, L'k')};
    for (const std::wstring& name : names) {
        SCOPED_TRACE(Narrow(name));
        g_reader->Clear();
        KvPeClearLaunches();
        request_.printerName = name;
        std::wstring parameters;
        ASSERT_EQ(BuildPrintManagerStatusParameters(name, parameters), 1);
        ASSERT_EQ(StartPrintManagerStatus(request_), 1);
        ASSERT_EQ(KvPeLaunchCount(), 1);
        KvPeLaunch launch{};
        ASSERT_EQ(KvPeGetLaunch(0, &launch), KVPE_OK);
        EXPECT_STREQ(launch.verb, L"") << "the default verb";
        EXPECT_EQ(std::wstring(launch.file), recorder_);
        EXPECT_EQ(std::wstring(launch.parameters), parameters);
        EXPECT_STREQ(launch.directory, L"") << "no working folder";
        EXPECT_EQ(launch.show, SW_SHOW);
        EXPECT_FALSE(launch.answered) << "the program ran";
        EXPECT_EQ(RecordedArguments(), (std::vector<std::wstring>{recorder_, L"-STM", L"-P:" + name}));
        const std::string trace = "\tCPropMain::RunExDriverToolSTM\tRun driver tool parameter:" + Narrow(parameters) + "\n";
        const std::vector<Record> records = RecordsThrough(trace);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 3);
        EXPECT_EQ(records[0].text.rfind("[QYD]PrintManagerLaunch.cpp(", 0), 0u) << records[0].text;
        EXPECT_NE(records[0].text.find(trace), std::string::npos) << records[0].text;
        EXPECT_FALSE(GetModuleHandleW(L"KvSheetsTestUtility.dll")) << "the utility library is released";
    }
}

// Every step that fails ends with 0, one level-1 record naming its condition, nothing started and
// the library released.
TEST_F(PrintManagerStart, AFailedStepStartsNothingAndLogsItsCondition) {
    struct Case {
        const char* what;
        bool haveLibrary;
        const wchar_t* library;  // in the program folder
        bool toolPath;
        std::wstring printer;
        const char* condition;
    };
    const Case cases[] = {
        {"no key 120", false, L"", true, L"KV470", "bRetGetModule != FALSE"},
        {"library missing", true, L"NoSuchUtility.dll", true, L"KV470", "hModule != NULL"},
        {"no export", true, L"KvSheetsTestNoTool.dll", true, L"KV470", "fncGetDTPath != NULL"},
        {"path lookup fails", true, L"KvSheetsTestUtility.dll", false, L"KV470",
         "fncGetDTPath( strDriverToolPath ) == ZULERROR_NO_ERROR"},
        {"name does not fit", true, L"KvSheetsTestUtility.dll", true, std::wstring(249, L'k'),
         "BuildPrintManagerStatusParameters() != 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_reader->Clear();
        KvPeClearLaunches();
        SetEnvironmentVariableW(L"KV_TEST_EXDRIVER_TOOL", c.toolPath ? recorder_.c_str() : nullptr);
        PrintManagerRequest request;
        request.haveLibrary = c.haveLibrary;
        if (c.haveLibrary) request.utilityLibrary = uidriver::ProgramFolder() + c.library;
        request.printerName = c.printer;
        EXPECT_EQ(StartPrintManagerStatus(request), 0);
        const std::string tail = std::string(")\t") + c.condition + "\t0\n";
        const std::vector<Record> records = RecordsThrough(tail);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 1);
        EXPECT_EQ(records[0].text.rfind("[ZUL]PrintManagerLaunch.cpp(", 0), 0u) << records[0].text;
        EXPECT_GE(records[0].text.size(), tail.size());
        EXPECT_EQ(records[0].text.substr(records[0].text.size() - tail.size()), tail) << records[0].text;
        EXPECT_EQ(KvPeLaunchCount(), 0) << "nothing started";
        EXPECT_FALSE(GetModuleHandleW(L"KvSheetsTestUtility.dll"));
        EXPECT_FALSE(GetModuleHandleW(L"KvSheetsTestNoTool.dll"));
    }
}

// A page without its settings object starts nothing and says why.
TEST_F(PrintManagerStart, APageWithoutSettingsStartsNothing) {
    CPropMain page;
    EXPECT_EQ(page.RunExDriverToolSTM(), 0);
    const std::vector<Record> records = RecordsThrough("\tpCData != NULL\t0\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 1);
    EXPECT_EQ(records[0].text.rfind("[ZUL]MainPage.cpp(", 0), 0u) << records[0].text;
    EXPECT_EQ(KvPeLaunchCount(), 0);
}

}  // namespace
}  // namespace kv::driverui
