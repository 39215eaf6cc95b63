// The paper-source chain on the KV470 model with its sources and papers changed per case: index
// and bin id, the capability flags, fitting and roll options, the user-defined paper's size range
// and defaults, the duplex and orientation chains, and random setter sequences.
#include <cstring>
#include <random>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/CfgDatOps.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;
using Bits = CDevMode::Bits;

constexpr std::uint32_t kRoll = 0x400000, kDuplex = 0x100000;

class SourceChain : public EngineTest {
protected:
    // The model file, patched before the object is built.
    ModelFileLayout Layout() { return ModelFileLayout(File()); }
    std::size_t PaperRecord(std::uint16_t p) { return Layout().Paper(p); }
    std::size_t SourceRecord(std::uint16_t s) { return Layout().Source(s); }
    void Source(std::uint16_t s, std::uint32_t caps, std::uint32_t caps2 = 0) {
        modeldata::StoreU32(&File()[SourceRecord(s) + 8], caps);
        modeldata::StoreU32(&File()[SourceRecord(s) + 12], caps2);
    }
    void ModelCapsD(std::uint32_t d) { modeldata::StoreU32(&File()[Layout().CapsD()], d); }
    void PaperWord(std::uint16_t p, std::size_t at, std::uint16_t v) { modeldata::StoreU16(&File()[PaperRecord(p) + at], v); }
    void PaperDword(std::uint16_t p, std::size_t at, std::uint32_t v) { modeldata::StoreU32(&File()[PaperRecord(p) + at], v); }
    // The object on the patched model: source 0 (257), A4, simplex, one page per sheet.
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
        data->StoreSourceIndex(0);
        data->SetPaperIndex(0);
        D().wPaperCode = 9;
        D().dmDuplex = 1;
        D().dwBindingFlags = 0x10;
        D().wLayout = 1;
        D().dwPaperFlags888 = 0;
    }
};

TEST_F(SourceChain, IndexAndBinIdAgree) {
    ASSERT_NO_FATAL_FAILURE(Build());
    data->SetSourceIndex(2);
    EXPECT_EQ(D().wSourceIndex, 2);
    EXPECT_EQ(D().dmDefaultSource, 4);
    data->SetDefaultSource(999);
    EXPECT_EQ(D().wSourceIndex, 0) << "no source has 999: the default source of the media";
    EXPECT_EQ(D().dmDefaultSource, 257);
    data->SetDefaultSource(4);
    EXPECT_EQ(D().wSourceIndex, 2);
    data->SetDefaultSource(256);
    EXPECT_EQ(D().wSourceIndex, 1) << "the roll's bordered twin";
    data->SetSourceIndex(7);
    EXPECT_EQ(D().wSourceIndex, 0) << "an index past the table: the default source";
    EXPECT_EQ(D().dmDefaultSource, 257);
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
}

TEST_F(SourceChain, StateFlagsFollowTheCapabilities) {
    struct Case {
        const char* what;
        std::uint32_t caps, caps2;
        Bits word;
        std::uint32_t mask, expected;
    };
    const Case cases[] = {
        {"sheet-or-roll source", 0x4000, 0, Bits::State468, 0x1, 0x1},
        {"second flag bit 1", 0, 0x1, Bits::State468, 0x1, 0x1},
        {"neither: the roll-group bits go", 0, 0, Bits::State472, 0x1 | 0x2 | 0x8, 0},
        {"neither: 468 bits 0x1, 0x100, 0x20, 0x40 go", 0, 0, Bits::State468, 0x1 | 0x100 | 0x20 | 0x40, 0},
        {"roll kind 0x40000", 0x40000, 0, Bits::State468, 0x8, 0x8},
        {"kind 0x80000", 0x80000, 0, Bits::State468, 0x80, 0x80},
        {"a roll source marks 456 bit 4", kRoll, 0, Bits::State456, 0x4, 0x4},
        {"a sheet source clears it", 0, 0, Bits::State456, 0x4, 0},
        {"no watermark on this source", 0x10000, 0, Bits::WatermarkFlags, 0xFFFFFFFF, 0},
        {"a changed sheet-or-roll source marks 472 bit 1 (capability D 0x100)", 0x4000, 0, Bits::State472, 0x1, 0x1},
    };
    for (const Case& c : cases) {
        w = EngineWorld();
        Source(1, c.caps, c.caps2);
        ASSERT_NO_FATAL_FAILURE(Build());
        D().dwStateFlags468 = 0x1 | 0x100 | 0x20 | 0x40;
        D().dwStateFlags472 = 0x1 | 0x2 | 0x8;
        D().dwStateFlags456 = 0x4;
        D().dwWatermarkFlags = 0x3;
        data->SetSourceIndex(1);
        EXPECT_EQ(data->GetBitsWord(c.word) & c.mask, c.expected) << c.what;
    }
}

