// The small operations of the settings object on the KV470 model: layout and colour tables, the
// duplex option words, registry switches, mode-entry copies, fit scaling, binding units and the
// watermark defaults.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

// Each test starts with its own settings object, built in SetUp from the world w. The tests write
// DEVMODE fields straight through D() and then call one operation, so a result depends on the
// fields set just before it. A test that needs a changed model file or resource string builds a
// second world instead, because the object over w already exists by then.
class SmallOps : public EngineTest {
protected:
    void SetUp() override {
        data = w.Make();
        ASSERT_TRUE(data);
    }
    // Patches a 32-bit value of the model's dat header before the object is built.
    static void PatchDatHeader(EngineWorld& world, std::size_t at, std::uint32_t value) {
        auto& f = world.model.files[kDriverFolder + u"TAV470.DAT"];
        // The offset passed in counts from the dat part, whose start is itself stored in the file
        // header, not from the start of the file.
        const std::uint32_t dat = modeldata::LoadU32(&f[modeldata::file_header::kDatOffset]);
        modeldata::StoreU32(&f[dat + at], value);
    }
};

TEST_F(SmallOps, PosterLayoutTables) {
    struct Case { std::int16_t layout; int sheets, grid; };
    // Layouts -1 to -3 are square posters: the grid is one more than the layout's size and the
    // sheets are its square, so -2 gives 3 and 9. Layout -4 breaks the pattern with 2 sheets and
    // grid 1. Layout -5 still counts as a poster, since the sign alone decides that, but both
    // tables answer 0.
    for (Case c : {Case{1, 0, 0}, Case{2, 0, 0}, Case{-1, 4, 2}, Case{-2, 9, 3}, Case{-3, 16, 4}, Case{-4, 2, 1}, Case{-5, 0, 0}}) {
        D().wLayout = c.layout;
        EXPECT_EQ(data->GetPosterSheetCount(), c.sheets) << "layout " << c.layout;
        EXPECT_EQ(data->GetPosterGridSize(), c.grid) << "layout " << c.layout;
        EXPECT_EQ(data->IsPosterLayout(), c.layout < 0 ? 1 : 0);
    }
}

TEST_F(SmallOps, ColourPathKind) {
    struct Case { std::int16_t mode; std::uint16_t management, control; int kind; };
    // Modes 0 and 2 give kind 1 even with control 6, which gives 0 in mode 1. In mode 1,
    // management 1 gives 1 and 6 gives 2 with the same control 0; under management 0 or 2 the
    // control mode decides: 6 and 10 give 0, 8 and 9 give 2, 1 gives 1.
    for (Case c : {Case{0, 0, 6, 1}, Case{2, 1, 6, 1}, Case{1, 1, 0, 1}, Case{1, 6, 0, 2}, Case{1, 0, 6, 0},
                   Case{1, 2, 10, 0}, Case{1, 0, 8, 2}, Case{1, 2, 9, 2}, Case{1, 0, 1, 1}}) {
        D().wColorMode = c.mode;
        D().wColorManagement = c.management;
        D().wColorControlMode = c.control;
        EXPECT_EQ(data->GetColorPathKind(), c.kind) << c.mode << "/" << c.management << "/" << c.control;
    }
}

TEST_F(SmallOps, ColourProcessWord) {
    struct Case { std::int16_t mode; std::uint16_t management, control; std::uint32_t icm; std::uint16_t word; };
    // Mode 1 gives 6 with 0x100 added, hence 0x106. The added bit goes away when the control mode
    // is 1 or the ICM method is 2, as the fourth and fifth cases show.
    for (Case c : {Case{0, 0, 0, 1, 3}, Case{1, 0, 0, 1, 0x106}, Case{1, 2, 5, 1, 0x106}, Case{1, 0, 1, 1, 6},
                   Case{1, 2, 5, 2, 6}, Case{2, 0, 0, 1, 6}}) {
        D().wColorMode = c.mode;
        D().wColorManagement = c.management;
        D().wColorControlMode = c.control;
        D().dmICMMethod = c.icm;
        EXPECT_EQ(data->GetColorProcessWord(), c.word) << c.mode << "/" << c.management << "/" << c.control << "/" << c.icm;
    }
}

