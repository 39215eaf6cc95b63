// The process list and the print-setting check over the utility library. The real library
// (Oakridge, from the build's folder) answers with the data set's print-mode file and an emulated
// KV470 behind machine control: its id conversion, its BRS answer for the KV470's media (no
// correction table applies) and its check of the loaded paper. The counting stand-in
// (KvSystemTestUtility) stays for what the real library cannot be made to give: the number of
// calls (a valid list entry answers without one) and scripted failures.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "driver/commonutility/Oakridge.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/system/UtilityPathLibrary.h"
#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"

namespace kv::driversystem {
namespace {

using CallsFn = LONG (*)();

// The counting stand-in: the list's reuse is shown by the calls it counts, and its failures are
// scripted (the real library fails only with its printer or its files gone).
class UtilityPaths : public ::testing::Test {
protected:
    void SetUp() override {
        module_.reset(LoadLibraryW((modeldata::test::ModuleFolder() + L"KvSystemTestUtility.dll").c_str()));
        ASSERT_TRUE(module_);
        calls_ = reinterpret_cast<CallsFn>(GetProcAddress(module_.get(), "TestUtilityCalls"));
        ASSERT_NE(calls_, nullptr);
        SetEnvironmentVariableW(L"KV_TESTUTIL_FAIL", nullptr);
        SetEnvironmentVariableW(L"KV_TESTUTIL_EXPANDED", nullptr);
        SetEnvironmentVariableW(L"KV_TESTUTIL_CHECK", nullptr);
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"KV_TESTUTIL_CHECK", nullptr);
        SetEnvironmentVariableW(L"KV_TESTUTIL_FAIL", nullptr);
        SetEnvironmentVariableW(L"KV_TESTUTIL_EXPANDED", nullptr);
    }
    platform::UniqueModule module_;
    CallsFn calls_ = nullptr;
};

TEST_F(UtilityPaths, AnswersThroughTheList) {
    UtilityPathLibrary library(module_.get());
    ASSERT_TRUE(library.HasFunctions());
    FilePathCache cache;
    const LONG before = calls_();
    SetEnvironmentVariableW(L"KV_TESTUTIL_EXPANDED", L"1");
    bool exist = false, abort = true;
    PathText compressed, expanded;
    EXPECT_EQ(cache.UpdateBRSFilePath(&library, u"Studio", 257, 3, exist, abort, compressed, expanded), 1);
    EXPECT_FALSE(abort);
    EXPECT_TRUE(exist);
    EXPECT_EQ(compressed, u"C:\\brs\\Studio_257_3.brz");
    EXPECT_EQ(expanded, u"C:\\brs\\Studio_257_3.brs");
    EXPECT_EQ(cache.UpdateBRSFilePath(&library, u"Studio", 257, 3, exist, abort, compressed, expanded), 0);
    EXPECT_EQ(calls_() - before, 1) << "the second answer came from the list";

    PathText path, module, file;
    EXPECT_EQ(cache.UpdateColorBasePath(&library, u"Studio", 257, 3, abort, path), 1);
    EXPECT_EQ(path, u"C:\\cb\\Studio_257_3.smb");
    EXPECT_EQ(cache.UpdateGrayAdjustmentPath(&library, u"Studio", 258, 0, abort, module, file), 1);
    EXPECT_EQ(module, u"C:\\ga\\GrayAdjust.dll");
    EXPECT_EQ(file, u"C:\\ga\\Studio_258_0.gad");
    EXPECT_EQ(cache.UpdateGrayAdjustmentPath(&library, u"Studio", 258, 0, abort, module, file), 0);
    EXPECT_EQ(calls_() - before, 3);

    SetEnvironmentVariableW(L"KV_TESTUTIL_FAIL", L"1");
    EXPECT_EQ(cache.UpdateColorBasePath(&library, u"Other", 257, 3, abort, path), 0);
    EXPECT_TRUE(abort);
    EXPECT_EQ(cache.Entries().size(), 2u) << "a failed answer leaves no entry";
}

TEST_F(UtilityPaths, ModuleWithoutTheFunctions) {
    UtilityPathLibrary none(GetModuleHandleW(L"kernel32.dll"));
    EXPECT_FALSE(none.HasFunctions());
    FilePathCache cache;
    bool abort = false;
    PathText path;
    EXPECT_EQ(cache.UpdateColorBasePath(&none, u"Studio", 257, 3, abort, path), 0);
    EXPECT_TRUE(abort);
    UtilityPathLibrary null(nullptr);
    EXPECT_FALSE(null.HasFunctions());
}

// The print-setting check of the utility library loaded from its path for the call: the
// library's answer and match bytes passed on as they are, whatever the library says (the
// stand-in's scripted answers, a failure among them), a library that does not load, one without
// the check.
TEST_F(UtilityPaths, PrintSettingCheckFromTheLibraryPath) {
    using PrintCheck = modeldata::IModelHost::PrintCheck;
    using LastFn = const wchar_t* (*)();
    auto last = reinterpret_cast<LastFn>(GetProcAddress(module_.get(), "TestUtilityLastCheck"));
    ASSERT_NE(last, nullptr);
    const std::wstring path = modeldata::test::ModuleFolder() + L"KvSystemTestUtility.dll";
    const modeldata::Text library(path.begin(), path.end());
    modeldata::Win32ModelHost host;
    struct Case { const wchar_t* script; int result; std::uint8_t media, width; };
    const Case cases[] = {
        {nullptr, 0, 1, 1}, {L"0 0 1", 0, 0, 1}, {L"0 1 0", 0, 1, 0}, {L"0 0 0", 0, 0, 0}, {L"9 1 1", 9, 0, 0},
    };
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"KV_TESTUTIL_CHECK", c.script);
        int result = -1;
        std::uint8_t media = 7, width = 7;
        ASSERT_EQ(host.CheckPrintSetting(library, u"Studio 5", 257, 4318, result, media, width), PrintCheck::Called);
        EXPECT_EQ(result, c.result) << (c.script ? "scripted" : "default");
        EXPECT_EQ(media, c.media);
        EXPECT_EQ(width, c.width);
        EXPECT_STREQ(last(), L"Studio 5|257|4318") << "the printer and the DEVMODE's values";
    }
    int result = 0;
    std::uint8_t media = 0, width = 0;
    EXPECT_EQ(host.CheckPrintSetting(u"C:\\no such folder\\NoUtility.dll", u"Studio", 1, 1, result, media, width),
              PrintCheck::NoModule);
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    const std::wstring kernel = std::wstring(system) + L"\\kernel32.dll";
    EXPECT_EQ(host.CheckPrintSetting(modeldata::Text(kernel.begin(), kernel.end()), u"Studio", 1, 1, result, media, width),
              PrintCheck::NoFunction);
}

