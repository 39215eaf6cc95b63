// The colour-management and colour-control masks of the media-mode records, the source-option
// test, the borderless masks and state, and the colour-management pair of the fitting mode entry,
// on the KV470 model patched before it loads (roll 257 and sheet 4; every paper borderless of
// class 0; media 700, 701, 702 with one record per quality).
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::LoadU32;
using modeldata::StoreU16;
using modeldata::StoreU32;
using modeldata::test::kDriverFolder;

constexpr std::size_t kSub[3] = {modeldata::quality::kSubMode0, modeldata::quality::kSubMode1, modeldata::quality::kSubMode2};
constexpr std::size_t kManagementWord = modeldata::quality::kSubOptions + 8;
constexpr std::size_t kRuleWord = modeldata::quality::kSubOptions + 4;

// Public: the tables of cases patch the model through plain functions.
class CapsMasks : public EngineTest {
public:
    void SetUp() override { Build(); }
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
    }
    ModelFileLayout L() { return ModelFileLayout(File()); }
    void SetWord(std::size_t at, std::uint16_t v) { StoreU16(&File()[at], v); }
    void SetDword(std::size_t at, std::uint32_t v) { StoreU32(&File()[at], v); }
    void OrDword(std::size_t at, std::uint32_t v) { StoreU32(&File()[at], LoadU32(&File()[at]) | v); }
    void ClearDword(std::size_t at, std::uint32_t v) { StoreU32(&File()[at], LoadU32(&File()[at]) & ~v); }
    // Word `offset` of the colour sub-block of `colour` (0, 1, 2) in every media-mode record.
    void SetSubWordEverywhere(int colour, std::size_t offset, std::uint16_t v) {
        for (std::uint16_t r = 0; r < RecordCount(); ++r) SetWord(L().Quality(r) + kSub[colour] + offset, v);
    }
    std::uint16_t RecordCount() { return static_cast<std::uint16_t>(L().Count(modeldata::dat_header::kQualityCount)); }
    std::uint16_t PaperCount() { return static_cast<std::uint16_t>(L().Count(modeldata::dat_header::kPaperCount)); }
    std::uint16_t SourceCount() { return static_cast<std::uint16_t>(L().Count(modeldata::dat_header::kSourceCount)); }
    // The KV470 without what marks its borders: no source of borders only (0x20000), every paper of
    // borderless class 0; the cases below then add one field each.
    void WithoutBorderMarks() {
        for (std::uint16_t s = 0; s < SourceCount(); ++s) ClearDword(L().Source(s) + 8, 0x20000);
        for (std::uint16_t p = 0; p < PaperCount(); ++p) File()[L().Paper(p) + 0x2F] = 0;
    }
    std::uint16_t MediaCount() { return static_cast<std::uint16_t>(L().Count(modeldata::dat_header::kMediaCount)); }
    std::uint16_t EntryCount() {
        const std::size_t cfg = LoadU32(&File()[modeldata::file_header::kCfgOffset]);
        return static_cast<std::uint16_t>(modeldata::LoadU16(&File()[cfg + modeldata::cfg_head::kGroupA]) +
                                          modeldata::LoadU16(&File()[cfg + modeldata::cfg_head::kGroupB]) +
                                          modeldata::LoadU16(&File()[cfg + modeldata::cfg_head::kGroupC]));
    }
    std::size_t CapsA() { return L().Dat() + modeldata::dat_header::kCaps1; }
    std::size_t CapsE() { return L().Dat() + modeldata::dat_header::kCaps4; }
    // Media 700 printed with mode id 2: media-mode record 1 (records 0 to 2 are its modes 1 to 3).
    std::uint16_t UseRecord1() {
        D().dwMediaId = 700;
        D().wMediaModeId = 2;
        return data->GetCurrentMediaIndex();
    }
};