TEST_F(SmallOps, DuplexKindAndOption) {
    struct Case { std::int16_t duplex; std::uint32_t flags; int kind, option; };
    // One-sided printing (dmDuplex 1) gives kind 0 and option 0 whatever the flags hold. For
    // two-sided printing 0x20 wins over 0x4, so 0x24 is kind 3, and 0x40 beside 0x20 raises the
    // option from 1 to 2.
    for (Case c : {Case{1, 0x20 | 0x40, 0, 0}, Case{2, 0, 1, 0}, Case{3, 0x4, 2, 0}, Case{2, 0x24, 3, 1},
                   Case{3, 0x60, 3, 2}}) {
        D().dmDuplex = c.duplex;
        D().dwBindingFlags = c.flags;
        EXPECT_EQ(data->GetDuplexKind(), c.kind) << c.duplex << "/" << c.flags;
        EXPECT_EQ(data->GetDuplexOption(), c.option) << c.duplex << "/" << c.flags;
    }
    // dmDuplex is still 3 from the last case above, so only the flags vary in the calls that
    // follow.
    D().dwBindingFlags = 0x4;
    EXPECT_EQ(data->SetDuplexOption(2), 0) << "only with the second automatic kind";
    D().dwBindingFlags = 0x20;
    EXPECT_EQ(data->SetDuplexOption(3), 0);
    // Option 2 adds 0x40 to the 0x20 already there; option 1 takes only that bit off again.
    EXPECT_EQ(data->SetDuplexOption(2), 1);
    EXPECT_EQ(D().dwBindingFlags, 0x60u);
    EXPECT_EQ(data->SetDuplexOption(1), 1);
    EXPECT_EQ(D().dwBindingFlags, 0x20u);
}

TEST_F(SmallOps, RegistrySwitchesFallBackToTheModel) {
    EXPECT_EQ(data->GetRegistryItem185(), 1) << "a missing item 185 answers 1";
    data->Registry().SetItemDword(185, 0);
    EXPECT_EQ(data->GetRegistryItem185(), 0);
    // The start value 7 shows that a call answering 0 leaves the caller's variable alone.
    std::uint32_t v = 7;
    EXPECT_EQ(data->GetItem115Setting(&v), 0) << "capability word D lacks 16";
    EXPECT_EQ(v, 7u);
    // A stored item is enough on its own: the setting now answers although the model's capability
    // bit is still absent.
    data->Registry().SetItemDword(115, 3);
    EXPECT_EQ(data->GetItem115Setting(&v), 1);
    EXPECT_EQ(v, 3u);
    EXPECT_EQ(data->GetItem127Setting(), 0) << "capability word A lacks 0x2000000";
    data->SetItem127(1);
    EXPECT_EQ(data->GetItem127Setting(), 1);
    data->ResetItem127();
    EXPECT_EQ(data->GetItem127OrCapsE1024(), 0);
}

TEST_F(SmallOps, CopyModeEntryKeepsTheMediaOptionsCapabilityWordCKeeps) {
    for (std::uint32_t keep : {0u, 0x1u, 0x201u}) {
        // Capability word C belongs to the model file, so each mask needs a world patched before
        // its object is made.
        EngineWorld world;
        PatchDatHeader(world, modeldata::dat_header::kFlags48, keep);
        auto settings = world.Make();
        ASSERT_TRUE(settings);
        DriverDevMode& d = *settings->GetDevModeBlock();
        d.bMediaOption0 = 5;
        d.bMediaOption2to9[5] = 9;  // bMediaOption7: always replaced
        d.bMediaOption10 = 11;
        d.dwQuality = 0xDEAD;
        settings->CopyModeEntry(4);
        std::uint8_t entry[128];
        ASSERT_TRUE(settings->GetModeEntry(4, entry, sizeof entry));
        // The option bytes lie at 80 plus their number in the mode entry: 80, 87 and 90 here. Bit
        // 0x1 protects option 0 and bit 0x200 option 10; the cast is needed because option 0 is
        // signed and the entry's bytes are not.
        EXPECT_EQ(d.bMediaOption0, (keep & 0x1) ? 5 : std::int8_t(entry[80])) << "keep " << keep;
        EXPECT_EQ(d.bMediaOption10, (keep & 0x200) ? 11 : entry[90]) << "keep " << keep;
        EXPECT_EQ(d.bMediaOption2to9[5], entry[87]);
        EXPECT_EQ(d.dwQuality, modeldata::LoadU32(entry + 24)) << "the rest of the block is replaced";
    }
}

