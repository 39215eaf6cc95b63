// The builder's records read from a settings object of the KV470 data set (in memory), and the
// three blocks built from them: what the model data and the settings give reaches the blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/kit/MemoryEngineHost.h"
#include "driver/ui/jobblocks/VeskParam.h"
#include "driver/ui/jobblocks/kit/MemoryJobBlockHost.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"
#include "driver/ui/system/JobBlockInputs.h"
#include "driver/ui/system/tests/JobRecords.h"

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
#if defined(_WIN32) && !defined(_WIN64)
    EXPECT_NE(s.halftoneModulePath.find(L"Pembury32.dll"), std::wstring::npos);
    EXPECT_NE(s.resourceModulePath.find(L"Thornbury32.dll"), std::wstring::npos);
#else
    EXPECT_NE(s.halftoneModulePath.find(L"Pembury.dll"), std::wstring::npos);
    EXPECT_NE(s.resourceModulePath.find(L"Thornbury.dll"), std::wstring::npos);
#endif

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

namespace kv::driversystem {
namespace {

// The flag words reach the builder and the job-data geometry by their byte offsets, and a
// driver-positioned job (margin flags 0x8 at byte 468) takes case A of the job data.
TEST_F(JobInputs, FlagWordsByByteOffset) {
    using Bits = driverui::CDevMode::Bits;
    data->SetBitsWord(Bits::QualityFlags, 0x1);        // option flags, byte 428
    data->SetBitsWord(Bits::State456, 0x4);            // flag word A
    data->SetBitsWord(Bits::LayoutFlags884, 0x30);     // flag word G
    data->SetBitsWord(Bits::State468, 0x8);            // layout option word: no left and right margins
    data->SetBitsWord(Bits::BindingFlags, 0x2);        // flag word C
    data->SetBitsWord(Bits::PaperFlags888, 0x2);       // flag word F
    jobblocks::JobSettings s;
    jobblocks::JobModel m;
    ReadJobInputs(*data, &s, &m);
    EXPECT_EQ(s.optionFlags, 0x1u);
    EXPECT_EQ(s.flagsA, 0x4u);
    EXPECT_EQ(s.flagsG, 0x30u);
    EXPECT_EQ(s.rollFlags, 0x8u);
    jobblocks::testing::MemoryJobBlockHost host;
    jobblocks::CVESKParam builder(host);
    const jobblocks::JobTexts t;
    EXPECT_EQ(builder.GetModeBits({s, m, t}) & 0x1, 0x1u) << "option flag 0x1 gives mode bit 0x1";

    jobblocks::JobDataInputs in;
    ReadJobDataInputs(*data, &in);
    EXPECT_EQ(in.layoutOption, 0x8u);
    EXPECT_EQ(in.flagsA, 0x4u);
    EXPECT_EQ(in.flagsC, 0x2u);
    EXPECT_EQ(in.flagsF, 0x2u);
    EXPECT_EQ(in.orientation, data->GetOrientation());
    EXPECT_EQ(in.layoutMode, data->GetLayout());
    EXPECT_GT(in.resolutionX, 0);
    EXPECT_GT(in.paperWidth, 0);
    jobblocks::JobDataGeometry g;
    ASSERT_TRUE(jobblocks::ComputeJobDataGeometry(in, &g));
    EXPECT_EQ(g.positioned, 1) << "case A";
    EXPECT_GT(g.extent, 0);

    // Rotation: exactly one of flag word A's bits 2048 and 256.
    data->SetBitsWord(Bits::State456, 0x800);
    ReadJobDataInputs(*data, &in);
    EXPECT_TRUE(in.rotated180);
    data->SetBitsWord(Bits::State456, 0x900);
    ReadJobDataInputs(*data, &in);
    EXPECT_FALSE(in.rotated180);
}

}  // namespace
}  // namespace kv::driversystem