// The real library with the suite's files (module list, the data set's print-mode file, machine
// control) and an emulated KV470 queue.
class RealUtility : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        suite_ = std::make_unique<test::SuiteFiles>();
        copied_ = suite_->InstallMachineControl();
        printer_ = std::make_unique<kv470emu::EmuQueue>(kv470emu::EmuQueue::UniqueName(L"KV470 utility"));
        path_ = modeldata::test::ModuleFolder() + L"Oakridge.dll";
        library_.reset(LoadLibraryW(path_.c_str()));
    }
    static void TearDownTestSuite() {
        library_.reset();
        printer_.reset();
        suite_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(copied_) << "machine control copied into the suite's folder";
        ASSERT_TRUE(printer_->Ok()) << test::Narrow(printer_->Error());
        ASSERT_TRUE(library_) << "Oakridge.dll of the build";
        ASSERT_EQ(KvEmuReset(printer_->AnsiName().c_str()), 0);
    }
    template <typename Fn>
    static Fn Export(const char* name) {
        return reinterpret_cast<Fn>(GetProcAddress(library_.get(), name));
    }
    static inline std::unique_ptr<test::SuiteFiles> suite_;
    static inline std::unique_ptr<kv470emu::EmuQueue> printer_;
    static inline bool copied_ = false;
    static inline std::wstring path_;
    static inline platform::UniqueModule library_;
};

// The driver media 700-702 into band output's media 1-3 and the firmware's 0, 1, 50, as the data
// set's print-mode file gives them; an id the file does not name fails.
TEST_F(RealUtility, ConvertsTheKV470MediaOfTheDataSet) {
    auto convert = Export<PFN_ConvertID>("ConvertID");
    ASSERT_NE(convert, nullptr);
    struct Case { int id, unit, expected; };
    const Case cases[] = {{700, 3, 1}, {701, 3, 2}, {702, 3, 3}, {700, 4, 0}, {701, 4, 1}, {702, 4, 50}};
    for (const Case& c : cases) {
        int out = -1;
        EXPECT_EQ(convert(1, 2, c.id, c.unit, &out), 0) << c.id << " into unit " << c.unit;
        EXPECT_EQ(out, c.expected) << c.id << " into unit " << c.unit;
    }
    int out = -1;
    EXPECT_NE(convert(1, 2, 703, 3, &out), 0) << "a media the print-mode file does not name";
}

// The KV470's media and qualities have no correction table in the data set's print-mode file: the
// library answers success with no file, and the list keeps the empty answer.
TEST_F(RealUtility, NoBrsFileForTheKV470Media) {
    UtilityPathLibrary library(library_.get());
    ASSERT_TRUE(library.HasFunctions());
    const PathText printer(printer_->Name().begin(), printer_->Name().end());
    for (int media : {700, 701, 702}) {
        FilePathCache cache;
        bool exist = true, abort = true;
        PathText compressed = u"x", expanded = u"x";
        EXPECT_EQ(cache.UpdateBRSFilePath(&library, printer, media, 2, exist, abort, compressed, expanded), 1) << media;
        EXPECT_FALSE(abort) << media;
        EXPECT_FALSE(exist) << media;
        EXPECT_TRUE(compressed.empty()) << media;
        EXPECT_TRUE(expanded.empty()) << media;
    }
}

