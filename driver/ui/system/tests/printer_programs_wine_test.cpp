// The companion programs of the printer events on an installed KV470 queue: the starts recorded
// by the emulated platform's launcher (each answered, so nothing runs), with their files,
// arguments and windows.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/CQYLMW.h"
#include "driver/ui/system/PrinterPrograms.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "layers/platformemu/platformemu_control.h"

namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;
using PrinterEventFn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LPARAM);

struct Start {
    std::wstring file, parameters;
    int show;
};

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

class PrinterPrograms : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        install_ = std::make_unique<test::InstalledQueue>(L"KV470 Programs", test::DriverModules());
        module_ = LoadLibraryW((ModuleFolder() + test::kConfigModule).c_str());
    }
    static void TearDownTestSuite() {
        if (install_ && install_->Ok()) {
            CQYMLManager language;  // the shortcuts the initialisation made
            if (SUCCEEDED(language.Initialize(install_->Driver().c_str(), (install_->DriverFolder() + L"TAV470.INI").c_str(),
                                              nullptr, nullptr)))
                language.RemoveShortcuts();
        }
        if (module_) FreeLibrary(module_);
        install_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(install_->Ok()) << install_->Error();
        ASSERT_NE(module_, nullptr);
        event_ = reinterpret_cast<PrinterEventFn>(GetProcAddress(module_, "DrvPrinterEvent"));
        ASSERT_NE(event_, nullptr);
        KvPeClearLaunches();
        for (const wchar_t* program : {L"Tavstamp.exe", L"Tavsetup.exe", L"Tavtask.exe", L"Tavpsrv.exe", L"Tavasrv.exe"})
            ASSERT_EQ(0, KvPeAnswerLaunch(program, 0));
    }
    void TearDown() override { KvPeClearLaunches(); }

    std::vector<Start> Starts() {
        std::vector<Start> starts;
        for (int i = 0; i < KvPeLaunchCount(); ++i) {
            KvPeLaunch l{};
            EXPECT_EQ(0, KvPeGetLaunch(static_cast<DWORD>(i), &l));
            starts.push_back({l.file, l.parameters, l.show});
        }
        KvPeClearLaunches();
        for (const wchar_t* program : {L"Tavstamp.exe", L"Tavsetup.exe", L"Tavtask.exe", L"Tavpsrv.exe", L"Tavasrv.exe"})
            KvPeAnswerLaunch(program, 0);
        return starts;
    }
    BOOL Event(int event, LPARAM param = 0) {
        return event_(const_cast<LPWSTR>(install_->Queue().c_str()), event, 0, param);
    }
    std::wstring Quoted() const { return L"\"" + install_->Queue() + L"\""; }
    void SetDelayPopup(DWORD value) {
        const std::wstring key = L"SOFTWARE\\Norda\\PRINTER\\" + install_->Driver();
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"DelayPopup", REG_DWORD, &value, sizeof value), ERROR_SUCCESS);
    }

    static std::unique_ptr<test::InstalledQueue> install_;
    static HMODULE module_;
    PrinterEventFn event_ = nullptr;
};

std::unique_ptr<test::InstalledQueue> PrinterPrograms::install_;
HMODULE PrinterPrograms::module_ = nullptr;

TEST_F(PrinterPrograms, InitializeStartsStampSetupAndTaskRegistration) {
    SetDelayPopup(1);
    ASSERT_TRUE(Event(PRINTER_EVENT_INITIALIZE));
    const std::vector<Start> starts = Starts();
    ASSERT_EQ(starts.size(), 3u);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring folder = install_->DriverFolder();
    EXPECT_EQ(Narrow(starts[0].file), Narrow(folder + L"Tavstamp.exe"));
    EXPECT_EQ(Narrow(starts[0].parameters), Narrow(system));
    EXPECT_EQ(starts[0].show, SW_HIDE);
    EXPECT_EQ(Narrow(starts[1].file), Narrow(folder + L"Tavsetup.exe"));
    EXPECT_EQ(Narrow(starts[1].parameters), Narrow(Quoted() + L" /s"));
    EXPECT_EQ(starts[1].show, SW_HIDE);
    EXPECT_EQ(Narrow(starts[2].file), Narrow(folder + L"Tavtask.exe"));
    EXPECT_EQ(Narrow(starts[2].parameters), Narrow(L"/REG:" + Quoted() + L" /DFT")) << "DelayPopup was 1";
    EXPECT_EQ(IsDelayPopupSet(install_->Driver()), 0) << "the value is gone after its read";

    // A connection: the stamp program and the registration only.
    ASSERT_TRUE(Event(PRINTER_EVENT_ADD_CONNECTION));
    const std::vector<Start> connection = Starts();
    ASSERT_EQ(connection.size(), 2u);
    EXPECT_EQ(Narrow(connection[0].file), Narrow(folder + L"Tavstamp.exe"));
    EXPECT_EQ(Narrow(connection[1].parameters), Narrow(L"/REG:" + Quoted())) << "no delay asked";
}

TEST_F(PrinterPrograms, DeleteUnregistersAndWaits) {
    ASSERT_TRUE(Event(PRINTER_EVENT_DELETE));
    const std::vector<Start> starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(Narrow(starts[0].file), Narrow(install_->DriverFolder() + L"Tavtask.exe"));
    EXPECT_EQ(Narrow(starts[0].parameters), Narrow(L"/DEL:" + Quoted()));
}

TEST_F(PrinterPrograms, SharingSwitchesTheServices) {
    wchar_t common[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, 0, common);
    const std::wstring services = std::wstring(common) + L"\\Norda\\QYW!3 SSRP\\";
    struct Case { DWORD before, after; const wchar_t* switchText; };
    for (const Case& c : {Case{0, PRINTER_ATTRIBUTE_SHARED, L"/IS"}, Case{PRINTER_ATTRIBUTE_SHARED | 0x40, 0x40, L"/IR"},
                          Case{PRINTER_ATTRIBUTE_SHARED, PRINTER_ATTRIBUTE_SHARED, nullptr}, Case{0x40, 0, nullptr}}) {
        PrinterEventAttributes change{sizeof change, c.before, c.after};
        ASSERT_TRUE(Event(PRINTER_EVENT_ATTRIBUTES_CHANGED, reinterpret_cast<LPARAM>(&change)));
        const std::vector<Start> starts = Starts();
        if (!c.switchText) {
            EXPECT_TRUE(starts.empty()) << c.before << " -> " << c.after;
            continue;
        }
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_EQ(Narrow(starts[0].file), Narrow(services + L"Tavpsrv.exe"));
        EXPECT_EQ(Narrow(starts[1].file), Narrow(services + L"Tavasrv.exe"));
        for (const Start& s : starts) EXPECT_EQ(Narrow(s.parameters), Narrow(std::wstring(c.switchText) + L" /PN:" + Quoted()));
    }
    ASSERT_TRUE(Event(PRINTER_EVENT_ATTRIBUTES_CHANGED, 0));
    EXPECT_TRUE(Starts().empty()) << "no change given";
}

}  // namespace
}  // namespace kv::driversystem