namespace kv::driversystem {
namespace {

// The string ids of the job's names follow the model data's name numbers of the current media
// type and source (the KV470's strings 1100-1102 and 1530-1532) and the paper's id.
TEST_F(JobInputs, NameIdsOfMediaSourceAndPaper) {
    const struct {
        int mediaIndex, sourceIndex;
        std::int16_t paper;
        int media, source, paperId;
    } cases[] = {
        {0, 0, 9, 1100, 1530, 9},
        {1, 2, 8, 1101, 1531, 8},
        {2, 0, 1, 1102, 1530, 1},
        {0, 1, 5, 1100, 1532, 5},
        {1, 0, 262, 1101, 1530, 262},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("media " + std::to_string(c.mediaIndex) + ", source " + std::to_string(c.sourceIndex) +
                     ", paper " + std::to_string(c.paper));
        data->SetMediaByIndex(c.mediaIndex);
        data->SetSourceIndex(c.sourceIndex);
        data->SetPaperSize(c.paper);
        JobNameIds ids;
        ReadJobNameIds(*data, &ids);
        EXPECT_EQ(ids.media, c.media);
        EXPECT_EQ(ids.source, c.source);
        EXPECT_EQ(ids.paper, c.paperId);
        EXPECT_TRUE(ids.userPaperName.empty());
    }
}

}  // namespace
}  // namespace kv::driversystem