TEST_F(SourceChain, RollBinEndsScaling) {
    struct Case { const char* what; std::uint32_t capsD, caps; std::uint32_t flags; };
    const Case cases[] = {
        {"roll handling, to a roll bin", 0x308, kRoll, 0},
        {"roll handling, to a sheet bin", 0x308, 0, 0x9},
        {"no roll handling", 0x108, kRoll, 0x9},
    };
    for (const Case& c : cases) {
        w = EngineWorld();
        ModelCapsD(c.capsD);
        Source(1, c.caps);
        ASSERT_NO_FATAL_FAILURE(Build());
        D().dwPaperFlags888 = 0x9;
        D().wScale = 150;
        data->SetSourceIndex(1);
        EXPECT_EQ(D().dwPaperFlags888 & 0xF, c.flags) << c.what;
        if (c.flags == 0) {
            EXPECT_EQ(D().wScale, 100) << c.what;
        }
    }
}

TEST_F(SourceChain, SourceWithoutDocumentPaperEndsFitting) {
    Source(1, 0x2000);
    ASSERT_NO_FATAL_FAILURE(Build());
    D().dwPaperFlags888 = 0xF;
    data->SetSourceIndex(1);
    EXPECT_EQ(D().dwPaperFlags888 & 0xF, 0u);
    EXPECT_EQ(D().wPaperCode, D().dmPaperSize) << "the printed paper is the document paper again";
}

TEST_F(SourceChain, DuplexFollowsTheSource) {
    struct Case { std::uint32_t caps; std::int16_t duplex; };
    for (Case c : {Case{0, 1}, Case{kDuplex, 2}}) {
        w = EngineWorld();
        Source(0, kRoll | kDuplex);
        Source(1, c.caps);
        ASSERT_NO_FATAL_FAILURE(Build());
        D().dmDuplex = 2;
        D().dwBindingFlags = 0x10 | 0x80;
        data->SetSourceIndex(1);
        EXPECT_EQ(D().dmDuplex, c.duplex) << std::hex << c.caps;
        if (c.duplex == 1) {
            EXPECT_EQ(D().dwBindingFlags & 0x265, 0u);
        }
    }
}

TEST_F(SourceChain, SheetOrRollBinTakesTheRollOption) {
    struct Case { const char* what; std::uint32_t caps; std::uint16_t roll, trim; };
    const Case cases[] = {
        {"roll kind of 257: roll option 1, the paper's default trim", 0x4000 | 0x40000, 1, 2},
        {"sheet kind of 257: neither changes", 0x4000, 0, 0},
    };
    for (const Case& c : cases) {
        w = EngineWorld();
        ModelCapsD(0x208);  // roll handling without the 0x100 source options
        Source(0, c.caps);
        PaperWord(0, 0x2C, 3);  // A4: default trim mode 2
        ASSERT_NO_FATAL_FAILURE(Build());
        data->StoreSourceIndex(1);
        D().wRollOption = 0;
        D().wTrimMode = 0;
        data->SetDefaultSource(257);
        EXPECT_EQ(D().wSourceIndex, 0) << c.what;
        EXPECT_EQ(D().wRollOption, c.roll) << c.what;
        EXPECT_EQ(D().wTrimMode, c.trim) << c.what;
        EXPECT_EQ(data->GetPaperDefaultTrimMode(), 2) << c.what;
    }
}

TEST_F(SourceChain, FlagClassSetsTheOptionBitOnChange) {
    struct Case { std::uint32_t cls; int onChange; std::uint32_t expected; };
    const Case cases[] = {{0x100, 1, 1}, {0x100, 0, 0}, {0x200, 1, 0}, {0x200, 0, 1}, {0x300, 0, 1}, {0x400, 1, 0}};
    for (Case c : cases) {
        w = EngineWorld();
        Source(1, c.cls);
        ASSERT_NO_FATAL_FAILURE(Build());
        D().dwLayoutFlags884 = c.cls == 0x100 ? 0 : 1;
        data->SetSourceIndex(1, c.onChange);
        EXPECT_EQ(D().dwLayoutFlags884 & 1, c.expected) << std::hex << c.cls << " on change " << c.onChange;
    }
}

