// The builder's records read from a settings object of the KV470 data set (in memory), and the
// three blocks built from them: what the model data and the settings give reaches the blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/tests/MemoryEngineHost.h"
#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/jobblocks/tests/MemoryJobBlockHost.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"
#include "driver/ui/system/JobBlockInputs.h"

namespace kv::driversystem {
namespace {

using driverui::PrinterHandle;
using driverui::PrinterInfo;

PrinterHandle const kHandle = reinterpret_cast<PrinterHandle>(0x470);

class JobInputs : public ::testing::Test {
protected:
    void SetUp() override {
        modeldata::test::InstallDataSet(model, "TAV470.INI", {"TAV470.DAT"});
        engine.printers[kHandle] = PrinterInfo{modeldata::test::kPrinter, modeldata::test::kDriver, {}};
        data = driverui::CreateCData(model, engine, nullptr, kHandle, nullptr, nullptr, 0);
        ASSERT_TRUE(data);
    }
    modeldata::test::MemoryModelHost model;
    driverui::test::MemoryEngineHost engine;
    std::unique_ptr<driverui::CData> data;
};

TEST_F(JobInputs, Kv470SettingsReachTheBlocks) {
    jobblocks::JobSettings s;
    jobblocks::JobModel m;
    ReadJobInputs(*data, &s, &m);
    std::uint32_t rx = 0, ry = 0;
    ASSERT_TRUE(data->GetMediaResolution(&rx, &ry));
    EXPECT_EQ(s.resolutionX, static_cast<std::int32_t>(rx));
    EXPECT_EQ(s.resolutionY, static_cast<std::int32_t>(ry));
    EXPECT_GT(s.extentWidth, 0);
    EXPECT_GT(s.extentLength, 0);
    EXPECT_EQ(s.copies, data->GetCopies());
    EXPECT_EQ(s.dmMediaType, static_cast<std::int32_t>(data->GetMediaType()));
    EXPECT_EQ(s.printerName, L"KV470");
    EXPECT_EQ(m.caps[0], 0x1u);   // the data set's capability words
    EXPECT_EQ(m.caps[2], 0x0u);
    EXPECT_EQ(m.caps[4], 0x108u);
    EXPECT_TRUE(m.baseMediaValid);
    EXPECT_NE(s.halftoneModulePath.find(L"Pembury.dll"), std::wstring::npos);
    EXPECT_NE(s.resourceModulePath.find(L"Thornbury.dll"), std::wstring::npos);

    jobblocks::testing::MemoryJobBlockHost host;
    host.convertResult = jobblocks::kZulNoError;
    jobblocks::CVESKParam builder(host);
    jobblocks::JobTexts t;
    const jobblocks::JobInputs in{s, m, t};
    builder.ReadVersions(m);
    PRTSTRUCT* prt = builder.AllocPRTSTRUCT();
    ASSERT_NE(prt, nullptr);
    builder.bGetPRTSTRUCT(prt, in);
    EXPECT_EQ(prt->version, 100);
    EXPECT_EQ(prt->imageResolutionX, s.resolutionX);
    EXPECT_EQ(prt->printResolutionX, s.resolutionX);
    EXPECT_EQ(prt->printResolutionY, s.resolutionY);
    EXPECT_EQ(prt->areaWidth, s.extentWidth - s.printMargins.left - s.printMargins.right);
    EXPECT_EQ(prt->mediaType, static_cast<std::int32_t>(m.baseMediaId) + host.convertOffset);
    builder.ReleasePRTSTRUCT(prt);
    HTSTRUCT* ht = builder.AllocHTSTRUCT();
    ASSERT_NE(ht, nullptr);
    builder.bGetHTSTRUCT(ht, in);
    EXPECT_EQ(ht->version, 100);
    ASSERT_NE(ht->lengthInfo, nullptr);
    EXPECT_EQ(ht->lengthInfo->cut_image_length,
              static_cast<std::int32_t>(static_cast<double>(prt ? s.extentLength - s.printMargins.top - s.printMargins.bottom : 0) *
                                        2880.0 / s.resolutionY));
    builder.ReleaseHTSTRUCT(ht);
    EXPECT_TRUE(host.live.empty());
}

}  // namespace
}  // namespace kv::driversystem
