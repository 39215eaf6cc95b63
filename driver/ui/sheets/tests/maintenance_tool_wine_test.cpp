// The main page's maintenance-tool start under Wine: the tool path from the utility library, the
// start through the launcher seam (recorded by the emulated platform) and the program started
// for real with exactly the arguments meant.
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include "tests/uidriver/SheetDriver.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/ui/sheets/MaintenanceToolLaunch.h"
#include "layers/platformemu/platformemu_control.h"
#include "platform/handles.h"

namespace kv::driverui {
namespace {

class MaintenanceToolStart : public ::testing::Test {
protected:
    void SetUp() override {
        KvPeClearLaunches();
        out_ = uidriver::ProgramFolder() + L"sheets_recorder_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        event_ = L"KvSheetsRecorder" + std::to_wstring(GetCurrentProcessId());
        done_.reset(CreateEventW(nullptr, TRUE, FALSE, event_.c_str()));
        SetEnvironmentVariableW(L"KV_RECORDER_OUT", out_.c_str());
        SetEnvironmentVariableW(L"KV_RECORDER_EVENT", event_.c_str());
        SetEnvironmentVariableW(L"KV_TEST_MAINTENANCE_TOOL", (uidriver::ProgramFolder() + L"kvargs_recorder.exe").c_str());
        request_.utilityLibrary = uidriver::ProgramFolder() + L"KvSheetsTestUtility.dll";
        request_.languageId = 0x0411;
        request_.localeMeasure = 2;
    }
    void TearDown() override {
        DeleteFileW(out_.c_str());
        SetEnvironmentVariableW(L"KV_TEST_MAINTENANCE_TOOL", nullptr);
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

    std::wstring out_, event_;
    platform::UniqueHandle done_;
    MaintenanceToolRequest request_;
};

TEST_F(MaintenanceToolStart, StartsTheToolWithPrinterLanguageAndUnit) {
    request_.printerName = L"KV470 Studio";
    ASSERT_EQ(RunMaintenanceTool(request_), 1);
    ASSERT_EQ(KvPeLaunchCount(), 1);
    KvPeLaunch launch{};
    ASSERT_EQ(KvPeGetLaunch(0, &launch), KVPE_OK);
    EXPECT_STREQ(launch.verb, L"") << "the default verb";
    EXPECT_EQ(std::wstring(launch.file), uidriver::ProgramFolder() + L"kvargs_recorder.exe");
    EXPECT_STREQ(launch.parameters, L" /P \"KV470 Studio\" /L 0411 /U INCH");
    EXPECT_EQ(launch.show, SW_SHOW);
    const std::vector<std::wstring> args = RecordedArguments();
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[1], L"/P");
    EXPECT_EQ(args[2], L"KV470 Studio") << "a name with blanks arrives whole";
    EXPECT_EQ(args[4], L"0411");
    EXPECT_EQ(args[6], L"INCH");
    EXPECT_FALSE(GetModuleHandleW(L"KvSheetsTestUtility.dll")) << "the utility library is released";
}

TEST_F(MaintenanceToolStart, QuotesAndBackslashesOfTheNameArriveUnchanged) {
    request_.printerName = L"\\\\print\\KV470 \"left\"\\";
    request_.localeMeasure = 1;
    ASSERT_EQ(RunMaintenanceTool(request_), 1);
    const std::vector<std::wstring> args = RecordedArguments();
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[2], request_.printerName);
    EXPECT_EQ(args[6], L"METER");
}

TEST_F(MaintenanceToolStart, StartsNothingWhenAStepFails) {
    request_.printerName = L"KV470";
    MaintenanceToolRequest noLibrary = request_;
    noLibrary.utilityLibrary = uidriver::ProgramFolder() + L"NoSuchUtility.dll";
    EXPECT_EQ(RunMaintenanceTool(noLibrary), 0);
    MaintenanceToolRequest noPath = request_;
    noPath.utilityLibrary.clear();
    EXPECT_EQ(RunMaintenanceTool(noPath), 0);
    MaintenanceToolRequest longName = request_;
    longName.printerName.assign(300, L'k');
    EXPECT_EQ(RunMaintenanceTool(longName), 0) << "a name that does not fit is refused";
    SetEnvironmentVariableW(L"KV_TEST_MAINTENANCE_TOOL", nullptr);
    EXPECT_EQ(RunMaintenanceTool(request_), 0) << "GetMaintenanceToolPath fails";
    EXPECT_EQ(KvPeLaunchCount(), 0);
    EXPECT_FALSE(GetModuleHandleW(L"KvSheetsTestUtility.dll"));
}

}  // namespace
}  // namespace kv::driverui