TEST_F(SourceChain, UserDefinedPaperWithinTheSourceRange) {
    // Source 257 takes 1016 .. 9144 x 1270 .. 180000 (0.1 mm); in 0.01 inch 400 .. 3600 wide.
    struct Case { std::uint16_t unit; std::uint32_t width; bool kept; };
    const Case cases[] = {{1, 1016, true}, {1, 1015, false}, {1, 9144, true}, {1, 9145, false},
                          {2, 400, true}, {2, 399, false}, {2, 3600, true}, {2, 3601, false}};
    for (Case c : cases) {
        w = EngineWorld();
        ASSERT_NO_FATAL_FAILURE(Build());
        data->StoreSourceIndex(2);
        data->SetPaperIndex(data->PaperCount() - 1);   // the model's user-defined size, the last paper
        D().wPaperCode = 256;
        D().wUserPaperUnit = c.unit;
        D().dwUserPaperWidth = c.width;
        D().dwUserPaperHeight = c.unit == 1 ? 3000 : 1200;
        data->SetSourceIndex(0);
        EXPECT_EQ(D().dmPaperSize, c.kept ? 256 : 9) << c.width << " in unit " << c.unit;
        EXPECT_EQ(D().dwUserPaperWidth, c.kept ? c.width : 2100u) << c.width << " in unit " << c.unit;
        EXPECT_EQ(D().wUserPaperUnit, c.kept ? c.unit : 1) << "reset in the metric locale's unit";
    }
}

TEST_F(SourceChain, UserPaperDefaultsByMeasurementAndRegion) {
    struct Case {
        const char* what;
        const char16_t *measure, *country;
        std::uint16_t paper, region;
        const char* ini;
        std::int16_t code;
        std::uint32_t width, height;
        std::uint16_t unit;
    };
    const Case cases[] = {
        {"U.S.: Letter in 0.01 inch", u"1", u"1", 2, 2, "", 1, 850, 1100, 2},
        {"metric with the INI width", u"0", u"49", 0, 1, "[ZULPaperInfo]\r\nUserDefineDefaultWidth=2976\r\n", 9, 2100, 2970, 1},
        {"metric, no region paper: the first paper, no INI", u"0", u"49", 2, 2, "[ZULPaperInfo]\r\nUserDefineDefaultWidth=720\r\n", 9, 2100, 2970, 1},
        {"another measurement: untouched", u"2", u"49", 0, 1, "", 262, 1234, 4321, 2},
    };
    for (const Case& c : cases) {
        w = EngineWorld();
        w.engine.locale[kLocaleIMeasure] = c.measure;
        w.engine.locale[kLocaleICountry] = c.country;
        PaperWord(c.paper, 0x04, c.region);
        auto& ini = w.model.files[kDriverFolder + u"TAV470.INI"];
        const std::string text = std::string("\r\n") + c.ini;
        ini.insert(ini.end(), text.begin(), text.end());
        ASSERT_NO_FATAL_FAILURE(Build());
        data->SetPaperIndex(3);
        D().wPaperCode = 262;
        D().dwUserPaperWidth = 1234;
        D().dwUserPaperHeight = 4321;
        D().wUserPaperUnit = 2;
        data->ResetUserPaperDefaults();
        EXPECT_EQ(D().dmPaperSize, c.code) << c.what;
        EXPECT_EQ(D().wPaperCode, static_cast<std::uint16_t>(c.code)) << c.what;
        EXPECT_EQ(D().dwUserPaperWidth, c.width) << c.what;
        EXPECT_EQ(D().dwUserPaperHeight, c.height) << c.what;
        EXPECT_EQ(D().wUserPaperUnit, c.unit) << c.what;
    }
}

TEST_F(SourceChain, SourceThatCannotFeedThePaperTakesTheRegionsPaper) {
    PaperDword(1, 0x10, 0x3);    // A3 on the roll only
    PaperWord(2, 0x04, 1);       // Letter: the paper of metric regions
    ASSERT_NO_FATAL_FAILURE(Build());
    data->SetPaperIndex(1);
    D().wPaperCode = 8;
    data->SetSourceIndex(1);
    EXPECT_EQ(D().dmPaperSize, 1) << "the region's entry before the first paper (A4)";
    EXPECT_EQ(D().wPaperIndex, 2);
    EXPECT_EQ(D().wPaperCode, 1);
    EXPECT_EQ(data->CheckSettingsInvariants(), 1);
}

