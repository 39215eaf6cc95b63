// Small queries and the masks of the settings API on the KV470 model: printed-paper shape,
// alternate codes, media and mode-entry queries, colour-adjustment defaults, layout steps, source
// options and the roll mode bit.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/CfgDatOps.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

// Tests that need other capabilities put a fresh EngineWorld in w, patch the bytes of its model
// file and call Build() again. That order matters: the new settings object has to be made from the
// patched file, and a patch left in an old world would carry over into the next case.
class Queries : public EngineTest {
protected:
    void SetUp() override { Build(); }
    // ASSERT_TRUE leaves Build() alone and not the calling test, so tests that call it again wrap
    // it in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a null data.
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
        data->StoreSourceIndex(0);
        data->SetPaperIndex(0);
        // Written after the index setters so that these values stand whatever the setters stored:
        // A4, one-sided, upright. The tests change single fields from this starting point.
        D().wPaperCode = 9;
        D().dwPaperFlags888 = 0;
        D().dmDuplex = 1;
        D().dmOrientation = 1;
    }
    // Gives the byte offset of a source's record. The tests add the field offset themselves: +4 is
    // the 16-bit option mask, +8 the 32-bit capabilities, +12 the compatibility class.
    std::size_t SourceRecord(std::uint16_t s) { return ModelFileLayout(File()).Source(s); }
};

TEST_F(Queries, PrintedPaperShape) {
    struct Case { std::uint16_t code; std::uint32_t w, h; int belowTwo; };
    // The custom sizes have side ratios of 2.5, 1.0 and about 1.92. Just the last one counts, so
    // equal sides give 0 although 1.0 is below two. Codes 9 and 17 carry a zero user size, so
    // their answer must come from the code.
    const Case cases[] = {{9, 0, 0, 1}, {17, 0, 0, 1}, {256, 1000, 2500, 0}, {256, 2000, 2000, 0}, {256, 2500, 1300, 1}};
    for (Case c : cases) {
        D().wPaperCode = c.code;
        D().wUserPaperUnit = 1;
        D().dwUserPaperWidth = c.w;
        D().dwUserPaperHeight = c.h;
        EXPECT_EQ(data->IsPaperRatioBelowTwo(), c.belowTwo) << c.code << " " << c.w << " x " << c.h;
    }
    // The loop ends on the custom code 256, so A4 has to be set again. From here dmOrientation
    // alone changes the answer, and 1 stands for the sheet lying across.
    D().wPaperCode = 9;
    EXPECT_EQ(data->IsPaperLongerThanWide(), 0) << "A4 upright";
    D().dmOrientation = 2;
    EXPECT_EQ(data->IsPaperLongerThanWide(), 1) << "A4 across";
}

TEST_F(Queries, AlternateCodesAndAliases) {
    struct Case { int code, without, with; };
    // The capability changes which codes trade places: without it 0 and 12 swap and 10 stays, with
    // it 0 and 10 swap and 12 stays. Codes 1 and 41 swap under the capability alone, pairs such as
    // 35 to 37 hold either way, and an unmapped code like 77 comes back unchanged.
    const Case cases[] = {{0, 12, 10}, {1, 1, 41}, {2, 4, 4}, {4, 2, 2}, {10, 10, 0}, {12, 0, 12}, {33, 33, 34},
                          {41, 41, 1}, {35, 37, 37}, {38, 36, 36}, {43, 42, 42}, {46, 47, 47}, {49, 48, 48}, {50, 51, 51}, {77, 77, 77}};
    for (Case c : cases) EXPECT_EQ(data->MapAlternateCode(c.code), c.without) << c.code << " without capability D 0x200";
    w = EngineWorld();
    // 0x308 is 0x200 + 0x100 + 0x8, so it contains the tested bit 0x200.
    modeldata::StoreU32(&File()[ModelFileLayout(File()).CapsD()], 0x308);
    ASSERT_NO_FATAL_FAILURE(Build());
    for (Case c : cases) EXPECT_EQ(data->MapAlternateCode(c.code), c.with) << c.code << " with capability D 0x200";
    EXPECT_EQ(CData::MapCodeAlias(7), 259);
    EXPECT_EQ(CData::MapCodeAlias(256), 257);
    EXPECT_EQ(CData::MapCodeAlias(5), 5);
}