TEST_F(SmallOps, FitScaleTakesTheSmallerSideAndNeverDividesByZero) {
    D().dwPaperFlags888 = 0x2;
    D().dwResolutionX = D().dwResolutionY = 360;
    D().szArea808[0] = 1000;
    D().szArea808[1] = 2000;
    // With both rectangles zero, the scale comes from the two sizes alone.
    std::memset(D().rcArea816, 0, sizeof D().rcArea816);
    std::memset(D().rcArea832, 0, sizeof D().rcArea832);
    D().szArea848[0] = 4000;  // a0 (by y)
    D().szArea848[1] = 2000;  // a1 (by x)
    ASSERT_EQ(data->ComputeFitScale(), 1);
    EXPECT_EQ(D().wScale, 50) << "sx = 1000 * 100 / 2000, sy = 2000 * 100 / 4000";
    // Now sx = 1000 * 100 / 4000 = 25 while sy stays 50, so the smaller one shows.
    D().szArea848[1] = 4000;
    data->ComputeFitScale();
    EXPECT_EQ(D().wScale, 25);
    // Each round zeroes one divisor: the resolution, then a0, then a1. The scale is preset to 7,
    // so 100 proves that the call wrote its fallback.
    for (int zero = 0; zero < 3; ++zero) {
        D().dwResolutionX = zero == 0 ? 0 : 360;
        D().szArea848[0] = zero == 1 ? 0 : 4000;
        D().szArea848[1] = zero == 2 ? 0 : 4000;
        D().wScale = 7;
        ASSERT_EQ(data->ComputeFitScale(), 1);
        EXPECT_EQ(D().wScale, 100) << "zero case " << zero;
    }
    D().dwPaperFlags888 = 0;
    EXPECT_EQ(data->ComputeFitScale(), 0) << "only in fit-to-page mode";
}

TEST_F(SmallOps, BindingMarginUnitsAndStateFlags) {
    // The numbers fit tenths of a millimetre against hundredths of an inch: 30 / 2.54 = 11.8,
    // rounded to 12, and 12 * 2.54 = 30.48, back to 30. Converting also switches the unit that the
    // object reports.
    EXPECT_EQ(data->ConvertBindingMarginToInch(30), 12);
    EXPECT_EQ(data->IsBindingMarginInch(), 1);
    EXPECT_EQ(data->ConvertBindingMarginToMetric(12), 30);
    EXPECT_EQ(data->IsBindingMarginMetric(), 1);
    EXPECT_EQ(data->ConvertBindingMarginToInch(0), 0);
    EXPECT_EQ(data->ConvertBindingMarginToMetric(0), 0);
    D().dwStateFlags468 = 0x60;
    data->SetStateFlag468Bit256Inverse(1);
    EXPECT_EQ(D().dwStateFlags468, 0x60u) << "bit 0x100 already clear: nothing changes";
    // A real change replaces the whole word: 0x60 becomes 0x100, not 0x160. The argument is
    // inverse, so 0 sets the bit and a nonzero value such as 5 clears it.
    data->SetStateFlag468Bit256Inverse(0);
    EXPECT_EQ(D().dwStateFlags468, 0x100u);
    data->SetStateFlag468Bit256Inverse(5);
    EXPECT_EQ(D().dwStateFlags468, 0u);
}