// The check of the job's media and paper width (tenths of a millimetre) against what the
// emulated printer has loaded (1/360 inch, firmware media), through the host as the settings
// call it; no paper loaded matches everything.
TEST_F(RealUtility, PrintSettingCheckAgainstTheLoadedPaper) {
    using PrintCheck = modeldata::IModelHost::PrintCheck;
    modeldata::Win32ModelHost host;
    const modeldata::Text library(path_.begin(), path_.end());
    const modeldata::Text printer(printer_->Name().begin(), printer_->Name().end());
    struct Case { std::uint16_t width; std::uint8_t kind; int media, paperWidth; std::uint8_t mediaMatches, widthMatches; };
    const Case cases[] = {
        {6120, 1, 701, 4318, 1, 1},   // 17 inch of the second media, as the job asks
        {6120, 1, 700, 4318, 0, 1},   // another media
        {6120, 50, 702, 4318, 1, 1},  // the matte media (firmware 50)
        {6120, 1, 701, 1000, 1, 0},   // a narrower paper than the job's
        {0, 1, 700, 1000, 1, 1},      // no paper
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "printer " << c.width << "/" << int(c.kind) << ", job " << c.media << "/"
                                        << c.paperWidth);
        ASSERT_EQ(KvEmuSetPaper(printer_->AnsiName().c_str(), c.width, c.kind, 4000), 0);
        int result = -1;
        std::uint8_t media = 7, width = 7;
        ASSERT_EQ(host.CheckPrintSetting(library, printer, c.media, c.paperWidth, result, media, width), PrintCheck::Called);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(media, c.mediaMatches);
        EXPECT_EQ(width, c.widthMatches);
    }
    // A queue machine control cannot reach: the library's failure, no match.
    int result = 0;
    std::uint8_t media = 7, width = 7;
    ASSERT_EQ(host.CheckPrintSetting(library, u"KV470 no such queue", 700, 4318, result, media, width), PrintCheck::Called);
    EXPECT_NE(result, 0);
    EXPECT_EQ(media, 0);
    EXPECT_EQ(width, 0);
}

// A queue of the installed KV470 driver reaches its printer through machine control only once its
// driver has initialised it: machine control loads the bidirectional library that the queue's
// printer data "RYXAPIB6Name" names from the driver's folder, and that value is written by the
// driver's initialisation (the driver-information file's "PrinterDriverData"), which the spooler
// runs after adding a queue. Before it the check fails as machine control's missing library
// (-1101); after it the loaded paper is checked.
TEST_F(RealUtility, AnInstalledQueueReachesItsPrinterOnceItsDriverInitialisedIt) {
    using PrintCheck = modeldata::IModelHost::PrintCheck;
    test::InstalledQueue queue(L"KV470 UtilInst", test::DriverModules({L"Oakridge.dll", L"KV470RYX.dll"}));
    ASSERT_TRUE(queue.Ok()) << queue.Error();
    const std::string name = test::Narrow(queue.Queue());
    ASSERT_EQ(KvEmuReset(name.c_str()), 0);
    ASSERT_EQ(KvEmuSetPaper(name.c_str(), 6120, 1, 4000), 0);
    modeldata::Win32ModelHost host;
    const modeldata::Text library(path_.begin(), path_.end());
    const modeldata::Text printer(queue.Queue().begin(), queue.Queue().end());
    auto bidiLibrary = [&] {
        platform::UniquePrinter h;
        wchar_t value[64] = {};
        DWORD type = 0, needed = 0;
        if (!OpenPrinterW(const_cast<LPWSTR>(queue.Queue().c_str()), h.put(), nullptr)) return std::wstring(L"(no queue)");
        return GetPrinterDataW(h.get(), const_cast<LPWSTR>(L"RYXAPIB6Name"), &type, reinterpret_cast<BYTE*>(value),
                               sizeof value - 2, &needed) == ERROR_SUCCESS
                   ? std::wstring(value)
                   : std::wstring();
    };
    int result = 0;
    std::uint8_t media = 7, width = 7;
    EXPECT_EQ(bidiLibrary(), L"") << "the spooler's add leaves the queue without its driver's printer data";
    ASSERT_EQ(host.CheckPrintSetting(library, printer, 701, 4318, result, media, width), PrintCheck::Called);
    EXPECT_EQ(result, -1101) << "machine control finds no bidirectional library for the queue";

    ASSERT_TRUE(queue.InitializePrinter()) << "the driver's initialisation";
    EXPECT_EQ(bidiLibrary(), L"KV470RYX.dll");
    ASSERT_EQ(host.CheckPrintSetting(library, printer, 701, 4318, result, media, width), PrintCheck::Called);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(media, 1) << "the loaded paper is the job's media";
    EXPECT_EQ(width, 1);
    ASSERT_EQ(host.CheckPrintSetting(library, printer, 700, 4318, result, media, width), PrintCheck::Called);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(media, 0) << "another media";
}

}  // namespace
}  // namespace kv::driversystem
