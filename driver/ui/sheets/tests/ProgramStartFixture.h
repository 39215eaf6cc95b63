// What the tests of the driver's starts of a suite program share: the suite's files with their
// module list written anew before and after each test, and the program's start recorded and
// answered by a stand-in that ends at once, so that no real program runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "layers/platformemu/platformemu_control.h"

namespace kv::driverui::test {

class ProgramStartFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite_ = std::make_unique<driversystem::test::SuiteFiles>(); }
    static void TearDownTestSuite() { suite_.reset(); }
    // The installer's module list, no start recorded, and `program` (a file name) answered.
    void StartAnswering(const wchar_t* program) {
        ASSERT_TRUE(suite_->WriteModuleList(suite_->ModuleList())) << "the installer's module list";
        KvPeClearLaunches();
        ASSERT_EQ(KvPeAnswerLaunch(program, 0), KVPE_OK);
    }
    void TearDown() override {
        KvPeClearLaunches();
        suite_->WriteModuleList(suite_->ModuleList());
    }

    static inline std::unique_ptr<driversystem::test::SuiteFiles> suite_;
};

}  // namespace kv::driverui::test
