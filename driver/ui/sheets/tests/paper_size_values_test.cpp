// The paper-size list's and the borderless group's rules without windows: the source-mask bit,
// the tray suffix, the roll-cut feed mode, the duplex notice, the expansion note and the loading
// advice after a paper change (the plain notes and the table of two-tray models).
#include <gtest/gtest.h>

#include <ostream>

#include "driver/ui/sheets/PaperSizeValues.h"

namespace kv::driverui {

// GoogleTest finds this printer through argument-dependent lookup, so it has to stay in the
// namespace of LoadingNote. Moved into the unnamed namespace below it would no longer be found,
// and a failed comparison of notes would lose this readable form. It prints the fields in the
// order in which the advice cases list them.
void PrintTo(const LoadingNote& n, std::ostream* os) {
    *os << "{" << (n.plainBox ? "box" : "dialog") << " caption " << n.caption << " text " << n.text << " kind " << n.kind << "}";
}

namespace {

// The values go into the %s marks from left to right. The rows also fix what happens when the
// counts differ: a missing value leaves an empty string, a surplus one is dropped. A doubled
// percent sign stays doubled, unlike in printf.
TEST(PaperSizeValues, PlaceholdersAreFilledInOrderAndNothingElseIsAFormat) {
    struct Case { const wchar_t* pattern; std::vector<std::wstring> values; const wchar_t* text; };
    const Case cases[] = {
        {L"[%s] was chosen.%s will be off.", {L"A3", L"Borderless"}, L"[A3] was chosen.Borderless will be off."},
        {L"%s(%s)", {L"Roll Paper", L"Borderless"}, L"Roll Paper(Borderless)"},
        {L"%s and %s", {L"one"}, L"one and "},            // a placeholder past the values gives nothing
        {L"100%% %d %n %s", {L"x"}, L"100%% %d %n x"},    // no other directive is read
        {L"no placeholder", {L"unused"}, L"no placeholder"},
        {L"%s", {L"%s%n"}, L"%s%n"},                      // values are never read as patterns
        {L"trailing %", {}, L"trailing %"},
    };
    for (const Case& c : cases) {
        std::wstring text;
        // The values are handed over as a braced list, whose length is fixed when the code is
        // compiled, so the size of the vector has to choose the call. The default branch reads
        // exactly two values: a row with three would need a branch of its own.
        switch (c.values.size()) {
            case 0: text = FillPlaceholders(c.pattern, {}); break;
            case 1: text = FillPlaceholders(c.pattern, {c.values[0]}); break;
            default: text = FillPlaceholders(c.pattern, {c.values[0], c.values[1]}); break;
        }
        EXPECT_EQ(text, c.text);
    }
}

// The expected bit is 1 shifted left by twice the source, plus one for the second bit of the pair.
// Source 1 with second set gives a shift of 3, so 0x8, and source 15 with second set reaches the
// top bit, 0x80000000. Source 16 would need bit 32 of a 32-bit mask, so it must give 0, as a
// negative source must.
TEST(PaperSizeValues, SourceMaskBitsAreTwoPerSourceAndNoneOutsideTheMask) {
    struct Case { int source; bool second; std::uint32_t bit; };
    for (const Case& c : {Case{0, false, 0x1}, Case{0, true, 0x2}, Case{1, false, 0x4}, Case{1, true, 0x8},
                          Case{15, true, 0x80000000u}, Case{16, false, 0}, Case{-1, false, 0}})
        EXPECT_EQ(SourceMaskBit(c.source, c.second), c.bit) << "source " << c.source << " second " << c.second;
}

// Each row that expects 0 differs from one of the first two rows in a single input, so a failure
// points at the condition that broke. An entry that names both trays gets the upper tray's text.
TEST(PaperSizeValues, TheTraySuffixNeedsATwoTrayModelATrayedSourceAndASizeInBothTrays) {
    struct Case { bool twoTrays, trayless, trayed, both; std::uint32_t entry; int id; };
    const Case cases[] = {
        {true, false, true, true, kPaperUpperTray, kUpperTrayText},
        {true, false, true, true, kPaperLowerTray, kLowerTrayText},
        {true, false, true, true, kPaperUpperTray | kPaperLowerTray, kUpperTrayText},
        {true, false, true, true, 0, 0},                // the entry names no tray
        {false, false, true, true, kPaperUpperTray, 0},  // one tray
        {true, true, true, true, kPaperUpperTray, 0},    // capability 4
        {true, false, false, true, kPaperUpperTray, 0},  // not a tray source
        {true, false, true, false, kPaperLowerTray, 0},  // offered in one tray only
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraySuffixId(c.twoTrays, c.trayless, c.trayed, c.both, c.entry), c.id)
            << c.twoTrays << c.trayless << c.trayed << c.both << " entry " << c.entry;
}

TEST(PaperSizeValues, RollCutKindsGiveTheirFeedModes) {
    // The index is the roll-cut kind and -1 stands for no feed mode. The loop below runs over
    // exactly these six entries, so its bound has to change together with the table.
    const int expected[] = {-1, 3, 2, 2, -1, -1};
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(FeedModeForRollCut(kind), expected[kind]) << "kind " << kind;
}

// Of the three values tried, 2 alone has its own duplex text; 1 and 3 share the other one.
TEST(PaperSizeValues, DuplexNoticeAndExpansionNote) {
    EXPECT_EQ(DuplexCanceledTextId(2), 2277);
    EXPECT_EQ(DuplexCanceledTextId(1), 2278);
    EXPECT_EQ(DuplexCanceledTextId(3), 2278);
    struct Case { int before, after; bool note; };
    // The expansion note belongs to leaving 2: going from 2 to 0 or 1 shows it, while arriving at
    // 2 or staying at 0 or 1 does not.
    for (const Case& c : {Case{2, 0, true}, Case{2, 1, true}, Case{0, 2, false}, Case{1, 1, false}, Case{0, 0, false}})
        EXPECT_EQ(ShowsExpansionNote(c.before, c.after), c.note) << c.before << " -> " << c.after;
}

TEST(PaperSizeValues, TheTwoTrayTableHoldsItsTextsAndNothingOutsideIt) {
    // Rows are source cases, columns are paper cases, and 0 means no text. Read against the advice
    // cases further down, the columns are plain paper, western envelope, Japanese envelope and
    // user-defined size. Row 1, column 3 gives 2294, the text expected for a user-defined size in
    // the lower tray.
    const int table[5][4] = {{2296, 0, 0, 0}, {2297, 2299, 2276, 2294}, {2335, 0, 0, 0}, {2336, 2334, 2331, 2332}, {0, 2333, 2330, 0}};
    for (int s = 0; s < 5; ++s)
        for (int p = 0; p < 4; ++p) EXPECT_EQ(TwoTrayAdviceText(s, p), table[s][p]) << "source case " << s << " paper case " << p;
    // One step past either end, or a negative index, has to give 0 like an empty cell, so a caller
    // needs no range check of its own.
    EXPECT_EQ(TwoTrayAdviceText(5, 0), 0);
    EXPECT_EQ(TwoTrayAdviceText(0, 4), 0);
    EXPECT_EQ(TwoTrayAdviceText(-1, 0), 0);
}

// The name becomes part of the GoogleTest test name, so it must be unique in the list and hold
// letters, digits or underscores, without blanks.
struct AdviceCase {
    const char* name;
    LoadingAdviceInput in;
    // Compared as a whole, so the number and the order of the notes count too; an empty list means
    // that nothing is shown.
    std::vector<LoadingNote> notes;
};

// Sets envelopeModel together with twoTrays, so the two-tray cases all run on a model that has
// both. Fields not set here keep the defaults of LoadingAdviceInput, and a case changes them
// through With.
LoadingAdviceInput TwoTray(std::uint32_t sourceCaps, std::uint32_t entryFlags, int entryKind = 1) {
    LoadingAdviceInput in;
    in.twoTrays = in.envelopeModel = true;
    in.sourceCaps = sourceCaps;
    in.entryFlags = entryFlags;
    in.entryKind = entryKind;
    return in;
}
// The old and new flags are separate because the advice can depend on the change: a Japanese
// envelope chosen after another paper brings a note on a plain model, the same envelope chosen
// again does not.
LoadingAdviceInput OneTray(bool envelopeModel, std::uint32_t oldFlags, std::uint32_t newFlags, int entryKind = 1) {
    LoadingAdviceInput in;
    in.envelopeModel = envelopeModel;
    in.oldPaperFlags = oldFlags;
    in.newPaperFlags = newFlags;
    in.entryKind = entryKind;
    return in;
}
// Works on its own copy and returns it, so a case can adjust an input inside the initializer list.
// The edit is a plain function pointer, which means the lambdas passed here cannot capture
// anything.
LoadingAdviceInput With(LoadingAdviceInput in, void (*edit)(LoadingAdviceInput&)) {
    edit(in);
    return in;
}

class LoadingAdvice : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(LoadingAdvice, NotesShownAfterAPaperChange) { EXPECT_EQ(ChooseLoadingAdvice(GetParam().in), GetParam().notes); }

// Each expected note lists plainBox, caption, text and kind. A portrait-only paper adds its plain
// box ahead of the loading note, so both can appear for one change. In the two-tray cases the text
// comes from the table tested above, and a 0 there means no note at all: plain paper in the manual
// slot meets row 4, column 0, and shows nothing, while a western envelope there gets 2333 from
// column 1. Narrow and wide user-defined sizes share their texts and differ in kind, 10 against
// 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadingAdvice,
    ::testing::Values(
        AdviceCase{"PlainModelPlainPaper", OneTray(false, 0, 0), {}},
        AdviceCase{"PortraitOnlyPaper", OneTray(false, 0, kPaperPortraitOnly), {{true, 0, 2257, 0}}},
        AdviceCase{"JapaneseEnvelopeFromAnotherPaper", OneTray(false, 0, kPaperJapaneseEnvelope), {{false, 2275, 2276, 5}}},
        AdviceCase{"JapaneseEnvelopeAgainOnAPlainModel", OneTray(false, kPaperJapaneseEnvelope, kPaperJapaneseEnvelope), {}},
        AdviceCase{"JapaneseEnvelopeAgainOnAnEnvelopeModel", OneTray(true, kPaperJapaneseEnvelope, kPaperJapaneseEnvelope),
                   {{false, 2275, 2276, 5}}},
        AdviceCase{"WesternEnvelopeOnAnEnvelopeModel", OneTray(true, 0, 0, 2), {{false, 2298, 2299, 11}}},
        AdviceCase{"PlainPaperOnAnEnvelopeModel", OneTray(true, 0, 0, 1), {{false, 2295, 2297, 9}}},
        AdviceCase{"EntryKind4", OneTray(true, 0, 0, 4), {{false, 2295, 2297, 13}}},
        AdviceCase{"EntryKind5", OneTray(true, 0, 0, 5), {{false, 2295, 2297, 12}}},
        AdviceCase{"PlainNotesSilenced", With(OneTray(true, 0, 0, 1), [](LoadingAdviceInput& i) { i.messageFlags = kMessageNoLoadingNotes; }), {}},
        AdviceCase{"UserDefinedNarrow", With(OneTray(true, 0, 0), [](LoadingAdviceInput& i) { i.userDefined = i.narrow = true; }),
                   {{false, 2293, 2294, 10}}},
        AdviceCase{"UserDefinedWide", With(OneTray(true, 0, 0), [](LoadingAdviceInput& i) { i.userDefined = true; }),
                   {{false, 2293, 2294, 14}}},
        AdviceCase{"PaperWithoutEntry", With(OneTray(true, 0, 0), [](LoadingAdviceInput& i) { i.hasEntry = false; }), {}},
        AdviceCase{"PortraitAndPlainNote", OneTray(true, 0, kPaperPortraitOnly), {{true, 0, 2257, 0}, {false, 2295, 2297, 9}}},
        // Two-tray models: the table.
        AdviceCase{"TwoTrayUpperTrayPaper", TwoTray(kSourceTray, kPaperUpperTray), {{false, 2295, 2296, 8}}},
        AdviceCase{"TwoTrayLowerTrayPaper", TwoTray(kSourceTray, kPaperLowerTray), {{false, 2295, 2297, 9}}},
        AdviceCase{"TwoTrayWesternEnvelopeInTheLowerTray", TwoTray(kSourceTray, kPaperLowerTray, 2), {{false, 2298, 2299, 11}}},
        AdviceCase{"TwoTrayJapaneseEnvelopeInTheLowerTray",
                   With(TwoTray(kSourceTray, kPaperLowerTray), [](LoadingAdviceInput& i) { i.newPaperFlags = kPaperJapaneseEnvelope; }),
                   {{false, 2275, 2276, 5}}},
        AdviceCase{"TwoTrayUserDefinedInTheLowerTray",
                   With(TwoTray(kSourceTray, kPaperLowerTray), [](LoadingAdviceInput& i) { i.userDefined = i.narrow = true; }),
                   {{false, 2293, 2294, 10}}},
        AdviceCase{"TwoTrayTrayWithoutTrayFlags", TwoTray(kSourceTray, 0), {}},
        AdviceCase{"TwoTrayWesternEnvelopeInTheUpperTrayHasNoText", TwoTray(kSourceTray, kPaperUpperTray, 2), {}},
        AdviceCase{"TwoTrayCapability4", With(TwoTray(kSourceTray, 0), [](LoadingAdviceInput& i) { i.caps4Bit4 = true; }),
                   {{false, 2295, 2336, 9}}},
        AdviceCase{"TwoTrayRearFeeder", With(TwoTray(0x2000000, 0), [](LoadingAdviceInput& i) { i.caps4Bit2 = true; }),
                   {{false, 2295, 2335, 23}}},
        AdviceCase{"TwoTrayManualSlotJapaneseEnvelope",
                   With(TwoTray(4, 0), [](LoadingAdviceInput& i) { i.caps4Bit1 = true; i.newPaperFlags = kPaperJapaneseEnvelope; }),
                   {{false, 2275, 2330, 25}}},
        AdviceCase{"TwoTrayManualSlotWesternEnvelope", With(TwoTray(4, 0, 2), [](LoadingAdviceInput& i) { i.caps4Bit1 = true; }),
                   {{false, 2298, 2333, 24}}},
        AdviceCase{"TwoTrayManualSlotPlainPaperHasNoText", With(TwoTray(4, 0), [](LoadingAdviceInput& i) { i.caps4Bit1 = true; }), {}},
        AdviceCase{"TwoTrayBorderlessSource", TwoTray(kSourcePlainBorderless, 0), {{false, 2295, 2296, 8}}},
        AdviceCase{"TwoTraySource80000", TwoTray(0x80000, 0, 2), {{false, 2298, 2299, 11}}},
        AdviceCase{"TwoTrayOtherSource", TwoTray(0, 0), {}},
        AdviceCase{"TwoTrayPlainNotesSilenced",
                   With(TwoTray(kSourceTray, kPaperUpperTray), [](LoadingAdviceInput& i) { i.messageFlags = kMessageNoLoadingNotes; }), {}},
        AdviceCase{"TwoTrayNoEntry", With(TwoTray(kSourceTray, kPaperUpperTray), [](LoadingAdviceInput& i) { i.hasEntry = false; }), {}}),
    [](const ::testing::TestParamInfo<AdviceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::driverui
