// Edition B's print-manager start under Wine: the path from the driver-side utility library (the
// real Oakridge of the build over the suite's module list), the start through the launcher seam
// (recorded by the emulated platform, which answers the print manager with a process that ends at
// once), the command line as the print manager's start splits it, and for every failed step one
// level-1 record, nothing started and the library released. The records are read from the
// debug-log channel.
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/sheets/MainPage.h"
#include "driver/ui/sheets/PrintManagerLaunch.h"
#include "driver/ui/sheets/tests/ProgramStartFixture.h"
#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "layers/logger/log_reader.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/platformemu/tests/launch_arguments.h"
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

// This process's records of one source file (the print-manager start's unless told) since the
// last Clear, once one holds `part` (the records of a call arrive in order, so the ones before it
// have come too). The utility library's own records are not the start's.
std::vector<Record> RecordsThrough(const std::string& part, const std::string& file = "PrintManagerLaunch.cpp") {
    g_reader->WaitFor(
        [&](const kvlayers::LogRecord& r) { return r.processId == GetCurrentProcessId() && r.text.find(part) != std::string::npos; },
        std::chrono::seconds(20));
    std::vector<Record> out;
    for (const auto& r : g_reader->Records())
        if (r.processId == GetCurrentProcessId() && r.text.find("]" + file + "(") != std::string::npos)
            out.push_back({r.level, r.text});
    return out;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

using kvtest::SplitArguments;

class PrintManagerStart : public test::ProgramStartFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_env->m_started) << "log reader: error " << g_env->m_error;
        ASSERT_NO_FATAL_FAILURE(StartAnswering(L"Garroway.exe"));
        g_reader->Clear();
        request_.haveLibrary = true;
        request_.utilityLibrary = uidriver::ProgramFolder() + L"Oakridge.dll";
    }

    // The print manager as the module list names it.
    const std::wstring manager_ = driversystem::test::SuiteFiles::ProgramFilesFolder() + L"Quintara\\KV470\\x86\\Garroway.exe";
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
        KvPeClearLaunches();  // the answers too
        ASSERT_EQ(KvPeAnswerLaunch(L"Garroway.exe", 0), KVPE_OK);
        request_.printerName = name;
        std::wstring parameters;
        ASSERT_EQ(BuildPrintManagerStatusParameters(name, parameters), 1);
        ASSERT_EQ(StartPrintManagerStatus(request_), 1);
        ASSERT_EQ(KvPeLaunchCount(), 1);
        KvPeLaunch launch{};
        ASSERT_EQ(KvPeGetLaunch(0, &launch), KVPE_OK);
        EXPECT_STREQ(launch.verb, L"") << "the default verb";
        EXPECT_EQ(std::wstring(launch.file), manager_) << "the whole path of the module list's print manager";
        EXPECT_EQ(std::wstring(launch.parameters), parameters);
        EXPECT_STREQ(launch.directory, L"") << "no working folder";
        EXPECT_EQ(launch.show, SW_SHOW);
        EXPECT_TRUE(launch.answered) << "the start went to the answered print manager";
        EXPECT_EQ(SplitArguments(launch), (std::vector<std::wstring>{manager_, L"-STM", L"-P:" + name}));
        const std::string trace = "\tCPropMain::RunExDriverToolSTM\tRun driver tool parameter:" + Narrow(parameters) + "\n";
        const std::vector<Record> records = RecordsThrough(trace);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, 3);
        EXPECT_EQ(records[0].text.rfind("[QYD]PrintManagerLaunch.cpp(", 0), 0u) << records[0].text;
        EXPECT_NE(records[0].text.find(trace), std::string::npos) << records[0].text;
        EXPECT_FALSE(GetModuleHandleW(L"Oakridge.dll")) << "the utility library is released";
    }
}

// Every step that fails ends with 0, one level-1 record naming its condition, nothing started and
// the library released.
TEST_F(PrintManagerStart, AFailedStepStartsNothingAndLogsItsCondition) {
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    const std::wstring kernel = std::wstring(system) + L"\\kernel32.dll";  // a library without the export
    // The installer's module list without the print manager's entry.
    std::string noTool = suite_->ModuleList();
    const std::size_t entry = noTool.find("<DriverTool ");
    ASSERT_NE(entry, std::string::npos);
    noTool.erase(entry, noTool.find('>', entry) + 1 - entry);
    struct Case {
        const char* what;
        bool haveLibrary;
        std::wstring library;
        bool toolInList;
        std::wstring printer;
        const char* condition;
    };
    const std::wstring oakridge = uidriver::ProgramFolder() + L"Oakridge.dll";
    const Case cases[] = {
        {"no key 120", false, L"", true, L"KV470", "bRetGetModule != FALSE"},
        {"library missing", true, uidriver::ProgramFolder() + L"NoSuchUtility.dll", true, L"KV470", "hModule != NULL"},
        {"no export", true, kernel, true, L"KV470", "fncGetDTPath != NULL"},
        {"path lookup fails", true, oakridge, false, L"KV470", "fncGetDTPath( strDriverToolPath ) == ZULERROR_NO_ERROR"},
        {"name does not fit", true, oakridge, true, std::wstring(249, L'k'), "BuildPrintManagerStatusParameters() != 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(suite_->WriteModuleList(c.toolInList ? suite_->ModuleList() : noTool));
        g_reader->Clear();
        KvPeClearLaunches();
        PrintManagerRequest request;
        request.haveLibrary = c.haveLibrary;
        request.utilityLibrary = c.library;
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
        EXPECT_FALSE(GetModuleHandleW(L"Oakridge.dll")) << "the utility library is released";
    }
}

// A page without its settings object starts nothing and says why.
TEST_F(PrintManagerStart, APageWithoutSettingsStartsNothing) {
    CPropMain page;
    EXPECT_EQ(page.RunExDriverToolSTM(), 0);
    const std::vector<Record> records = RecordsThrough("\tpCData != NULL\t0\n", "MainPage.cpp");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, 1);
    EXPECT_EQ(records[0].text.rfind("[ZUL]MainPage.cpp(", 0), 0u) << records[0].text;
    EXPECT_EQ(KvPeLaunchCount(), 0);
}

}  // namespace
}  // namespace kv::driverui
