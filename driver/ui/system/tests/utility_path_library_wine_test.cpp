// The process list over the utility library's path functions bound from a module: the answers
// taken from its buffers, a valid entry answering without a call, a failing library leaving
// nothing behind, a module without the functions.
#include <windows.h>

#include <gtest/gtest.h>

#include "driver/ui/modeldata/tests/WineTestPaths.h"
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
    }
    void TearDown() override {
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

}  // namespace
}  // namespace kv::driversystem
