// Source, media and printed-paper queries on the KV470 model: the current paper's index, the
// custom-size paper taking the user-defined size, the duplex kind 3 test, the duplex default
// media and the flag setters.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

class SourceQueries : public EngineTest {
protected:
    void SetUp() override { Build(); }
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
        data->StoreSourceIndex(0);
        data->SetPaperIndex(0);
        D().dwPaperFlags888 = 0;
    }
};

TEST_F(SourceQueries, CurrentPaperIndex) {
    ASSERT_GT(data->PaperCount(), 1);
    std::uint16_t i = 0xFFFF;
    data->SetPaperIndex(1);
    const int code1 = data->GetPaperCodeByIndex(1);
    EXPECT_EQ(data->GetCurrentPaperIndex(&i), 1);
    EXPECT_EQ(i, data->FindModelPaperByCode(code1)) << "the paper of wPaperIndex";
    // While fitting, the output paper counts.
    D().dwPaperFlags888 = 2;
    D().wPaperCode = static_cast<std::uint16_t>(data->GetPaperCodeByIndex(0));
    EXPECT_EQ(data->GetCurrentPaperIndex(&i), 1);
    EXPECT_EQ(i, data->FindModelPaperByCode(data->GetPaperCodeByIndex(0)));
    D().wPaperCode = 9999;
    i = 0xFFFF;
    EXPECT_EQ(data->GetCurrentPaperIndex(&i), 1) << "neither list";
    EXPECT_EQ(i, 0);
    EXPECT_EQ(data->IsSpecialFeedPaper(), 0) << "no paper, and the KV470 media lack the feed flag";
}