TEST_F(SourceChain, MergedPaperMatchedToTheSource) {
    PaperDword(1, 0x10, 0x3 | 0x8);  // A3: both roles on the roll, the document paper on the sheet bin
    ASSERT_NO_FATAL_FAILURE(Build());
    data->StoreSourceIndex(1);
    DriverDevMode view = D();
    view.dmPaperSize = 8;
    data->MatchPaperToSource(view);
    EXPECT_EQ(D().dwPaperFlags888 & 0xF, 0x7u) << "A3 only as the document paper: fit to the output paper";
    EXPECT_EQ(D().wPaperCode, 9) << "printed on the source's first paper";
    D().dwPaperFlags888 = 0;
    view.dmPaperSize = 1;
    D().wPaperCode = 17;
    data->MatchPaperToSource(view);
    EXPECT_EQ(D().dwPaperFlags888, 0u) << "Letter is fed as it is";
    EXPECT_EQ(D().wPaperCode, 17);
}

TEST_F(SourceChain, PaperCapabilityResets) {
    PaperDword(0, 0x14, 0x400 | 0x20 | 0x40);
    ASSERT_NO_FATAL_FAILURE(Build());
    D().wOption760 = 2;
    D().bMediaOption2to9[6] = 1;
    data->ApplyPaperCapabilityResets(9);
    EXPECT_EQ(D().wOption760, 1);
    EXPECT_EQ(D().bMediaOption2to9[6], 0);
    D().wOption760 = 2;
    data->ApplyPaperCapabilityResets(8);
    EXPECT_EQ(D().wOption760, 2) << "A3 asks for nothing";
}

TEST_F(SourceChain, OrientationChain) {
    Source(0, kRoll | kDuplex);
    ASSERT_NO_FATAL_FAILURE(Build());
    data->SetOrientation(3);
    EXPECT_EQ(D().dmOrientation, 1) << "3 is no orientation";
    data->SetLayout(2);
    EXPECT_EQ(D().wLayoutWord874 & 0xF, 0) << "upright page: left to right";
    data->SetOrientation(2);
    EXPECT_EQ(D().wLayoutWord874 & 0xF, 2) << "the page turned: top to bottom";
    data->SetOrientation(1);
    EXPECT_EQ(D().wLayoutWord874 & 0xF, 0);
    // A booklet turned to landscape binds on edge 2.
    data->SetLayout(1);
    D().dmDuplex = 2;
    D().dwBindingFlags = 0x10 | 0x80 | 0x1;
    D().wBindingEdge = 0;
    data->SetOrientation(2);
    EXPECT_EQ(D().wBindingEdge, 2);
    EXPECT_EQ(D().dmDuplex, 2) << "a booklet stays on duplex 2";
}

TEST_F(SourceChain, StandardAndBookletDuplex) {
    Source(0, kRoll | kDuplex);
    ASSERT_NO_FATAL_FAILURE(Build());
    data->SetStandardDuplex();
    EXPECT_EQ(D().dmDuplex, 2) << "duplex off: turned on";
    EXPECT_EQ(D().dwBindingFlags & 0x80, 0x80u) << "the duplex bit follows dmDuplex";
    data->SetBookletDuplex();
    EXPECT_EQ(D().dwBindingFlags & 0x1, 0x1u);
    EXPECT_EQ(D().wLayout, 1);
    D().wBindingEdge = 1;
    D().dwBindingFlags |= 0x200;
    data->SetStandardDuplex();
    EXPECT_EQ(D().dwBindingFlags & 0x201, 0u);
    EXPECT_EQ(D().wBindingEdge, 1) << "the binding edge is kept";
    data->SetDuplex(7);
    EXPECT_EQ(D().dmDuplex, 1);
    EXPECT_EQ(D().dwBindingFlags & 0x80, 0u);
}