TEST_F(SmallOps, ColourAdjustmentsInTheirOrder) {
    for (int i = 0; i < 12; ++i) data->SetColorAdjustValue(i, std::int16_t(10 + i));
    // Comparing the whole block shows that an index outside 0 to 11 writes nothing anywhere, not
    // just nothing in the two arrays.
    const DriverDevMode before = D();
    data->SetColorAdjustValue(12, 99);
    data->SetColorAdjustValue(-1, 99);
    EXPECT_EQ(std::memcmp(&before, &D(), sizeof before), 0);
    EXPECT_EQ(D().sColorAdjust[0], 10);
    EXPECT_EQ(D().sColorAdjust[5], 15);
    // The second set is not stored in index order: index 6 lands in slot 2, index 9 in slot 0
    // (value 19) and index 11 in slot 5 (value 21).
    EXPECT_EQ(D().sColorAdjustB[2], 16) << "index 6 is the second set's third value";
    EXPECT_EQ(D().sColorAdjustB[0], 19);
    EXPECT_EQ(D().sColorAdjustB[5], 21);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(data->GetColorAdjustValue(i), 10 + i);
    EXPECT_EQ(data->GetColorAdjustValue(12), 0);
}

TEST_F(SmallOps, WatermarkDefaultsTakeTheColourLetter) {
    struct Case { const char16_t* letters; std::uint32_t colour; };
    // Only the first letter counts, so "RB" gives the colour of R; an unknown letter such as Q
    // gives 0.
    for (Case c : {Case{u"RB", 0xFF0000u}, Case{u"A", 0x00FFFFu}, Case{u"Y", 0xFFFF00u}, Case{u"F", 0xFF00FFu},
                   Case{u"Q", 0u}, Case{u"", 0u}}) {
        EngineWorld world;
        // The string must be in place before Make, because the defaults are read from the new
        // object with no further call.
        world.model.strings[{kDriverFolder + u"Taviskres32.dll", 16091}] = c.letters;
        auto settings = world.Make();
        ASSERT_TRUE(settings);
        const DriverDevMode& d = *settings->GetDevModeBlock();
        EXPECT_EQ(d.dwWatermark928, c.colour) << std::string(c.letters, c.letters + std::char_traits<char16_t>::length(c.letters));
        EXPECT_EQ(d.wWatermark932, 50);
        EXPECT_EQ(d.wWatermark934, 20);
        EXPECT_EQ(d.dwWatermarkFlags, 0u);
    }
}

TEST_F(SmallOps, SourceFeedFlagsAndLookups) {
    EXPECT_EQ(data->GetSourceFeedFlags(0), 4096) << "the roll's feed kind";
    EXPECT_EQ(data->GetSourceFeedFlags(1), 4096);
    EXPECT_EQ(data->GetSourceFeedFlags(2), 1) << "the sheet feed has no feed bits";
    EXPECT_EQ(data->FindSourceIndexById(4), 2);
    // An unknown id answers index 0, which a caller cannot tell from a match on the first source.
    EXPECT_EQ(data->FindSourceIndexById(999), 0);
    D().dwMediaId = 702;
    EXPECT_EQ(data->GetCurrentMediaTypeIndex(), 2);
    // The index depends on both the media id set above and this mode id, and counts from 0.
    D().wMediaModeId = 3;
    EXPECT_EQ(data->GetCurrentMediaIndex(), 8) << "media 702 with quality 3: the ninth media-quality record";
    EXPECT_EQ(data->ValidateMediaModeCode(2), 2);
    EXPECT_EQ(data->ValidateMediaModeCode(9), 1) << "an unknown code gives the media's first record's";
    // The top bit, 0x8000, is not part of the value returned.
    D().wOption326 = 0x8123;
    EXPECT_EQ(data->GetOption326Value(), 0x123);
    EXPECT_EQ(data->CountPapersForMask(0x4, 1), 25) << "every paper on the roll";
    EXPECT_EQ(data->CountPapersForMask(0x10, 1), 20) << "all but the five wider than the sheet feed";
    EXPECT_EQ(data->CountPapersForMask(0x100, 2), 0);
}

}  // namespace
}  // namespace kv::driverui::test