namespace kv::driversystem {
namespace {

// The KV470's model header gives the media-option flags (the printer's paper kind), its six inks
// and their colour kind; its paper tables give every paper with its first margin set as the
// default trim, and the trim-margin table. The trim margins the builder finds are the current
// paper's: the default set for the paper's default, the set the settings' trim mode names for
// the job's; a paper the current source does not take is not the current paper.
TEST_F(JobInputs, TheModelHeaderAndPaperTablesReachTheBuilder) {
    jobblocks::JobSettings s;
    jobblocks::JobModel m;
    ReadJobInputs(*data, &s, &m);
    EXPECT_EQ(m.mediaOptionFlags, 0x40000000u);
    EXPECT_EQ(m.colorCount, 6);
    EXPECT_EQ(m.colorKind, 6);
    EXPECT_EQ(m.modelFlags & 0x180u, 0x180u) << "six-colour heads (the colour-weight string) and the records' default gamma";
    ASSERT_EQ(m.papers.size(), static_cast<std::size_t>(data->PaperCount()));
    ASSERT_EQ(m.trims.size(), 2u);
    EXPECT_EQ(m.trims[0].left + m.trims[0].top + m.trims[0].right + m.trims[0].bottom, 0) << "borderless";
    EXPECT_EQ(m.trims[1].left, 43);
    EXPECT_EQ(m.trims[1].bottom, 43);
    for (std::uint16_t i = 0; i < m.papers.size(); ++i) {
        std::int32_t id = 0, extent[2] = {};
        ASSERT_TRUE(data->GetPaperId(i, &id));
        ASSERT_TRUE(static_cast<modeldata::CCfgDat&>(*data).GetPaperExtent(i, extent, sizeof extent));
        EXPECT_EQ(m.papers[i].id, id);
        EXPECT_EQ(m.papers[i].width, extent[0]);
        EXPECT_EQ(m.papers[i].length, extent[1]);
        EXPECT_EQ(m.papers[i].defaultTrim, 1) << "paper " << id << ": 3 mm all round";
    }
    EXPECT_EQ(s.trimEntry, -1) << "a new queue's trim mode names no margin set on the KV470's papers";

    jobblocks::testing::MemoryJobBlockHost host;
    jobblocks::CVESKParam builder(host);
    const jobblocks::JobTexts t;
    const jobblocks::Margins paperDefault = builder.rctGet_ExMargin4Trim({s, m, t}, -1);
    EXPECT_EQ(paperDefault.left, 43);
    EXPECT_EQ(paperDefault.top, 43);
    EXPECT_EQ(paperDefault.right, 43);
    EXPECT_EQ(paperDefault.bottom, 43);
    const jobblocks::Margins job = builder.rctGet_ExMargin4Trim({s, m, t}, 0);
    EXPECT_EQ(job.left + job.top + job.right + job.bottom, 0);

    // A media override (the DEVMODE's word 994) takes its percentage from word 998 and item 9
    // from word 1000: the media-option block's scale and item.
    data->GetDevModeBlock()->wSpecialPaperMode = 1;
    data->GetDevModeBlock()->wExtBValue1 = static_cast<std::uint16_t>(-20);
    data->GetDevModeBlock()->wExtBValue2 = 7;
    ReadJobInputs(*data, &s, &m);
    EXPECT_EQ(s.mediaOverride, 1);
    EXPECT_EQ(s.overridePercent, -20);
    EXPECT_EQ(s.overrideItem9, 7);
    {
        host.convertResult = jobblocks::kZulNoError;
        builder.ReadVersions(m);
        PRTSTRUCT* prt = builder.AllocPRTSTRUCT();
        ASSERT_NE(prt, nullptr);
        builder.bGetPRTSTRUCT(prt, {s, m, t});
        ASSERT_NE(prt->mediaOpt, nullptr);
        EXPECT_EQ(prt->mediaOpt->scale, 80 * 1024 / 100);
        EXPECT_EQ(prt->mediaOpt->item9, 7);
        builder.ReleasePRTSTRUCT(prt);
    }
    data->GetDevModeBlock()->wSpecialPaperMode = 0;

    // Trim mode 1 names the margin set at the paper's word 0x22: the borderless set 0.
    data->SetTrimIndex(1);
    ReadJobInputs(*data, &s, &m);
    EXPECT_EQ(s.trimEntry, 0);
    data->SetTrimIndex(0);

    // The A0 paper is the rolls' only: on the sheet feed the current paper is another one.
    const int a0 = 605;
    std::uint16_t sheetFeed = 0;
    for (std::uint16_t k = 0; k < data->SourceCount(); ++k) {
        std::int32_t sourceId = 0;
        if (data->GetSourceId(k, &sourceId) && sourceId == 4) sheetFeed = k;
    }
    data->StoreSourceIndex(sheetFeed);
    ReadJobInputs(*data, &s, &m);
    for (const jobblocks::ModelPaper& p : m.papers) {
        if (p.id == a0) {
            EXPECT_FALSE(p.usable) << "the sheet feed does not take A0";
        } else if (p.id == 9) {
            EXPECT_TRUE(p.usable) << "the sheet feed takes A4";
        }
    }
}

// The KV470's option word says it keeps an ink-weight string (two inks) and a one-byte printer
// ID: the halftone block carries the ink-weight string and the printer block the head
// information, from the printer's items 146 and 147 when they fit the model's lengths and from
// the defaults otherwise. Its six-colour heads give the colour-weight string: one record (kind 3
// for colour kind 6) of six values, "2" each unless item 116 holds a head record whose first
// field is 1; then the first row's values (the low byte of each 32-bit value).
TEST_F(JobInputs, TheKv470sInkWeightColourWeightAndHeadSubBlocks) {
    jobblocks::JobSettings s;
    jobblocks::JobModel m;
    ReadJobInputs(*data, &s, &m);
    EXPECT_EQ(m.modelFlags2 & 0x3u, 0x3u) << "option word bits 0x1 and 0x2";
    EXPECT_EQ(m.iwfLength, 2);
    EXPECT_EQ(m.printerIdLength, 1);
    using Bytes = std::vector<std::uint8_t>;
    const struct {
        const char* name;
        Bytes item146, item147;   // empty: the item is not stored
        Bytes inkWeight;          // the ink-weight string's m + 1 bytes
        Bytes head;               // the head record's first two bytes
        std::uint32_t item116;    // 0: not stored, else its first field (the rows 0x31..0x36)
        Bytes weights;            // the colour-weight string's six values
    } cases[] = {
        {"nothing stored", {}, {}, {2, '2', '2'}, {0, 0}, 0, Bytes(6, '2')},
        {"all stored", {2, 7, 9, 0, 0, 0, 0, 0}, {1, 0x2A, 0, 0, 0, 0, 0, 0}, {2, 7, 9}, {1, 0x2A}, 1,
         {0x31, 0x32, 0x33, 0x34, 0x35, 0x36}},
        {"lengths that differ from the model's", {3, 7, 9, 4, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0, 0}, {2, '2', '2'}, {0, 0}, 2,
         Bytes(6, '2')},
        {"records shorter than the lengths", {2, 7}, {1}, {2, '2', '2'}, {0, 0}, 0, Bytes(6, '2')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jobblocks::testing::MemoryJobBlockHost host;
        if (!c.item146.empty()) host.registry[jobblocks::kItemIwfInfo] = c.item146;
        if (!c.item147.empty()) host.registry[jobblocks::kItemPrinterId] = c.item147;
        if (c.item116 != 0) {
            // The pre-print status refresh's record: first field, count, the first row of 32-bit
            // values (a high byte the string leaves out), the second row at 72 (0x41..).
            Bytes record(112, 0);
            record[0] = static_cast<std::uint8_t>(c.item116);
            for (int j = 0; j < 10; ++j) {
                record[8 + 4 * j] = static_cast<std::uint8_t>(0x31 + j);
                record[8 + 4 * j + 1] = 0x7F;
                record[72 + 4 * j] = static_cast<std::uint8_t>(0x41 + j);
            }
            host.registry[jobblocks::kItemHeadId] = record;
        }
        test::JobRecords records(host, s, m);
        const PRTSTRUCT* prt = records.Print();
        ASSERT_NE(prt, nullptr);
        ASSERT_NE(prt->headInfo, nullptr);
        EXPECT_EQ(prt->headInfo->version, 1);
        ASSERT_NE(prt->headInfo->data, nullptr);
        EXPECT_EQ(Bytes(prt->headInfo->data, prt->headInfo->data + 2), c.head);
        EXPECT_EQ(host.Logged(c.head[0] ? "Set head info." : "Can't set head info."), true);
        records.Release();
        const HTSTRUCT* ht = records.Halftone();
        ASSERT_NE(ht, nullptr);
        ASSERT_NE(ht->inkWeight, nullptr);
        EXPECT_EQ(Bytes(ht->inkWeight, ht->inkWeight + 3), c.inkWeight);
        ASSERT_NE(ht->colourWeight, nullptr) << "the KV470's six-colour heads";
        Bytes weight = {'C', 'W', ':', 3};
        weight.insert(weight.end(), c.weights.begin(), c.weights.end());
        weight.push_back(0xFE);
        weight.push_back(0xFF);
        weight.resize(32, 0);
        EXPECT_EQ(Bytes(ht->colourWeight, ht->colourWeight + 32), weight);
        records.Release();
        EXPECT_TRUE(host.live.empty());
    }
}

}  // namespace
}  // namespace kv::driversystem

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driversystem {
namespace {

// Writes the four margins (left, top, right, bottom) of the model file's trim-margin record at `at`.
void StoreTrimMargins(std::vector<std::uint8_t>& file, std::size_t at, const std::int32_t (&margins)[4]) {
    for (int k = 0; k < 4; ++k) modeldata::StoreU32(&file[at + 4 * k], static_cast<std::uint32_t>(margins[k]));
}

// The paper's margin block of the job data and the UI data: the settings' paper margins (the
// printed paper's trim-mode-0 margin entry), and on a roll source whose enlargement method is 1
// the trim rectangle of the paper's entry (its word 0x30). The KV470's papers name no trim-mode-0
// entry and a borderless trim rectangle, so the model file is patched: every paper's trim-mode-0
// entry is margin set 1 and its trim rectangle margin set 0, each with four distinct values.
class PaperMarginBlock : public ::testing::Test {
protected:
    void SetUp() override {
        auto& file = w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const driverui::test::ModelFileLayout layout(file);
        const std::size_t papers = layout.Count(modeldata::dat_header::kPaperCount);
        ASSERT_GE(layout.Count(modeldata::dat_header::kTrimCount), 2u);
        StoreTrimMargins(file, layout.Trim(0), kTrimRect);
        StoreTrimMargins(file, layout.Trim(1), kPaperMargins);
        for (std::uint16_t p = 0; p < papers; ++p) {
            modeldata::StoreU16(&file[layout.Paper(p) + 0x20], 1);
            modeldata::StoreU16(&file[layout.Paper(p) + 0x30], 0);
        }
        data = w.Make();
        ASSERT_TRUE(data);
    }
    static constexpr std::int32_t kTrimRect[4] = {11, 12, 13, 14};
    static constexpr std::int32_t kPaperMargins[4] = {21, 22, 23, 24};
    driverui::test::EngineWorld w;
    std::unique_ptr<driverui::CData> data;
};

TEST_F(PaperMarginBlock, FollowsTheSourceAndItsEnlargementMethod) {
    using Bits = driverui::CDevMode::Bits;
    std::int32_t a4 = 0;
    ASSERT_TRUE(data->GetPaperId(0, &a4));
    const struct {
        const char* what;
        int source;            // 0 the roll source (capability 0x400000), 1 the manual sheet source
        std::uint16_t rollOption;
        std::uint32_t marginFlags;   // the margin-flag word at 468
        const std::int32_t* block;
        bool uiMargins;        // the UI data takes the block's top and bottom
    } cases[] = {
        {"sheet source", 1, 0, 0x9, kPaperMargins, true},
        {"sheet source, enlargement method 1", 1, 1, 0x9, kPaperMargins, true},
        {"roll source", 0, 0, 0x9, kPaperMargins, true},
        {"roll source, enlargement method 1", 0, 1, 0x9, kTrimRect, true},
        {"flag 0x100: no UI margins", 1, 0, 0x109, kPaperMargins, false},
        {"without flag 0x1: no UI margins", 0, 1, 0x8, kTrimRect, false},
        {"without flag 0x8: no UI margins", 1, 0, 0x1, kPaperMargins, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data->StoreSourceIndex(c.source);
        data->SetPaperIndex(0);
        data->GetDevModeBlock()->wPaperCode = static_cast<std::uint16_t>(a4);
        data->SetRollOption(c.rollOption);
        data->SetBitsWord(Bits::State468, c.marginFlags);
        jobblocks::JobDataInputs in;
        ReadJobDataInputs(*data, &in);
        EXPECT_EQ(in.paperMargin.left, c.block[0]);
        EXPECT_EQ(in.paperMargin.top, c.block[1]);
        EXPECT_EQ(in.paperMargin.right, c.block[2]);
        EXPECT_EQ(in.paperMargin.bottom, c.block[3]);
        const jobblocks::Margins ui = jobblocks::ComputeUiDataMargins(in);
        EXPECT_EQ(ui.left, 0);
        EXPECT_EQ(ui.right, 0);
        EXPECT_EQ(ui.top, c.uiMargins ? c.block[1] : 0);
        EXPECT_EQ(ui.bottom, c.uiMargins ? c.block[3] : 0);
    }
    // A printed paper the source does not offer has no margin entry: no block.
    data->StoreSourceIndex(1);
    data->SetRollOption(0);
    data->GetDevModeBlock()->wPaperCode = 0x7FFF;
    jobblocks::JobDataInputs in;
    ReadJobDataInputs(*data, &in);
    EXPECT_EQ(in.paperMargin.top, 0);
    EXPECT_EQ(in.paperMargin.left, 0);
}

// Case A of the job data (no side margins, flag 0x8 at 468) takes the block's halves off the
// extent and sets the adjustments from it: the same job without a paper margin block differs.
TEST_F(PaperMarginBlock, CaseAOfTheJobDataTakesTheBlock) {
    using Bits = driverui::CDevMode::Bits;
    data->StoreSourceIndex(1);
    data->SetRollOption(0);
    std::int32_t a4 = 0;
    ASSERT_TRUE(data->GetPaperId(0, &a4));
    data->SetPaperIndex(0);
    data->GetDevModeBlock()->wPaperCode = static_cast<std::uint16_t>(a4);
    data->SetBitsWord(Bits::State468, 0x8);
    data->SetBitsWord(Bits::State456, 0);
    jobblocks::JobDataInputs in;
    ReadJobDataInputs(*data, &in);
    ASSERT_EQ(in.orientation, 1);
    ASSERT_GT(in.resolutionY, 0);
    jobblocks::JobDataGeometry g;
    ASSERT_TRUE(jobblocks::ComputeJobDataGeometry(in, &g));
    // Portrait, E (flag 0x100 clear): top and bottom adjustments are the block's top and bottom
    // off, left and right half its sides.
    EXPECT_EQ(g.adjustments.top, -kPaperMargins[1] * in.resolutionY / 360);
    EXPECT_EQ(g.adjustments.bottom, -kPaperMargins[3] * in.resolutionY / 360);
    EXPECT_EQ(g.adjustments.left, -(kPaperMargins[0] + kPaperMargins[2]) / 2 * in.resolutionX / 360);
    jobblocks::JobDataInputs without = in;
    without.paperMargin = {};
    jobblocks::JobDataGeometry h;
    ASSERT_TRUE(jobblocks::ComputeJobDataGeometry(without, &h));
    EXPECT_EQ(h.extent - g.extent, in.resolutionX * (kPaperMargins[0] + kPaperMargins[2]) / 360);
}

}  // namespace
}  // namespace kv::driversystem

namespace kv::driversystem {
namespace {

// The KV470 file patched for the source and trim inputs: the first trim-margin record is
// kFirst, the second kSecond; every paper names the first as its first margin set (0x1C) and
// trim rectangle (0x30) and the second as its second margin set (0x1E); the last paper (the
// user-defined size) names the second as its trim rectangle. The manual sheet source (index 1)
// takes the capability word and widest paper a case asks for.
class SourceAndTrimInputs : public ::testing::Test {
protected:
    std::unique_ptr<driverui::CData> Make(std::uint32_t sheetCaps, std::uint32_t sheetWidthTenths) {
        auto& file = w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
        const driverui::test::ModelFileLayout layout(file);
        const std::size_t papers = layout.Count(modeldata::dat_header::kPaperCount);
        StoreTrimMargins(file, layout.Trim(0), kFirst);
        StoreTrimMargins(file, layout.Trim(1), kSecond);
        for (std::uint16_t p = 0; p < papers; ++p) {
            modeldata::StoreU16(&file[layout.Paper(p) + 0x1C], 0);
            modeldata::StoreU16(&file[layout.Paper(p) + 0x1E], 1);
            modeldata::StoreU16(&file[layout.Paper(p) + 0x30], static_cast<std::uint16_t>(p + 1u == papers ? 1 : 0));
        }
        modeldata::StoreU32(&file[layout.Source(1) + 0x08], sheetCaps);
        modeldata::StoreU32(&file[layout.Source(1) + 0x20], sheetWidthTenths);
        std::unique_ptr<driverui::CData> data = w.Make();
        if (!data) return data;
        // A4 on the sheet source, portrait, no margin, paper or state flags of its own.
        using Bits = driverui::CDevMode::Bits;
        data->StoreSourceIndex(1);
        data->SetPaperIndex(0);
        std::int32_t a4 = 0;
        data->GetPaperId(0, &a4);
        data->GetDevModeBlock()->wPaperCode = static_cast<std::uint16_t>(a4);
        data->SetRollOption(0);
        for (Bits b : {Bits::State456, Bits::State468, Bits::PaperFlags888, Bits::LayoutFlags884, Bits::BindingFlags})
            data->SetBitsWord(b, 0);
        return data;
    }
    static constexpr std::int32_t kFirst[4] = {11, 12, 13, 14};
    static constexpr std::int32_t kSecond[4] = {21, 22, 23, 24};
    static constexpr std::uint32_t kKv470SheetWidth = 6096;   // 24 inch in 0.1 mm
    driverui::test::EngineWorld w;
};

// The current source's capability word and widest paper reach the job data: the roll flag
// 0x80000 takes case C (the extent is the roll width, the right adjustment what the paper
// leaves of it, layout kind bit 1), flag 0x10000 marks the image as placed by the driver.
TEST_F(SourceAndTrimInputs, TheSourcesFlagsAndRollWidthReachTheJobData) {
    const struct {
        const char* what;
        std::uint32_t caps, widthTenths;
        std::int32_t width360;   // the widest paper in 1/360 inch
        bool roll;
        std::int32_t positioned;
    } cases[] = {
        {"a sheet source", 0, kKv470SheetWidth, 8640, false, 0},
        {"roll flag, 24 inch", 0x80000, kKv470SheetWidth, 8640, true, 0},
        {"roll flag, 12 inch", 0x80000, 3048, 4320, true, 0},
        {"driver positioning", 0x10000, kKv470SheetWidth, 8640, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<driverui::CData> data = Make(c.caps, c.widthTenths);
        ASSERT_TRUE(data);
        jobblocks::JobDataInputs in;
        ReadJobDataInputs(*data, &in);
        EXPECT_EQ(in.sourceFlags, c.caps);
        EXPECT_EQ(in.sourceRollWidth, c.width360);
        ASSERT_EQ(in.orientation, 1);
        ASSERT_EQ(in.resolutionX % 360, 0) << "whole dots per 1/360 inch keep the expectations exact";
        jobblocks::JobDataGeometry g;
        ASSERT_TRUE(jobblocks::ComputeJobDataGeometry(in, &g));
        EXPECT_EQ(g.layoutKind, c.roll ? 2 : 0);
        EXPECT_EQ(g.positioned, c.positioned);
        if (c.roll) {
            EXPECT_EQ(g.extent, c.width360 * (in.resolutionX / 360));
            EXPECT_EQ(g.adjustments.right, g.extent - in.paperWidth);
        } else {
            EXPECT_EQ(g.extent, 0);
            EXPECT_EQ(g.adjustments.right, 0);
        }
        EXPECT_EQ(g.adjustments.left, 0);
    }
}

// The layout flags at 884 reach the job data, and its margins are those of the set they select
// (bit 1) and make symmetric (bit 0): the engine's selection, on either of the job data's sets.
TEST_F(SourceAndTrimInputs, TheLayoutFlagsSelectTheMarginsOfTheJobData) {
    using Bits = driverui::CDevMode::Bits;
    const struct {
        std::uint32_t flags;
        jobblocks::Margins margins;   // 1/360 inch
    } cases[] = {
        {0x0, {11, 12, 13, 14}},
        {0x2, {21, 22, 23, 24}},
        {0x3, {23, 24, 23, 24}},
        {0x1, {13, 14, 13, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("layout flags " + std::to_string(c.flags));
        std::unique_ptr<driverui::CData> data = Make(0, kKv470SheetWidth);
        ASSERT_TRUE(data);
        data->SetBitsWord(Bits::LayoutFlags884, c.flags);
        jobblocks::JobDataInputs in;
        ReadJobDataInputs(*data, &in);
        EXPECT_EQ(in.layoutFlags, c.flags);
        jobblocks::JobDataGeometry g;
        ASSERT_TRUE(jobblocks::ComputeJobDataGeometry(in, &g));
        EXPECT_EQ(g.margins.left, c.margins.left * in.resolutionX / 360);
        EXPECT_EQ(g.margins.top, c.margins.top * in.resolutionY / 360);
        EXPECT_EQ(g.margins.right, c.margins.right * in.resolutionX / 360);
        EXPECT_EQ(g.margins.bottom, c.margins.bottom * in.resolutionY / 360);
    }
}

// The builder's trim rectangle is the one the current paper's entry names; with layout code
// 0x4040 (expansion on the roll source, enlargement method 1, no capability C) it gives the trim
// reduction.
TEST_F(SourceAndTrimInputs, TheCurrentPapersTrimRectangleGivesTheTrimReduction) {
    using Bits = driverui::CDevMode::Bits;
    std::unique_ptr<driverui::CData> data = Make(0, kKv470SheetWidth);
    ASSERT_TRUE(data);
    const std::uint16_t last = static_cast<std::uint16_t>(data->PaperCount() - 1);
    const struct {
        std::uint16_t paper;
        const std::int32_t* rect;
    } cases[] = {{0, kFirst}, {1, kFirst}, {last, kSecond}};
    for (const auto& c : cases) {
        SCOPED_TRACE("paper " + std::to_string(c.paper));
        data->StoreSourceIndex(0);
        data->SetPaperIndex(c.paper);
        data->SetRollOption(1);
        data->SetBitsWord(Bits::State456, 0x4);
        jobblocks::JobSettings s;
        jobblocks::JobModel m;
        ReadJobInputs(*data, &s, &m);
        std::int32_t id = 0;
        ASSERT_TRUE(data->GetPaperId(c.paper, &id));
        EXPECT_EQ(s.currentPaperId, id);
        EXPECT_EQ(s.paperTrimRect.left, c.rect[0]);
        EXPECT_EQ(s.paperTrimRect.top, c.rect[1]);
        EXPECT_EQ(s.paperTrimRect.right, c.rect[2]);
        EXPECT_EQ(s.paperTrimRect.bottom, c.rect[3]);
        ASSERT_EQ(s.layoutCode, 0x4040);
        ASSERT_FALSE(m.HasCapability5(0x200));
        jobblocks::testing::MemoryJobBlockHost host;
        jobblocks::CVESKParam builder(host);
        const jobblocks::JobTexts t;
        std::int32_t x = 0, y = 0;
        builder.GetTrimReduction({s, m, t}, &x, &y);
        EXPECT_EQ(x, jobblocks::DotsOf(c.rect[0] + c.rect[2], s.resolutionX));
        EXPECT_EQ(y, jobblocks::DotsOf(c.rect[1] + c.rect[3], s.resolutionY));
    }
}

}  // namespace
}  // namespace kv::driversystem