TEST_F(SourceQueries, CustomSizePaperTakesTheUserDefinedSize) {
    const int custom = data->FindModelPaperByCode(256);
    ASSERT_GE(custom, 0) << "the KV470 has the custom-size paper";
    struct Case { std::uint16_t unit; std::uint32_t w, h; std::int32_t ew, eh; };
    for (Case c : {Case{1, 2540, 1270, 3600, 1800}, Case{1, 2100, 2970, 2976, 4209}, Case{2, 1000, 850, 3600, 3060}}) {
        D().dmPaperSize = 256;
        D().wUserPaperUnit = c.unit;
        D().dwUserPaperWidth = c.w;
        D().dwUserPaperHeight = c.h;
        data->StoreUserPaperSize();
        std::int32_t extent[2] = {};
        data->CCfgDat::GetPaperExtent(static_cast<std::uint16_t>(custom), extent, sizeof extent);
        EXPECT_EQ(extent[0], c.ew) << c.unit << " " << c.w;
        EXPECT_EQ(extent[1], c.eh) << c.unit << " " << c.h;
    }
    // Another paper leaves the custom size alone.
    std::int32_t before[2] = {}, after[2] = {};
    data->CCfgDat::GetPaperExtent(static_cast<std::uint16_t>(custom), before, sizeof before);
    D().dmPaperSize = 9;
    D().wPaperCode = 9;
    D().dwUserPaperWidth = 100;
    data->StoreUserPaperSize();
    data->CCfgDat::GetPaperExtent(static_cast<std::uint16_t>(custom), after, sizeof after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
}

TEST_F(SourceQueries, DuplexKind3AndDefaultMedia) {
    D().dmDuplex = 2;
    D().dwBindingFlags = 0x80 | 32;
    EXPECT_EQ(data->IsDuplexKind3(), 0) << "the KV470 has no duplex feature";
    const std::uint32_t dat = modeldata::LoadU32(&File()[modeldata::file_header::kDatOffset]);
    modeldata::StoreU32(&File()[dat + modeldata::dat_header::kCaps4],
                        modeldata::LoadU32(&File()[dat + modeldata::dat_header::kCaps4]) | 0x8);
    ASSERT_NO_FATAL_FAILURE(Build());
    D().dmDuplex = 2;
    D().dwBindingFlags = 0x80 | 32;
    EXPECT_EQ(data->IsDuplexKind3(), 1);
    D().dwBindingFlags = 0x80 | 4;
    EXPECT_EQ(data->IsDuplexKind3(), 0) << "kind 2";

    std::uint32_t first = 0;
    ASSERT_TRUE(data->GetMediaNumber(0, &first));
    EXPECT_EQ(data->GetDuplexDefaultMediaId(3), first) << "other kinds: the first media type";
    for (int kind : {1, 2}) {
        const std::uint32_t id = data->GetDuplexDefaultMediaId(kind);
        for (std::uint16_t i = 0; i < data->AllMediaCount(); ++i) {
            std::uint32_t m = 0, second = 0;
            data->GetMediaNumber(i, &m);
            data->GetMediaFlags0C(i, &second);
            const bool fits = !(second & std::uint32_t(kind)) && (second & (kind == 1 ? 4u : 8u));
            if (fits) {
                EXPECT_EQ(id, m) << "kind " << kind << ": the first media type that fits";
                break;
            }
            EXPECT_NE(id, m) << "kind " << kind << ": media type " << i << " does not fit";
        }
    }
}

TEST_F(SourceQueries, FlagSettersAndRanges) {
    D().dwModeFlags436 = 0;
    data->SetModeFlag436Bit32(1);
    EXPECT_EQ(D().dwModeFlags436, 32u);
    EXPECT_EQ(data->IsModeFlag436Bit32(), 1);
    data->SetModeFlag436Bit32(0);
    EXPECT_EQ(data->IsModeFlag436Bit32(), 0);
    D().dwMessageDialogFlags = 1;
    data->SetMessageDialogFlagsBit8(1);
    EXPECT_EQ(D().dwMessageDialogFlags, 9u);
    data->SetMessageDialogFlagsBit8(0);
    EXPECT_EQ(D().dwMessageDialogFlags, 1u);
    EXPECT_EQ(data->IsMediaListFlag128(data->AllMediaCount()), 0) << "past the list";
    EXPECT_EQ(data->MediaListAllowsSourceIndex(data->AllMediaCount(), 0), 0);
    EXPECT_EQ(data->IsRollUserPaper(0), 0) << "no user-defined paper";
    EXPECT_EQ(data->IsRollMedia(data->MediaRecordCount()), 0);
    EXPECT_EQ(data->FindAlternativeForCurrentSource(), data->FindAlternativeSource(0));
}

// A source standing in for another by the model's class exclusions, on the two KV470 sources
// with their words replaced: both sheet sources unless a case makes source 1 a roll.
class SourceVariants : public EngineTest {
protected:
    void Model(std::uint32_t capsE, std::uint32_t class0, std::uint32_t class1, std::uint32_t caps1 = 0) {
        ModelFileLayout layout(File());
        const std::size_t e = layout.Dat() + modeldata::dat_header::kCaps4;
        modeldata::StoreU32(&File()[e], (modeldata::LoadU32(&File()[e]) & ~(64u | 0x10000u)) | capsE);
        modeldata::StoreU32(&File()[layout.Source(0) + 8], 0);
        modeldata::StoreU32(&File()[layout.Source(1) + 8], caps1);
        modeldata::StoreU32(&File()[layout.Source(0) + 0x0C], class0);
        modeldata::StoreU32(&File()[layout.Source(1) + 0x0C], class1);
    }
    void Build(int paperFlags = 0) {
        if (paperFlags) {
            const std::size_t at = ModelFileLayout(File()).Paper(0) + 0x14;
            modeldata::StoreU32(&File()[at], modeldata::LoadU32(&File()[at]) | static_cast<std::uint32_t>(paperFlags));
        }
        data = w.Make();
        ASSERT_TRUE(data);
        data->StoreSourceIndex(0);
        data->SetPaperIndex(0);
        std::int32_t code = 0;
        data->GetPaperId(0, &code);
        data->GetDevModeBlock()->wPaperCode = static_cast<std::uint16_t>(code);
        ASSERT_NO_FATAL_FAILURE(AutoBinDefault(false));
    }
    // Items 276 and 277 name the current media type and paper (paper 0), or another paper.
    void AutoBinDefault(bool on) {
        data->RegSetItemDword(276, data->GetCurrentMediaTypeIndex());
        data->RegSetItemDword(277, on ? 0 : 1);
        ASSERT_EQ(data->IsAutoBinDefault(), on ? 1 : 0);
    }
};

TEST_F(SourceVariants, ClassExclusions) {
    struct Case { std::uint32_t capsE, class0, class1, caps1; int paperFlags; std::uint16_t expected; const char* what; bool autoBin = false; };
    const Case cases[] = {
        {64, 64, 16, 0, 0, 1, "an automatic bin wants class 16"},
        {64, 64, 16, 0, 0, 0, "the auto-bin default wants class 8192", true},
        {64, 64, 8192, 0, 0, 1, "the auto-bin default wants class 8192", true},
        {64, 64, 64 | 16, 0, 0, 0, "the other source has the excluded class too"},
        {64, 64, 16, 0x400000, 0, 0, "the other source is a roll"},
        {64, 16, 16, 0, 0, 0, "not an automatic bin: nothing wanted"},
        {0, 64, 16, 0, 0, 0, "the model excludes nothing"},
        {0x10000, 0x20000, 0x80000, 0, 0x200000, 1, "the printed paper's 0x200000 wants 0x80000"},
        {0x10000, 0x20000, 0x80000, 0, 0x100000, 0, "0x100000 wants 0x40000, which source 1 lacks"},
        {0x10000, 0x20000, 0x40000, 0, 0x100000, 1, "0x100000 wants 0x40000"},
        {0x10000, 0x20000, 0x80000, 0, 0, 0, "a paper without either flag wants nothing"},
    };
    for (const Case& c : cases) {
        data.reset();
        w = EngineWorld();
        Model(c.capsE, c.class0, c.class1, c.caps1);
        ASSERT_NO_FATAL_FAILURE(Build(c.paperFlags));
        ASSERT_NO_FATAL_FAILURE(AutoBinDefault(c.autoBin));
        EXPECT_EQ(data->FindMatchingSourceVariant(0), c.expected) << c.what;
        EXPECT_EQ(data->FindMatchingSourceVariant(0xFFFF), c.expected) << "the current source: " << c.what;
    }
    EXPECT_EQ(data->FindMatchingSourceVariant(-1), 0xFFFF);
    EXPECT_EQ(data->FindMatchingSourceVariant(data->SourceCount()), 0xFFFF);
}

TEST_F(SourceVariants, AutoBinDefaultFeedsTheDuplexTest) {
    // The automatic bin 0 and the class-8192 source 1, which cannot print duplex kind 1.
    Model(0, 64, 8192, 0x8000000);
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(data->SourceAllowsDuplexKind(0, 1), 1) << "the auto-bin default does not hold";
    ASSERT_NO_FATAL_FAILURE(AutoBinDefault(true));
    EXPECT_EQ(data->SourceAllowsDuplexKind(0, 1), 0) << "the test moves to source 1";
    EXPECT_EQ(data->SourceAllowsDuplexKind(0, 2), 1);
    EXPECT_EQ(data->SourceAllowsDuplexKind(1, 1), 0);
}

}  // namespace
}  // namespace kv::driverui::test