TEST_F(SourceChain, ManualDuplexAvailability) {
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(data->IsDuplexKind1Available(), 1);
    const std::uint8_t one[4] = {1, 0, 0, 0};
    w.engine.printerData[{kPrinterHandle, u"STMSetting"}] = {4, std::vector<std::uint8_t>(one, one + 4)};
    EXPECT_EQ(data->IsDuplexKind1Available(), 0) << "the status monitor forbids it";
    w.engine.printerData.clear();
    w = EngineWorld();
    Source(0, kRoll | 0x8000000);
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(data->IsDuplexKind1Available(), 0) << "the source forbids manual duplex";
    EXPECT_EQ(data->CurrentAllowsDuplexKind(1), 0);
    EXPECT_EQ(data->CurrentAllowsDuplexKind(2), 1);
}

TEST_F(SourceChain, SourceQueriesById) {
    ModelCapsD(0x308);
    Source(0, 0x4000 | 0x40000, 0x4 | 0x10);
    Source(2, 0x4000);
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(data->IsRollSourceId(257), 0) << "capability 0x4000 is the sheet-or-roll kind";
    EXPECT_EQ(data->IsRollSource4000(257), 1);
    EXPECT_EQ(data->IsSheetSource4000(4), 1);
    EXPECT_EQ(data->IsSource4000(4), 1);
    EXPECT_EQ(data->IsRollSourceIdEx(257), 1) << "0x40000 counts with capability D 512";
    EXPECT_EQ(data->SourceHasClass4(257), 1);
    EXPECT_EQ(data->SourceHasClass16(257), 1);
    EXPECT_EQ(data->SourceHasClass4(4), 0);
    EXPECT_EQ(data->SourceHasCap40000(4242), 0) << "no source has the id";
    EXPECT_EQ(data->GetCurrentSourceIndex(), 0);
    EXPECT_EQ(data->HasManualFeed(), 1) << "bin 4 is the manual feed";
}

// Any sequence of the chained setters, with arguments in and out of range, keeps the settings
// valid, and the same call made twice changes nothing the second time.
TEST(SourceChainProperty, RandomChainedSettersKeepTheInvariants) {
    for (const char* model : {"TAV470.DAT", "SYNMED20.DAT"}) {
        EngineWorld w;
        if (std::string(model) != "TAV470.DAT")
            w.model.files[kDriverFolder + u"TAV470.DAT"] = modeldata::test::ReadDataSetFile(model);
        auto data = w.Make();
        ASSERT_TRUE(data) << model;
        std::mt19937 rng(129);
        const int bins[] = {257, 4, 1, 2, 7, 259, 999, 0};
        for (int step = 0; step < 1500; ++step) {
            const int arg = int(rng() % 12) - 2;
            const int which = int(rng() % 9);
            auto run = [&] {
                switch (which) {
                case 0: data->SetSourceIndex(arg); break;
                case 1: data->SetDefaultSource(bins[(arg + 2) % 8]); break;
                case 2: data->SetOrientation(static_cast<std::int16_t>(arg % 3)); break;
                case 3: data->SetLayout(static_cast<std::int16_t>(arg - 5)); break;
                case 4: data->ChangeDuplex(arg % 4); break;
                case 5: data->SetPaperSize(static_cast<std::int16_t>(arg < 5 ? 9 : arg * 2)); break;
                case 6: data->SetPaperFlags(arg % 3 == 0 ? 2 : arg % 3 == 1 ? 8 : -2); break;
                case 7: data->SetStandardDuplex(); break;
                default: data->SetPaperCode(static_cast<std::uint16_t>(arg < 5 ? 8 : 256)); break;
                }
            };
            run();
            ASSERT_EQ(data->CheckSettingsInvariants(), 1) << model << " step " << step << " setter " << which << " " << arg;
            if (which == 1 || which == 2 || which == 5) {
                // From settings whose page geometry is current (a layout of 0 or 4 and above
                // stores no geometry of its own).
                data->UpdatePageLayout();
                run();
                const DriverDevMode once = *data->GetDevModeBlock();
                run();
                const auto* a = reinterpret_cast<const std::uint8_t*>(&once);
                const auto* b = reinterpret_cast<const std::uint8_t*>(data->GetDevModeBlock());
                std::size_t at = 0;
                while (at < kDevModeSize && a[at] == b[at]) ++at;
                EXPECT_EQ(at, kDevModeSize) << model << " step " << step << " setter " << which << " " << arg
                                            << " twice: byte " << at << " was " << int(a[at < kDevModeSize ? at : 0])
                                            << ", is " << int(b[at < kDevModeSize ? at : 0]);
            }
        }
    }
}

}  // namespace
}  // namespace kv::driverui::test