TEST_F(CapsMasks, ColourWordsComeFromTheSubBlockOfTheColourSetting) {
    const std::uint16_t record = 1;
    ASSERT_EQ(UseRecord1(), record);
    // Distinct words in the three sub-blocks of the current record, and one more bit elsewhere.
    const std::uint16_t management[3] = {0x0002, 0x0102, 0x0400}, control[3] = {0x0009, 0x0406, 0x4010};
    for (int c = 0; c < 3; ++c) {
        SetWord(L().Quality(record) + kSub[c] + kManagementWord, management[c]);
        SetWord(L().Quality(record) + kSub[c] + modeldata::quality::kSubControlModes, control[c]);
    }
    SetWord(L().Quality(static_cast<std::uint16_t>(RecordCount() - 1)) + kSub[1] + kManagementWord, 0x0200);
    ASSERT_NO_FATAL_FAILURE(Build());
    ASSERT_EQ(UseRecord1(), record);
    struct Case { std::uint16_t colour; std::uint32_t management, control; };
    for (Case c : {Case{1, 0x0102, 0x0406}, Case{0, 0x0002, 0x0009}, Case{2, 0x0400, 0x4010}, Case{3, 0, 0}}) {
        D().wColorMode = c.colour;
        EXPECT_EQ(data->GetMediaColorManagementBits(), c.management) << "colour " << c.colour;
        EXPECT_EQ(data->GetMediaColorControlBits(), c.control) << "colour " << c.colour;
    }
    // Every sub-block of every record.
    EXPECT_EQ(data->GetAllMediaColorManagementBits(), 0x0102u | 0x0002u | 0x0400u | 0x0200u);
    // A media without records has no masks.
    D().wColorMode = 1;
    D().dwMediaId = 4242;
    EXPECT_EQ(data->GetMediaColorManagementBits(), 0u);
    EXPECT_EQ(data->GetMediaColorControlBits(), 0u);
}

TEST_F(CapsMasks, TheServingRecordOfAColourIsNamedByTheCurrentRecord) {
    const std::uint16_t record = 1, other = 2;  // media 700, mode ids 2 and 3
    // Colour setting 0 of the current record is served by mode id 3.
    SetWord(L().Quality(record) + 0x34, 3);
    SetWord(L().Quality(record) + kSub[0] + modeldata::quality::kSubControlModes, 0x1);
    SetWord(L().Quality(other) + kSub[0] + modeldata::quality::kSubControlModes, 0x8);
    SetWord(L().Quality(record) + kSub[1] + modeldata::quality::kSubControlModes, 0x2);
    SetWord(L().Quality(other) + kSub[1] + modeldata::quality::kSubControlModes, 0x4);
    ASSERT_NO_FATAL_FAILURE(Build());
    ASSERT_EQ(UseRecord1(), record);
    D().wColorMode = 0;
    EXPECT_EQ(data->GetMediaColorControlBits(), 0x8u);
    D().wColorMode = 1;  // colour setting 1 is still served by the record itself
    EXPECT_EQ(data->GetMediaColorControlBits(), 0x2u);
    // A serving mode id no record has: nothing, not record 0's words.
    SetWord(L().Quality(record) + 0x34, 77);
    SetWord(L().Quality(0) + kSub[0] + modeldata::quality::kSubControlModes, 0x20);
    ASSERT_NO_FATAL_FAILURE(Build());
    UseRecord1();
    D().wColorMode = 0;
    EXPECT_EQ(data->GetMediaColorControlBits(), 0u);
}

TEST_F(CapsMasks, SourceOptionChangesOnlyUnderADefaultRule) {
    struct Case { std::uint16_t rule; bool fixedSource; int changeable; };
    const Case cases[] = {{0, false, 1}, {1, false, 0}, {2, false, 0}, {3, false, 1}, {4, false, 0}, {0, true, 0}, {3, true, 0}};
    for (const Case& c : cases) {
        SetSubWordEverywhere(1, kRuleWord, c.rule);
        if (c.fixedSource) OrDword(L().Source(0) + 0x0C, 0x200);
        else ClearDword(L().Source(0) + 0x0C, 0x200);
        ASSERT_NO_FATAL_FAILURE(Build());
        data->StoreSourceIndex(0);
        UseRecord1();
        D().wColorMode = 1;
        EXPECT_EQ(data->IsSourceOptionChangeable(), c.changeable) << "rule " << c.rule << " fixed " << c.fixedSource;
    }
}

// Borderless ------------------------------------------------------------------------------------

