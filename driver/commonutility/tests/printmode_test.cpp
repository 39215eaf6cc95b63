// Which correction table applies, and the cut length of a media, read from print-mode texts
// (the platform's DOM parser on Windows, the small parser natively).
#include "driver/commonutility/printmode/PrintModeSettings.h"

#include "common/ZULErrors.h"
#include "common/ZULPListReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kv::oakridge;

namespace {

// The odd entries are deliberate cases: a repeated media and quality pair, an apply without
// data_index placed between two complete ones, and paper entries with a missing, empty or repeated
// media id or an empty length. Their order is part of the expected results, so new entries belong
// where they do not come before these.
const char kSetting[] = R"(<?xml version="1.0"?>
<printmode>
  <definition/>
  <setting>
    <print_correct>
      <!-- a comment between entries -->
      <apply media_sys_id="2" quality_sys_id="2" data_index="1"/>
      <apply media_sys_id="3" quality_sys_id="3" data_index="2"/>
      <apply media_sys_id="2" quality_sys_id="2" data_index="3"/>
    </print_correct>
    <calibration>
      <apply media_sys_id="4" quality_sys_id="1" data_index="7"/>
      <apply media_sys_id="5" quality_sys_id="1"/>
      <apply media_sys_id="6" quality_sys_id="1" data_index="8"/>
    </calibration>
    <cut_length default="70" ex_printarea_max_top="30" ex_printarea_max_bottom="40">
      <paper length="99"/>
      <paper media_sys_id="" length="98"/>
      <paper media_sys_id="3" length="120"/>
      <paper media_sys_id="3" length="150"/>
      <paper media_sys_id="5" length=""/>
    </cut_length>
  </setting>
</printmode>
)";

// Keeps the reader alive for as long as the document is used, since Doc() hands out a reference to
// what the reader holds.
struct Loaded {
    CZULPListReader reader;
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    explicit Loaded(const std::string& text) { EXPECT_TRUE(reader.LoadText(text.data(), text.size())) << text; }
    const ZULXmlDocument& Doc() { return *reader.Document(); }
};

// Covers both tables and a table number that does not exist. Media 3 with quality 2 finds nothing
// although each number occurs in the table, so both must match in the same entry.
TEST(CorrectionTables, FirstMatchingApplyGivesTheIndex) {
    Loaded file(kSetting);
    const struct {
        int table, media, quality;
        bool applies;
        int index;
    } cases[] = {
        {kCorrectionTablePrintCorrect, 2, 2, true, 1},   // the first of two entries
        {kCorrectionTablePrintCorrect, 3, 3, true, 2},
        {kCorrectionTablePrintCorrect, 3, 2, false, 0},
        {kCorrectionTableCalibration, 4, 1, true, 7},
        // The entry without data_index is reached before the one of media 6: a broken table
        // applies nowhere.
        {kCorrectionTableCalibration, 6, 1, false, 0},
        {kCorrectionTableCalibration, 2, 2, false, 0},
        {3, 2, 2, false, 0},                              // no such table
    };
    for (const auto& c : cases) {
        // Starts at a value no entry has, so a finder that reports a match without storing the
        // index fails the comparison.
        int index = -5;
        EXPECT_EQ(FindCorrectionIndex(file.Doc(), c.table, c.media, c.quality, index), c.applies)
            << c.table << " " << c.media << " " << c.quality;
        if (c.applies) {
            EXPECT_EQ(index, c.index);
        }
    }
}

// Each text stops one level deeper: no setting, a setting without the table, a table without
// entries.
TEST(CorrectionTables, MissingElementsApplyNothing) {
    for (const char* text : {"<printmode><definition/></printmode>", "<printmode><setting/></printmode>",
                             "<printmode><setting><print_correct/></setting></printmode>"}) {
        Loaded file(text);
        int index = 0;
        EXPECT_FALSE(FindCorrectionIndex(file.Doc(), kCorrectionTablePrintCorrect, 2, 2, index)) << text;
    }
}

// Media 3 has lengths 120 and 150 and gets 120. Media 5 has an entry with an empty length, which
// is an error and does not fall back to the default of 70.
TEST(CutLengths, PaperEntriesAndDefaults) {
    Loaded file(kSetting);
    const struct {
        int media;
        int result;
        int cut;
    } cases[] = {
        {3, 0, 120},   // the first entry of the media
        {1, 0, 70},    // no entry: the default
        {0, 0, 70},    // entries without (or with an empty) media id are skipped
        {5, ZULERROR_EMPTY_VALUE, 0},
    };
    for (const auto& c : cases) {
        CutLength cut;
        // A mark that shows whether a failing read touched the structure: it must still be -1
        // afterwards.
        cut.cutLength = -1;
        EXPECT_EQ(ReadCutLength(file.Doc(), c.media, cut), c.result) << c.media;
        if (c.result == 0) {
            EXPECT_EQ(cut.cutLength, c.cut) << c.media;
            EXPECT_EQ(cut.printAreaMaxTop, 30);
            EXPECT_EQ(cut.printAreaMaxBottom, 40);
        } else {
            EXPECT_EQ(cut.cutLength, -1) << "unchanged on failure";
        }
    }
}

// An empty or absent attribute of cut_length gives the empty-value error even though media 1 has
// no paper entry of its own. A missing cut_length or setting element gives the system error
// instead. The root is named p here, so the reader does not depend on the root's name.
TEST(CutLengths, BrokenElements) {
    const struct {
        const char* text;
        int result;
    } cases[] = {
        {"<p><setting><cut_length default=\"70\" ex_printarea_max_top=\"\" ex_printarea_max_bottom=\"4\"/></setting></p>",
         ZULERROR_EMPTY_VALUE},
        {"<p><setting><cut_length default=\"70\" ex_printarea_max_top=\"3\"/></setting></p>", ZULERROR_EMPTY_VALUE},
        {"<p><setting><cut_length ex_printarea_max_top=\"3\" ex_printarea_max_bottom=\"4\"/></setting></p>", ZULERROR_EMPTY_VALUE},
        {"<p><setting><paper_length default=\"1\"/></setting></p>", ZULERROR_SYSTEM},
        {"<p><definition/></p>", ZULERROR_SYSTEM},
    };
    for (const auto& c : cases) {
        Loaded file(c.text);
        CutLength cut;
        EXPECT_EQ(ReadCutLength(file.Doc(), 1, cut), c.result) << c.text;
    }
}

// Leading blanks are skipped, reading stops at the first character that is not a digit, and text
// without digits gives 0. Values beyond 32 bits stop at the nearest limit instead of wrapping. The
// lowest one is written as a subtraction because 2147483648 does not fit an int.
TEST(CutLengths, DecimalTexts) {
    EXPECT_EQ(DecimalValue(L" 42"), 42);
    EXPECT_EQ(DecimalValue(L"-7x"), -7);
    EXPECT_EQ(DecimalValue(L"abc"), 0);
    EXPECT_EQ(DecimalValue(L"99999999999"), 2147483647);
    EXPECT_EQ(DecimalValue(L"-99999999999"), -2147483647 - 1);
}

}  // namespace
