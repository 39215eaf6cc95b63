// Qualities of a paper from the print-mode definition file.
#include "station/stationutil/ZULPrintModeInfo.h"

#include "common/ZULErrors.h"
#include "common/ZULFolders.h"
#include "common/tests/test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kModuleList[] = R"(<?xml version="1.0"?>
<ZULModules>
  <module><PrintModeFile name="PrintMode.xml" path="Data"/></module>
  <path><Data directory01="*AllUserProfile*" directory02="Quintara" directory03="KV470"/></path>
  <definition><driver_name>KV470 Photo</driver_name></definition>
</ZULModules>
)";

std::string PrintModeFile(const std::string& printmodes) {
    return R"(<?xml version="1.0"?>
<printmode>
  <definition>
    <media>
      <media_def sys_id="1" drv_id="101" htm_id="11" fw_id="0"/>
      <media_def sys_id="2" drv_id="102" htm_id="12" fw_id="1"/>
      <media_def sys_id="3" drv_id="103" htm_id="13" fw_id="50"/>
      <media_def sys_id="9" drv_id="109" htm_id="19" fw_id="90"/>
    </media>
    <printmode>)" + printmodes + R"(</printmode>
  </definition>
</printmode>
)";
}

const char kPrintModes[] = R"(
      <printmode_def media_sys_id="1" quality_sys_id_01="5" quality_sys_id_02="7"/>
      <!-- 03 missing: 04 is never read -->
      <printmode_def media_sys_id="2" quality_sys_id_01="1" quality_sys_id_02="2" quality_sys_id_04="4"/>
      <other media_sys_id="3" quality_sys_id_01="8"/>
      <printmode_def media_sys_id="3" quality_sys_id_01="3"/>
      <printmode_def media_sys_id="3" quality_sys_id_01="30" quality_sys_id_02="31"/>
      <printmode_def media_sys_id="9" quality_sys_id_01=""/>
)";

class PrintModeInfo : public ::testing::Test {
protected:
    void SetUp() override {
        ZULSetFolderRootForTests(kvtest::TestFolder());
        kvtest::WriteTestFile(L"ProgramFiles\\Quintara\\KV470\\ZULModules.xml", kModuleList);
        Write(kPrintModes);
    }
    void TearDown() override { ZULSetFolderRootForTests(L""); }
    void Write(const std::string& printmodes) {
        kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\PrintMode.xml", PrintModeFile(printmodes));
    }
};

TEST_F(PrintModeInfo, CountsThenListsTheQualitiesOfThePaper) {
    struct Case {
        int32_t fwId;
        std::vector<int32_t> qualities;
    } cases[] = {
        {0, {5, 7}},
        {1, {1, 2}},   // the numbering ends at the first gap
        {50, {3}},     // only the first definition of a paper counts; other elements are skipped
        {90, {}},      // an empty first quality: none
    };
    for (const auto& c : cases) {
        uint32_t count = 99;
        ASSERT_EQ(ZULGetPrintModeInfo(c.fwId, &count, nullptr), ZULERROR_NO_ERROR) << c.fwId;
        ASSERT_EQ(count, c.qualities.size()) << c.fwId;
        std::vector<int32_t> ids(count + 1, -7);
        ASSERT_EQ(ZULGetPrintModeInfo(c.fwId, &count, ids.data()), ZULERROR_NO_ERROR);
        ids.pop_back();
        EXPECT_EQ(ids, c.qualities) << c.fwId;
    }
}

TEST_F(PrintModeInfo, APaperNotInTheFileLeavesTheCount) {
    kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\PrintMode.xml",
                          PrintModeFile("<printmode_def media_sys_id=\"1\" quality_sys_id_01=\"5\"/>"));
    uint32_t count = 0;
    // fw 50 converts to system id 3, which has no printmode_def.
    EXPECT_EQ(ZULGetPrintModeInfo(50, &count, nullptr), ZULERROR_NO_ERROR);
    EXPECT_EQ(count, 0u);
}

TEST_F(PrintModeInfo, FailuresGiveTheirCodesAndLeaveTheCount) {
    uint32_t count = 42;
    EXPECT_NE(ZULGetPrintModeInfo(12345, &count, nullptr), ZULERROR_NO_ERROR) << "an unknown firmware media id";
    EXPECT_EQ(count, 42u);
    EXPECT_EQ(ZULGetPrintModeInfo(0, nullptr, nullptr), ZULERROR_PARAMETER);

    Write("<printmode_def quality_sys_id_01=\"5\"/><printmode_def media_sys_id=\"1\" quality_sys_id_01=\"5\"/>");
    EXPECT_EQ(ZULGetPrintModeInfo(0, &count, nullptr), ZULERROR_EMPTY_VALUE) << "a paper without its media id";
    EXPECT_EQ(count, 42u);

    kvtest::WriteTestFile(L"ProgramData\\Quintara\\KV470\\PrintMode.xml", R"(<?xml version="1.0"?>
<printmode><definition><media><media_def sys_id="1" drv_id="101" htm_id="11" fw_id="0"/></media></definition></printmode>)");
    EXPECT_EQ(ZULGetPrintModeInfo(0, &count, nullptr), ZULERROR_SYSTEM) << "no printmode element";
}

}  // namespace