TEST_F(CapsMasks, BorderlessMaskOfTheModel) {
    struct Case {
        const char* what;
        void (*patch)(CapsMasks&);
        std::uint32_t all;
    };
    // The KV470 as shipped: papers of class 1 (without margins on the borderless roll) and the
    // roll's twin and the sheet feed with borders only: both kinds.
    ASSERT_NO_FATAL_FAILURE(Build());
    EXPECT_EQ(data->GetBorderlessMaskAll(), 3u) << "the KV470 prints with and without margins";
    WithoutBorderMarks();
    static const Case cases[] = {
        {"every paper of class 0", [](CapsMasks&) {}, 3},
        {"class 1", [](CapsMasks& t) { for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.File()[t.L().Paper(p) + 0x2F] = 1; }, 2},
        {"class 2", [](CapsMasks& t) { for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.File()[t.L().Paper(p) + 0x2F] = 2; }, 1},
        {"class 4", [](CapsMasks& t) { for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.File()[t.L().Paper(p) + 0x2F] = 4; }, 0},
        {"no borderless paper", [](CapsMasks& t) { for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.ClearDword(t.L().Paper(p) + 0x14, 0x400); }, 0},
        {"no borderless paper, model capability 0x800000",
         [](CapsMasks& t) {
             for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.ClearDword(t.L().Paper(p) + 0x14, 0x400);
             t.OrDword(t.CapsA(), 0x800000);
         }, 2},
        {"no borderless paper, capability 16 with a plain source and media",
         [](CapsMasks& t) {
             for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.ClearDword(t.L().Paper(p) + 0x14, 0x400);
             t.OrDword(t.CapsA(), 16);
         }, 3},
        {"a source with borders only (0x20000)", [](CapsMasks& t) {
             for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.File()[t.L().Paper(p) + 0x2F] = 1;
             t.OrDword(t.L().Source(2) + 8, 0x20000);
         }, 3},
        {"a source of option class 0x200", [](CapsMasks& t) { t.OrDword(t.L().Source(2) + 8, 0x200); }, 7},
        {"a media type of second flag 64", [](CapsMasks& t) {
             for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.ClearDword(t.L().Paper(p) + 0x14, 0x400);
             t.OrDword(t.L().MediaType(2) + 0x0C, 64);
         }, 3},
        {"a media type of flag 0x200000", [](CapsMasks& t) {
             for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.ClearDword(t.L().Paper(p) + 0x14, 0x400);
             t.OrDword(t.L().MediaType(0) + 0x08, 0x200000);
         }, 1},
        {"model capability E 0x4000", [](CapsMasks& t) {
             for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.File()[t.L().Paper(p) + 0x2F] = 1;
             t.OrDword(t.CapsE(), 0x4000);
         }, 3},
    };
    const std::vector<std::uint8_t> original = File();
    for (const Case& c : cases) {
        File() = original;
        c.patch(*this);
        ASSERT_NO_FATAL_FAILURE(Build());
        EXPECT_EQ(data->GetBorderlessMaskAll(), c.all) << c.what;
    }
}