TEST_F(Queries, MediaAndModeEntries) {
    EXPECT_EQ(data->IsMediaListId(D().dwMediaId), 1);
    EXPECT_EQ(data->IsMediaListId(4242), 0);
    std::uint32_t media = 0;
    ASSERT_TRUE(data->GetModeEntryMediaId(0, &media));
    // The answer is a bit and not a number: kind 0 gives 1 << 0 = 1, which leaves 0 free to mean
    // an unknown media.
    EXPECT_EQ(data->GetModeKindBit(media), 1) << "kind 0";
    EXPECT_EQ(data->GetModeKindBit(4242), 0);
    const std::uint16_t entry = data->GetCurrentMediaTypeIndex();
    // The expected value is taken from MediaListAllowsSource, so this checks that the two methods
    // agree: 0 when the list allows the source, 50 when it does not.
    EXPECT_EQ(data->CheckMediaSource(entry, 257), data->MediaListAllowsSource(entry, 257) ? 0 : 50);
}

TEST_F(Queries, ColourAdjustmentDefaults) {
    D().wColorManagement = 0;
    // With every adjustment at zero, the single 5 put into element 3 shows which elements each
    // colour mode compares. It goes back to 0 before colour management is switched on, so the last
    // answer depends on wColorManagement alone.
    std::memset(D().sColorAdjust, 0, sizeof D().sColorAdjust);
    D().wColorMode = 0;
    EXPECT_EQ(data->IsColorAdjustDefault(), 1);
    D().sColorAdjust[3] = 5;
    EXPECT_EQ(data->IsColorAdjustDefault(), 1) << "grayscale compares the first two only";
    D().wColorMode = 1;
    EXPECT_EQ(data->IsColorAdjustDefault(), 0);
    D().sColorAdjust[3] = 0;
    EXPECT_EQ(data->IsColorAdjustDefault(), 1);
    D().wColorManagement = 2;
    EXPECT_EQ(data->IsColorAdjustDefault(), 0) << "only without colour management";
}

TEST_F(Queries, ColourBalanceByItsSum) {
    struct Case { std::uint16_t colour, management, extra; std::int16_t a3, a4, a5; int result, valid; };
    // The three values are judged together: 1 - 1 + 0 = 0 passes although two of them are moved,
    // while 2 + 0 + 0 = 2 does not. Grayscale, colour management or a set wColorBalanceExtra makes
    // the comparison not apply, and then both result and valid are 0.
    const Case cases[] = {
        {1, 0, 0, 1, -1, 0, 1, 1},   // the sums are equal
        {1, 0, 0, 2, 0, 0, 0, 1},
        {0, 0, 0, 2, 0, 0, 0, 0},    // grayscale: not compared
        {1, 2, 0, 2, 0, 0, 0, 0},
        {1, 0, 1, 2, 0, 0, 0, 0},
    };
    for (Case c : cases) {
        D().wColorMode = c.colour;
        D().wColorManagement = c.management;
        D().wColorBalanceExtra = c.extra;
        D().sColorAdjust[3] = c.a3;
        D().sColorAdjust[4] = c.a4;
        D().sColorAdjust[5] = c.a5;
        // Neither output is ever expected to be -1, so a call that left one unwritten would fail
        // the case. The return value 1 says that the question could be answered, not that the
        // balance is the default.
        int result = -1, valid = -1;
        EXPECT_EQ(data->IsColorBalanceDefault(&result, &valid, 0, 0), 1);
        EXPECT_EQ(result, c.result) << c.a3 << " " << c.a4 << " " << c.a5;
        EXPECT_EQ(valid, c.valid) << c.colour << " " << c.management << " " << c.extra;
    }
    int result = -1, valid = -1;
    EXPECT_EQ(data->IsColorBalanceDefault(&result, &valid, 1, 3), 0) << "no such favourite";
    EXPECT_EQ(data->IsFavoriteColorAdjustDefault(3), 0);
}

