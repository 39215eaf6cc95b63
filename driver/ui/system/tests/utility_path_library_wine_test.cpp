// The process list over the utility library's path functions bound from a module: the answers
// taken from its buffers, a valid entry answering without a call, a failing library leaving
// nothing behind, a module without the functions.
#include <windows.h>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/system/UtilityPathLibrary.h"
#include "platform/handles.h"

namespace kv::driversystem {
namespace {

using CallsFn = LONG (*)();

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
// library's answer and match bytes, a library that does not load, one without the check.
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

}  // namespace
}  // namespace kv::driversystem