TEST_F(CapsMasks, BorderlessStateOfTheCurrentSettings) {
    struct Case {
        const char* what;
        void (*patch)(CapsMasks&);
        void (*settings)(CapsMasks&);
        int state;
        std::uint32_t now;
    };
    // The KV470 as shipped: the sheet feed prints with borders, the borderless roll without.
    ASSERT_NO_FATAL_FAILURE(Build());
    data->StoreSourceIndex(2);
    D().dmDefaultSource = 4;
    EXPECT_EQ(data->GetBorderlessStateNow(), 1u) << "the sheet feed";
    data->StoreSourceIndex(0);
    D().dmDefaultSource = 257;
    EXPECT_EQ(data->GetBorderlessStateNow(), 2u) << "the borderless roll, A4 of class 1";
    WithoutBorderMarks();
    auto none = [](CapsMasks&) {};
    static const Case cases[] = {
        {"A4 of class 0", none, none, 3, 3},
        {"class 1", [](CapsMasks& t) { t.File()[t.L().Paper(0) + 0x2F] = 1; }, none, 2, 2},
        {"class 2", [](CapsMasks& t) { t.File()[t.L().Paper(0) + 0x2F] = 2; }, none, 1, 1},
        {"class 7", [](CapsMasks& t) { t.File()[t.L().Paper(0) + 0x2F] = 7; }, none, 0, 0},
        {"model capability 0x800000", [](CapsMasks& t) { t.OrDword(t.CapsA(), 0x800000); }, none, 2, 2},
        {"the sheet source prints with borders (0x20000)", [](CapsMasks& t) { t.OrDword(t.L().Source(2) + 8, 0x20000); }, none, 1, 1},
        {"the same on the other source", [](CapsMasks& t) { t.OrDword(t.L().Source(0) + 8, 0x20000); }, none, 3, 3},
        {"option class 0x100", [](CapsMasks& t) { t.OrDword(t.L().Source(2) + 8, 0x100); }, none, 3, 7},
        {"automatic duplex with capability E 0x4000", [](CapsMasks& t) { t.OrDword(t.CapsE(), 0x4000); },
         [](CapsMasks& t) {
             t.D().dmDuplex = 2;
             t.D().dwBindingFlags |= 4;
         }, 1, 1},
        {"duplex without the automatic bits", [](CapsMasks& t) { t.OrDword(t.CapsE(), 0x4000); },
         [](CapsMasks& t) { t.D().dmDuplex = 2; }, 3, 3},
        {"no borderless paper", [](CapsMasks& t) { for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.ClearDword(t.L().Paper(p) + 0x14, 0x400); },
         none, 1, 1},
        {"no borderless paper, capability 16, the media on the default source",
         [](CapsMasks& t) {
             for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.ClearDword(t.L().Paper(p) + 0x14, 0x400);
             t.OrDword(t.CapsA(), 16);
         }, none, 2, 2},
        {"no borderless paper, capability 16, the media not on the default source",
         [](CapsMasks& t) {
             for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.ClearDword(t.L().Paper(p) + 0x14, 0x400);
             t.OrDword(t.CapsA(), 16);
             for (std::uint16_t r = 0; r < t.RecordCount(); ++r) t.SetDword(t.L().Quality(r) + 0x10, 0x3);  // the roll only
         }, none, 3, 3},
        {"no borderless paper, a media of flag 0x200000",
         [](CapsMasks& t) {
             for (std::uint16_t p = 0; p < t.PaperCount(); ++p) t.ClearDword(t.L().Paper(p) + 0x14, 0x400);
             t.OrDword(t.CapsA(), 16);
             t.OrDword(t.L().MediaType(0) + 0x08, 0x200000);
         }, none, 1, 1},
    };
    const std::vector<std::uint8_t> original = File();
    for (const Case& c : cases) {
        File() = original;
        c.patch(*this);
        ASSERT_NO_FATAL_FAILURE(Build());
        // The sheet source (id 4) with A4.
        data->StoreSourceIndex(2);
        D().dmDefaultSource = 4;
        D().wPaperCode = 9;
        c.settings(*this);
        EXPECT_EQ(data->GetBorderlessStateNow(), c.state) << c.what;
        EXPECT_EQ(data->GetBorderlessMaskNow(), c.now) << c.what;
    }
}

// The printed paper borderless on either side: paper flag 0x400 with class 0 or 3; a paper the
// current source lacks counts as none.
TEST_F(CapsMasks, PrintedPaperBorderlessOnEitherSide) {
    struct Case { const char* what; bool flag; std::uint8_t cls; int code; int klass; int either; };
    const Case cases[] = {
        {"class 0", true, 0, 9, 0, 1},
        {"class 3", true, 3, 9, 3, 1},
        {"class 1 (no margins only)", true, 1, 9, 1, 0},
        {"class 2 (margins only)", true, 2, 9, 2, 0},
        {"class 0 without the paper flag", false, 0, 9, 0, 0},
        {"class 3 without the paper flag", false, 3, 9, 3, 0},
        {"a code no paper has", true, 0, 9999, -1, 0},
    };
    const std::vector<std::uint8_t> original = File();
    for (const Case& c : cases) {
        File() = original;
        for (std::uint16_t p = 0; p < PaperCount(); ++p) {
            File()[L().Paper(p) + 0x2F] = c.cls;
            if (c.flag) OrDword(L().Paper(p) + 0x14, 0x400);
            else ClearDword(L().Paper(p) + 0x14, 0x400);
        }
        ASSERT_NO_FATAL_FAILURE(Build());
        data->StoreSourceIndex(1);
        D().dmDefaultSource = 4;
        D().wPaperCode = static_cast<std::uint16_t>(c.code);
        EXPECT_EQ(data->GetPrintedPaperClass(), c.klass) << c.what;
        EXPECT_EQ(data->IsPrintedPaperBorderlessEither(), c.either) << c.what;
    }
}