TEST_F(Queries, CompatibleSourcesAndFlags) {
    int sheet = 0, roll = 0, other = 0;
    // The last argument is the index of the source to start from, and the outputs are source
    // indexes with -1 for none found. The return value stays 1 even when nothing is compatible, as
    // for source 2 below, so callers must look at the outputs.
    ASSERT_EQ(data->FindCompatibleSources(&sheet, &roll, &other, 0), 1);
    EXPECT_EQ(sheet, 1) << "the borderless roll's plain variant: its bordered twin";
    EXPECT_EQ(roll, 0);
    ASSERT_EQ(data->FindCompatibleSources(&sheet, &roll, &other, 2), 1);
    EXPECT_EQ(sheet, -1) << "the sheet feed's class 0 is compatible with nothing";
    EXPECT_EQ(roll, -1);
    w = EngineWorld();
    // Clearing the capabilities turns both sources into sheet sources, and the shared class 1
    // makes them compatible. Two candidates then compete for the one sheet output, and index 1
    // wins over index 0.
    for (std::uint16_t s : {0, 1}) {
        modeldata::StoreU32(&File()[SourceRecord(s) + 8], 0);
        modeldata::StoreU32(&File()[SourceRecord(s) + 12], 1);
    }
    ASSERT_NO_FATAL_FAILURE(Build());
    ASSERT_EQ(data->FindCompatibleSources(&sheet, &roll, &other, 0), 1);
    EXPECT_EQ(sheet, 1) << "two compatible sheet sources: the higher index";
    EXPECT_EQ(roll, -1);
    EXPECT_EQ(other, -1);
    data->SetPrintableAreaFlag(1);
    EXPECT_EQ(D().dwStateFlags456 & 256, 256u);
    // The bit is set by hand first, so finding it clear afterwards proves that UpdateAutoFlag512
    // removed it.
    D().dwStateFlags456 |= 512;
    data->UpdateAutoFlag512();
    EXPECT_EQ(D().dwStateFlags456 & 512, 0u) << "the KV470 lacks capability D 2";
}

TEST_F(Queries, MarginEntryNumbersByTrimMode) {
    for (bool trimModel : {false, true}) {
        w = EngineWorld();
        auto& f = File();
        const ModelFileLayout layout(f);
        // Paper 0 gets the entry numbers 5 to 9 for trim modes 0 to 4, all different, so the
        // result shows which slot was read.
        for (int t = 0; t < 5; ++t) modeldata::StoreU16(&f[layout.Paper(0) + 0x20 + 2 * t], static_cast<std::uint16_t>(5 + t));
        if (trimModel) modeldata::StoreU32(&f[layout.Dat() + modeldata::dat_header::kCaps1], 0x8001);
        ASSERT_NO_FATAL_FAILURE(Build());
        std::int32_t entry = -1;
        // Mode 7 lies past the five slots and falls back to slot 0, giving 5. The capability makes
        // no difference here because the trim mode is passed in.
        for (int t : {0, 1, 2, 3, 4, 7}) {
            ASSERT_EQ(data->GetMarginEntryNumber(t, 0, &entry), 1);
            EXPECT_EQ(entry, t >= 1 && t <= 4 ? 5 + t : 5) << "trim mode " << t;
        }
        // GetMarginEntryIndex takes the trim mode from the settings if the model has the
        // capability: mode 3 reads 5 + 3 = 8. Without it wTrimMode is ignored and slot 0 gives 5.
        D().wTrimMode = 3;
        ASSERT_EQ(data->GetMarginEntryIndex(&entry, 0, 1), 1);
        EXPECT_EQ(entry, trimModel ? 8 : 5) << (trimModel ? "by wTrimMode" : "trim mode 0 without capability A 0x8000");
    }
}

TEST_F(Queries, LayoutStepsOfThePaper) {
    EXPECT_EQ(data->GetLayoutStepMaskNow(), 7u | 8u) << "A4: every poster, ratio below two";
    D().dmDuplex = 2;
    EXPECT_EQ(data->GetLayoutStepMaskNow(), 0u) << "duplex";
    // One-sided printing is restored first, so that the zero expected below is due to the custom
    // paper and not to duplex.
    D().dmDuplex = 1;
    data->SetPaperIndex(4);
    D().wPaperCode = 256;
    EXPECT_EQ(data->GetLayoutStepMaskNow(), 0u) << "the custom size is of class 2";
}

