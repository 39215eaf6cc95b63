// The main page's maintenance-tool start under Wine: the tool path from the driver-side utility
// library (the real Oakridge of the build over the suite's module list), the start through the
// launcher seam (recorded by the emulated platform, which answers the tool with a process that
// ends at once) and the command line as the tool's start splits it.
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include "tests/uidriver/SheetDriver.h"

#include <memory>
#include <string>
#include <vector>

#include "driver/ui/sheets/MaintenanceToolLaunch.h"
#include "driver/ui/sheets/tests/ProgramStartFixture.h"
#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/platformemu/tests/launch_arguments.h"
#include "platform/handles.h"

namespace kv::driverui {
namespace {

class MaintenanceToolStart : public test::ProgramStartFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartAnswering(L"Wrenmoor.exe"));
        request_.utilityLibrary = uidriver::ProgramFolder() + L"Oakridge.dll";
        request_.languageId = 0x0411;
        request_.localeMeasure = 2;
    }
    // The one start so far and its arguments as the tool's run-time splits its command line.
    std::vector<std::wstring> StartedArguments(KvPeLaunch& launch) {
        EXPECT_EQ(KvPeLaunchCount(), 1);
        EXPECT_EQ(KvPeGetLaunch(0, &launch), KVPE_OK);
        return kvtest::SplitArguments(launch);
    }

    // The maintenance tool as the module list names it.
    const std::wstring tool_ = driversystem::test::SuiteFiles::ProgramFilesFolder() + L"Quintara\\KV470\\x86\\Wrenmoor.exe";
    MaintenanceToolRequest request_;
};

TEST_F(MaintenanceToolStart, StartsTheToolWithPrinterLanguageAndUnit) {
    request_.printerName = L"KV470 Studio";
    ASSERT_EQ(RunMaintenanceTool(request_), 1);
    KvPeLaunch launch{};
    const std::vector<std::wstring> args = StartedArguments(launch);
    EXPECT_STREQ(launch.verb, L"") << "the default verb";
    EXPECT_EQ(std::wstring(launch.file), tool_) << "the whole path of the module list's maintenance tool";
    EXPECT_STREQ(launch.parameters, L" /P \"KV470 Studio\" /L 0411 /U INCH");
    EXPECT_EQ(launch.show, SW_SHOW);
    EXPECT_TRUE(launch.answered) << "the start went to the answered tool";
    EXPECT_EQ(args, (std::vector<std::wstring>{tool_, L"/P", L"KV470 Studio", L"/L", L"0411", L"/U", L"INCH"}))
        << "a name with blanks arrives whole";
    EXPECT_FALSE(GetModuleHandleW(L"Oakridge.dll")) << "the utility library is released";
}

TEST_F(MaintenanceToolStart, QuotesAndBackslashesOfTheNameArriveUnchanged) {
    request_.printerName = L"\\\\print\\KV470 \"left\"\\";
    request_.localeMeasure = 1;
    ASSERT_EQ(RunMaintenanceTool(request_), 1);
    KvPeLaunch launch{};
    const std::vector<std::wstring> args = StartedArguments(launch);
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
    // The installer's module list without the tool's entry: the library's lookup fails.
    std::string noTool = suite_->ModuleList();
    const std::size_t entry = noTool.find("<MaintenanceTool ");
    ASSERT_NE(entry, std::string::npos);
    noTool.erase(entry, noTool.find('>', entry) + 1 - entry);
    ASSERT_TRUE(suite_->WriteModuleList(noTool));
    EXPECT_EQ(RunMaintenanceTool(request_), 0) << "GetMaintenanceToolPath fails";
    EXPECT_EQ(KvPeLaunchCount(), 0);
    EXPECT_FALSE(GetModuleHandleW(L"Oakridge.dll"));
}

}  // namespace
}  // namespace kv::driverui