// The colour-management pair of the fitting mode entry --------------------------------------------

class ModeEntryValues : public CapsMasks {
protected:
    // Every entry available on both sources, with words 0x10 and 0x12 of 100 + e and 200 + e.
    void SetUp() override {
        for (std::uint16_t e = 0; e < EntryCount(); ++e) {
            SetDword(L().ModeEntry(e) + 0x60, 0xF);
            SetWord(L().ModeEntry(e) + 0x10, static_cast<std::uint16_t>(100 + e));
            SetWord(L().ModeEntry(e) + 0x12, static_cast<std::uint16_t>(200 + e));
        }
        ASSERT_NO_FATAL_FAILURE(Build());
    }
    // Group A: entry 9m + 3c + q - 1 is media 700 + m, colour c, quality q (id, level and media
    // mode q). Group B: entries 27, 28, 29 are media 700, colour 1, qualities 1, 2, 3.
    void Current(std::uint16_t quality, std::uint16_t favourite, std::int16_t id, std::int16_t level, std::uint16_t colour = 1) {
        data->StoreSourceIndex(0);
        D().dwMediaId = 700;
        D().wColorMode = colour;
        D().wMediaModeId = 2;
        D().wQualityMode = quality;
        D().wFavoriteState = favourite;
        D().wModeWord328 = id;
        D().wModeWord330 = level;
    }
    struct Pair { int found; std::uint16_t a, b; };
    Pair Find() {
        Pair p{0, 0xFFFF, 0xFFFF};
        p.found = data->FindModeEntryValues(&p.a, &p.b);
        return p;
    }
};

TEST_F(ModeEntryValues, QualityEntriesByIdAndLevel) {
    struct Case { std::int16_t id, level; std::uint16_t colour; int found; std::uint16_t a, b; };
    const Case cases[] = {
        {2, 1, 1, 1, 104, 204},  // media 700, colour 1, Normal (level 1, "Standard")
        {2, 1, 0, 1, 101, 201},
        {2, 1, 2, 1, 107, 207},
        {3, 2, 1, 1, 105, 205},  // Fine, level 2 ("High Image Quality")
        {2, 3, 1, 0, 0xFFFF, 0xFFFF},  // no entry of id 2 at level 3 in the first group
        {1, 2, 1, 0, 0xFFFF, 0xFFFF},  // nor of id 1 at level 2
    };
    for (const Case& c : cases) {
        Current(1, 0, c.id, c.level, c.colour);
        const Pair p = Find();
        EXPECT_EQ(p.found, c.found) << c.id << "/" << c.level << "/" << c.colour;
        EXPECT_EQ(p.a, c.a);
        EXPECT_EQ(p.b, c.b);
    }
    // The source must be one the entry allows.
    SetDword(L().ModeEntry(4) + 0x60, 0x4);  // the sheet source only
    ASSERT_NO_FATAL_FAILURE(Build());
    Current(1, 0, 2, 1);
    EXPECT_EQ(Find().found, 0);
    data->StoreSourceIndex(1);
    EXPECT_EQ(Find().found, 1);
}

TEST_F(ModeEntryValues, FavouriteEntriesOfTheSecondGroup) {
    Current(0, 1, 2, 0);
    D().wColorControlMode = 228;  // entry 28's word 0x12
    Pair p = Find();
    EXPECT_EQ(p.found, 1);
    EXPECT_EQ(p.a, 128);
    EXPECT_EQ(p.b, 228);
    D().wColorControlMode = 229;  // entry 29 has that word but id 3
    EXPECT_EQ(Find().found, 0);
    // A special entry (kind other than 0 and 6) does not count.
    for (std::int16_t kind : {1, 6}) {
        SetWord(L().ModeEntry(28) + 0x7C, static_cast<std::uint16_t>(kind));
        ASSERT_NO_FATAL_FAILURE(Build());
        Current(0, 1, 2, 0);
        D().wColorControlMode = 228;
        EXPECT_EQ(Find().found, kind == 6 ? 1 : 0) << kind;
    }
}