TEST_F(Queries, SourceOptionMask) {
    struct Case { std::uint32_t caps; std::uint32_t mask; };
    // The record holds the options 0xB in all three cases, so a zero comes from the capabilities:
    // 0x4000 is needed to offer the options, and 0x2000000 withdraws them even when 0x4000 is set.
    for (Case c : {Case{0x4000, 0xB}, Case{0x4000 | 0x2000000, 0}, Case{0, 0}}) {
        w = EngineWorld();
        modeldata::StoreU32(&File()[SourceRecord(0) + 8], c.caps);
        modeldata::StoreU16(&File()[SourceRecord(0) + 4], 0xB);
        ASSERT_NO_FATAL_FAILURE(Build());
        EXPECT_EQ(data->GetSourceOptionMaskNow(), c.mask) << std::hex << c.caps;
    }
}

TEST_F(Queries, RollModeBitNeedsACompatibleRollSource) {
    EXPECT_EQ(data->GetRollKindMaskAll(), 3u);
    data->StoreSourceIndex(1);
    EXPECT_EQ(data->GetModeBits(), 1u) << "no source is compatible with the sheet bin";
    // Both sources of class 1; mode entry 0 on both.
    w = EngineWorld();
    modeldata::StoreU32(&File()[SourceRecord(0) + 12], 1);
    modeldata::StoreU32(&File()[SourceRecord(1) + 12], 1);
    // Compatible classes are not enough: the mode entry must also be offered on the roll, and 0xF
    // in its source mask offers it on both sources.
    modeldata::StoreU32(&File()[ModelFileLayout(File()).ModeEntry(0) + 0x60], 0xF);
    ASSERT_NO_FATAL_FAILURE(Build());
    std::uint8_t entry[modeldata::kModeEntrySize];
    ASSERT_TRUE(data->GetModeEntry(0, entry, sizeof entry));
    // Loads mode entry 0 into the settings so that they match an entry the roll accepts. The
    // qualified name picks the member of CDevMode itself.
    data->CDevMode::SetPrintModeBlock(entry);
    data->StoreSourceIndex(1);
    EXPECT_EQ(data->GetModeBits(), 3u) << "the roll can take the settings";
    // XOR with a nonzero value changes the word whatever it held, so the settings no longer match
    // the entry. The roll's bit 2 drops out of 3 and leaves 1.
    D().wModeWord332 ^= 0x5A;
    EXPECT_EQ(data->GetModeBits(), 1u) << "the roll's selection check fails";
}

}  // namespace
}  // namespace kv::driverui::test