TEST_F(ModeEntryValues, OtherwiseTheLowestLevelOfTheMediaMode) {
    // Entry 3 (media 700, colour 1, Speed) becomes a second entry of media mode 2 beside entry 4.
    SetWord(L().ModeEntry(3) + 0x06, 2);
    struct Case { std::uint16_t level0, level1; int found; std::uint16_t a; };
    const Case cases[] = {
        {1, 3, 1, 103}, {3, 1, 1, 104}, {2, 2, 1, 103},  // the first of equal levels
        {5, 3, 1, 104}, {4, 4, 0, 0xFFFF},                 // levels of 4 and more never count
        {0x0103, 0x0102, 1, 104},                          // only the low byte is the level
    };
    for (const Case& c : cases) {
        SetWord(L().ModeEntry(3) + 0x02, c.level0);
        SetWord(L().ModeEntry(4) + 0x02, c.level1);
        ASSERT_NO_FATAL_FAILURE(Build());
        Current(0, 0, 99, 99);  // id and level play no part
        const Pair p = Find();
        EXPECT_EQ(p.found, c.found) << c.level0 << "/" << c.level1;
        EXPECT_EQ(p.a, c.a) << c.level0 << "/" << c.level1;
    }
    // A media mode no entry has: none.
    SetWord(L().ModeEntry(3) + 0x02, 1);
    ASSERT_NO_FATAL_FAILURE(Build());
    Current(0, 0, 2, 2);
    D().wMediaModeId = 4;
    EXPECT_EQ(Find().found, 0);
}

}  // namespace
}  // namespace kv::driverui::test

namespace kv::driverui::test {
namespace {

// The media option choices (the gloss option) from bits 1, 2, 4, 8 of the option word of the
// serving record's sub-block, with the choice asked for or the word's own default; none without
// capability word B 0x400.
TEST_F(CapsMasks, MediaOptionChoicesAndTheirDefault) {
    struct Case {
        const char* what;
        bool capability;
        std::uint16_t word;
        std::uint32_t request;
        int count, selected;
    } cases[] = {
        {"no capability", false, 0x0F, 0x10, 0, 3},
        {"four choices, none asked", true, 0x0F, 0, 4, 0},
        {"the word's default: choice 2", true, 0x4F, 0, 4, 2},
        {"the last default wins", true, 0xEF, 0, 4, 3},
        {"the last choice asked for", true, 0x4F, 0x20 | 0x80, 4, 3},
        {"a choice asked for but absent", true, 0x06, 0x10, 2, 0},
        {"a default bit of an absent choice", true, 0x43, 0, 2, 0},
    };
    for (const Case& c : cases) {
        if (c.capability) OrDword(L().Dat() + modeldata::dat_header::kCaps2, 0x400);
        else ClearDword(L().Dat() + modeldata::dat_header::kCaps2, 0x400);
        SetSubWordEverywhere(0, kRuleWord, c.word);
        SetSubWordEverywhere(1, kRuleWord, c.word);
        SetSubWordEverywhere(2, kRuleWord, c.word);
        ASSERT_NO_FATAL_FAILURE(Build());
        UseRecord1();
        int selected = -1;
        std::uint32_t word = 0xFFFF;
        EXPECT_EQ(data->GetMediaOptionChoices(c.request, &selected, &word), c.count) << c.what;
        EXPECT_EQ(selected, c.selected) << c.what;
        if (c.capability) {
            EXPECT_EQ(word, c.word & 0xFFu) << c.what;
        }
    }
}

TEST_F(CapsMasks, GlossOptionFlagsOfEachColourMode) {
    const std::uint16_t words[3] = {0x0001, 0x0046, 0x000C};  // colour modes 0, 1, 2
    for (int c = 0; c < 3; ++c) SetWord(L().Quality(1) + kSub[c] + kRuleWord, words[c]);
    ASSERT_NO_FATAL_FAILURE(Build());
    for (int c = 0; c < 3; ++c) {
        std::uint32_t flags = 0xFF;
        ASSERT_EQ(data->GetGlossOptionFlags(1, c, &flags), 1) << c;
        EXPECT_EQ(flags, words[c] & 0xFu) << "colour mode " << c;
    }
    std::uint32_t flags = 7;
    EXPECT_EQ(data->GetGlossOptionFlags(RecordCount(), 1, &flags), 0) << "past the records";
    EXPECT_EQ(data->GetGlossOptionFlags(1, 3, &flags), 0) << "colour mode 3 has no sub-block";
    EXPECT_EQ(flags, 7u);
}

}  // namespace
}  // namespace kv::driverui::test