namespace kv::driverui::test {
namespace {

// The KV470 mode entries: 3k + c for media k and colour c (code 2); 9, 10, 11 media 0 colour 1
// codes 1, 2, 3; 12 media 0 colour 2 code 1.
// The KV470's mode entries: media 700 in grayscale (entries 0-2), colour (3-5) and grayscale
// printed as colour (6-8), each at Speed, Normal and Fine, then media 701 and 702 the same; its
// colour entries again as the second group (27-29), its grayscale-as-colour Speed entry as the
// third (30).
class ModeEntries : public EngineTest {
protected:
    // Every KV470 entry is offered on the sources its media takes; the source searches are tested
    // on a patched copy where only the given entries are offered (on both sources).
    void Build(std::initializer_list<std::uint16_t> onBothSources) {
        auto& f = w.model.files[kDriverFolder + u"TAV470.DAT"];
        const ModelFileLayout layout(f);
        // The masks of all entries are cleared before the listed ones are set, so an entry not in
        // the list is offered on no source. The bound 31 must match the model, which the
        // ModeEntryCount check below confirms.
        for (std::uint16_t e = 0; e < 31; ++e) modeldata::StoreU32(&f[layout.ModeEntry(e) + 0x60], 0);
        for (std::uint16_t e : onBothSources) modeldata::StoreU32(&f[layout.ModeEntry(e) + 0x60], 0xF);
        data = w.Make();
        ASSERT_TRUE(data);
        ASSERT_EQ(data->ModeEntryCount(), 31);
        std::uint32_t media = 0;
        // Media, colour mode 1 and mode word 2 together describe entry 4, the middle one of its
        // three, so the searches have a neighbour on either side.
        ASSERT_TRUE(data->GetModeEntryMediaId(4, &media));
        D().dwMediaId = media;
        D().wColorMode = 1;
        D().wModeWord328 = 2;
    }
};

TEST_F(ModeEntries, EntryOfAModeWordAndItsNeighbours) {
    // No entry is offered on any source here, yet the look-ups succeed: they go by media, colour
    // mode and mode word, not by the source masks.
    ASSERT_NO_FATAL_FAILURE(Build({}));
    EXPECT_EQ(data->FindModeEntryForValue(2), 4) << "the first group first";
    EXPECT_EQ(data->FindModeEntryForValue(1), 3);
    EXPECT_EQ(data->FindModeEntryForValue(3), 5);
    EXPECT_EQ(data->FindModeEntryForValue(9), -1);
    EXPECT_EQ(data->FindModeEntryForSettings(), 4);
    D().wColorMode = 0;
    EXPECT_EQ(data->FindModeEntryForValue(2), 1) << "the grey entry";
    EXPECT_EQ(data->FindModeEntryForValue(1), 0);
    D().wColorMode = 1;
    struct Case { int index, up, down; };
    // Entries 3, 4 and 5 form one run, so up and down add up to 2 for each of them. Entry 1 is a
    // grey entry while the settings are in colour, and it counts no neighbours.
    for (Case c : {Case{3, 2, 0}, Case{4, 1, 1}, Case{5, 0, 2}, Case{1, 0, 0}}) {
        int up = -1, down = -1;
        data->CountModeNeighbours(&up, &down, c.index);
        EXPECT_EQ(up, c.up) << c.index;
        EXPECT_EQ(down, c.down) << c.index;
    }
    EXPECT_EQ(data->IsModeEntryHidden(1), 0);
    EXPECT_EQ(data->FindFirstModeEntry80(), 4) << "media 700's default: colour, Normal";
}

TEST_F(ModeEntries, NearbyEntryTheSourceAllows) {
    ASSERT_NO_FATAL_FAILURE(Build({3, 5}));
    struct Case { int kind; int found; std::uint16_t index; };
    for (Case c : {Case{0, 1, 5}, Case{6, 1, 3}, Case{4, 1, 5}, Case{1, 1, 5}, Case{2, 0, 4}}) {
        // The index is both input and output, so it starts at 4 again for each case. When nothing
        // is found, as for kind 2, it keeps its value.
        std::uint16_t index = 4;
        EXPECT_EQ(data->FindNearbyModeEntry(c.kind, &index, 257), c.found) << "kind " << c.kind;
        EXPECT_EQ(index, c.index) << "kind " << c.kind << ": upward first";
    }
    std::uint16_t index = 4;
    EXPECT_EQ(data->FindNearbyModeEntry(15, &index, 257), 1) << "the neighbours: 5";
    EXPECT_EQ(index, 5);
    // The searches above changed just the local index, so the settings still describe entry 4,
    // whose source mask is empty. The nonzero answers differ by source code, so they should not be
    // treated as one plain failure value.
    EXPECT_EQ(data->CheckModeSource(257), 2) << "the settings' entry 4 names no source";
    EXPECT_EQ(data->CheckModeSource(259), 4);
    EXPECT_EQ(data->CheckModeSource(4), 0);
}

TEST_F(ModeEntries, SelectingTheNearbyEntry) {
    ASSERT_NO_FATAL_FAILURE(Build({4}));
    // wOption326 gives the starting point: options 1, 2 and 3 stand for entries 3, 4 and 5. Option
    // 1 starts at entry 3, which is not offered, so entry 4 is taken and its mode word 2 replaces
    // the 5. A result of 1 therefore means that the settings changed.
    D().wOption326 = 1;
    D().wModeWord328 = 5;
    EXPECT_EQ(data->SelectNearbyModeEntry(257), 1) << "from entry 3 to entry 4";
    EXPECT_EQ(D().wModeWord328, 2);
    D().wOption326 = 2;
    EXPECT_EQ(data->SelectNearbyModeEntry(257), 0) << "the settings are of that mode already";
    D().wFavoriteState = 2;
    D().wOption326 = 1;
    EXPECT_EQ(data->SelectNearbyModeEntry2(257), 0) << "a favourite's settings";
    // 15 is no option of these three entries, so the 3 read back must come from applying entry 5.
    D().wOption326 = 15;
    data->ApplyModeEntryOption(5);
    EXPECT_EQ(D().wOption326, 3);
}

}  // namespace
}  // namespace kv::driverui::test
