// The job start's plain steps over a table of job blocks: flag words, turns, tile counts, the
// roll-feed toggle, banded replay, the block copy's limits and the UI margin step.
#include "driver/gd/jobcontrol/JobContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace kv::jobcontrol {
namespace {

// Checks the steps of the job start on plain structs, with no driver module loaded. In the table
// test each row fills a block, JcCopyJobBlock makes a job of it, a monitor block is attached, and
// JcDeriveStartFlags then sets the flag words, sheet size and tile count that are compared with
// the row. The other tests call single steps on a block or a bare job: the copy's length limit,
// the banding decision, the record heap's size and the UI margins.
struct StartCase {
    const char* what;
    // Runs after the loop's defaults, so a row states only what differs from a portrait job of
    // 1000 x 2000.
    std::function<void(JCJobBlock&)> fill;
    // The low four bits reach the stamp flags unchanged, while 0x10, 0x20 and 0x40 have flags of
    // their own: 0x5F gives 0xF plus the flags for 0x10 and 0x40. Bit 1 is also a condition of the
    // roll-feed toggle.
    std::uint32_t startFlags;
    std::uint32_t monitorFlags;
    bool devmode;
    // Banding takes both a non-zero value here and a DEVMODE; rows with just one of the two expect
    // no kRunBanded.
    std::int32_t pmFlag;
    std::uint32_t run, stamp;
    std::int16_t orientation;
    // Expected size after the turns. Two pages per sheet swap 1000 x 2000 to 2000 x 1000 and set
    // orientation 2; poster kind -4 then swaps back to 1000 x 2000 and orientation 1. kLayoutTurn
    // changes the orientation alone.
    std::uint32_t printWidth, printHeight;
    std::uint16_t layoutFlags;
    // Follows m_wPosterKind even without kSettingPoster: -2 gives 9, -3 gives 16, -4 gives 2 and 0
    // gives 1.
    std::uint32_t tiles;
};

TEST(JobContext, StartFlagsAndTurns)
{
    // The roll-turn rows vary one condition at a time: feed 1 flips the toggle on a portrait
    // sheet, but not on one turned by kLayoutTurn, nor without start flag 1. The row with two
    // pages sets only m_wFeedDir2, so its flip can't come from m_wFeedDir.
    const StartCase cases[] = {
        {"plain portrait job", [](JCJobBlock&) {}, 0, 0, false, 1, 0, 0, 1, 1000, 2000, 0, 1},
        {"banded with a DEVMODE", [](JCJobBlock&) {}, 0, 0, true, 1, kRunBanded, 0, 1, 1000, 2000, 0, 1},
        {"PMFlag 0: not banded", [](JCJobBlock&) {}, 0, 0, true, 0, 0, 0, 1, 1000, 2000, 0, 1},
        {"two pages per sheet turn the sheet", [](JCJobBlock& b) { b.m_wLayoutFlags = kLayoutSeveral; b.m_wLayoutKind = 1; },
         0, 0, false, 1, 0, 0, 2, 2000, 1000, kLayoutSeveral, 1},
        {"four pages per sheet keep it", [](JCJobBlock& b) { b.m_wLayoutFlags = kLayoutSeveral | kLayoutFrames; b.m_wLayoutKind = 3; },
         0, 0, false, 1, kRunFrames, 0, 1, 1000, 2000, kLayoutSeveral | kLayoutFrames, 1},
        {"two pages then poster -4 turn back", [](JCJobBlock& b) { b.m_wLayoutFlags = kLayoutSeveral; b.m_wLayoutKind = 2; b.m_wPosterKind = -4; },
         0, 0, false, 1, 0, 0, 1, 1000, 2000, kLayoutSeveral, 2},
        {"layout flag 0x40 turns without swapping", [](JCJobBlock& b) { b.m_wLayoutFlags = kLayoutTurn; },
         0, 0, false, 1, 0, 0, 2, 1000, 2000, kLayoutTurn, 1},
        {"poster of 9 tiles with guides and marks",
         [](JCJobBlock& b) { b.m_dwSettingFlags = kSettingPoster; b.m_wPosterKind = -2; b.m_dwPosterFlags = kPosterGuides | kPosterMarks; },
         0, 0, true, 1, kRunPoster | kRunPosterGuides | kRunBanded, kStampPosterMarks, 1, 1000, 2000, 0, 9},
        {"poster tiles 4 and 16", [](JCJobBlock& b) { b.m_wPosterKind = -3; }, 0, 0, false, 1, 0, 0, 1, 1000, 2000, 0, 16},
        {"watermark under the page", [](JCJobBlock& b) { b.m_wLayoutFlags = kLayoutWatermark; b.m_byWatermarkOptions = 1; },
         0, 0, false, 1, kRunWatermark | kRunWatermarkUnder, 0, 1, 1000, 2000, kLayoutWatermark, 1},
        {"cut lines", [](JCJobBlock& b) { b.m_dwSettingFlags = kSettingCutLines; }, 0, 0, false, 1, kRunCutLines, 0, 1, 1000, 2000, 0, 1},
        {"correction mode 2", [](JCJobBlock& b) { b.m_wCorrectionMode = 2; }, 0, 0, false, 1, kRunCorrection, kStampCorrection,
         1, 1000, 2000, 0, 1},
        {"correction by setting", [](JCJobBlock& b) { b.m_dwSettingFlags = kSettingCorrection; }, 0, 0, false, 1, kRunCorrection,
         kStampCorrection | kStampCorrectionSetting, 1, 1000, 2000, 0, 1},
        {"automatic monochrome", [](JCJobBlock& b) { b.m_byColorOptions = 0x8; }, 0, 0, false, 1, kRunAutoMono, 0, 1, 1000, 2000, 0, 1},
        {"start flag 0x20 clears automatic monochrome", [](JCJobBlock& b) { b.m_byColorOptions = 0x8; }, 0x20, 0, false, 1, 0,
         kStampStart20, 1, 1000, 2000, 0, 1},
        {"start flags 1..8, 0x10, 0x40", [](JCJobBlock&) {}, 0x5F, 0, false, 1, 0, 0xF | kStampStart10 | kStampStart40, 1, 1000,
         2000, 0, 1},
        {"monitor flags and date stamps", [](JCJobBlock& b) { b.m_dwSettingFlags = kSettingDateStamp; b.m_byStampOptions = 4; },
         0, 3, false, 1, 0, kStampDateSetting | kStampMonitor0 | kStampMonitor1 | kStampDate, 1, 1000, 2000, 0, 1},
        {"roll media", [](JCJobBlock& b) { b.m_wMediaMode = 3; }, 0, 0, false, 1, kRunRoll, 0, 1, 1000, 2000, 0, 1},
        {"roll turn: feed 1 on a portrait sheet toggles 0x10",
         [](JCJobBlock& b) { b.m_wMediaMode = 3; b.m_wLayoutFlags = kLayoutRollTurn; b.m_wFeedDir = 1; },
         0x1, 0, false, 1, kRunRoll, 0x1, 1, 1000, 2000, kLayoutRollTurn | kLayoutFeedToggle, 1},
        {"roll turn: feed 1 on a landscape sheet keeps it",
         [](JCJobBlock& b) { b.m_wMediaMode = 3; b.m_wLayoutFlags = kLayoutRollTurn | kLayoutTurn; b.m_wFeedDir = 1; },
         0x1, 0, false, 1, kRunRoll, 0x1, 2, 1000, 2000, kLayoutRollTurn | kLayoutTurn, 1},
        {"roll turn with two pages reads the second feed code",
         [](JCJobBlock& b) { b.m_wMediaMode = 3; b.m_wLayoutFlags = kLayoutRollTurn | kLayoutSeveral; b.m_wLayoutKind = 2; b.m_wFeedDir2 = 1; },
         0x1, 0, false, 1, kRunRoll, 0x1, 2, 2000, 1000, kLayoutRollTurn | kLayoutSeveral | kLayoutFeedToggle, 1},
        {"roll turn needs start flag 1",
         [](JCJobBlock& b) { b.m_wMediaMode = 3; b.m_wLayoutFlags = kLayoutRollTurn; b.m_wFeedDir = 1; },
         0, 0, false, 1, kRunRoll, 0, 1, 1000, 2000, kLayoutRollTurn, 1},
    };
    for (const StartCase& c : cases) {
        JCJobBlock block{};
        block.m_wOrientation = 1;
        block.m_nPrintWidth = 1000, block.m_nPrintHeight = 2000;
        block.m_wExtraSize = static_cast<std::uint16_t>(kJobBlockMaxExtra);
        c.fill(block);
        JCMonitorBlock monitor{};
        monitor.dwFlags = c.monitorFlags;
        monitor.targetMark[0] = 0x5A;
        std::unique_ptr<CJobCon> job = JcCopyJobBlock(&block);
        ASSERT_NE(nullptr, job) << c.what;
        // Attached before the derivation, which takes stamp bits from dwFlags (3 gives both
        // monitor bits) and copies the target marks. The monitor is declared before the job and so
        // outlives it.
        job->m_pMonitor = &monitor;
        JcDeriveStartFlags(job.get(), c.startFlags, c.devmode, c.pmFlag);
        EXPECT_EQ(c.run, job->m_words.m_dwRunFlags) << c.what;
        EXPECT_EQ(c.stamp, job->m_dwStampFlags) << c.what;
        EXPECT_EQ(c.orientation, job->m_block.m_wOrientation) << c.what;
        EXPECT_EQ(c.printWidth, job->m_block.m_nPrintWidth) << c.what;
        EXPECT_EQ(c.printHeight, job->m_block.m_nPrintHeight) << c.what;
        EXPECT_EQ(c.layoutFlags, job->m_block.m_wLayoutFlags) << c.what;
        EXPECT_EQ(c.tiles, job->m_nPosterTiles) << c.what;
        EXPECT_EQ(-1, job->m_nOutputKind);
        EXPECT_EQ(0x5A, job->m_targetMark[0]) << "target marks copied";
        // The record heap is made at the start exactly when the job is not banded, so the run
        // flags have to be derived before this is asked.
        EXPECT_EQ(JcRecordHeapAtStart(*job), (c.run & kRunBanded) == 0) << c.what;
    }
}

// m_wExtraSize is the length of the variable part behind the fixed fields. Fields beyond it stay
// zero in the job, so a short block reads as one with those options off; a length past the limit
// is refused, not cut.
TEST(JobContext, BlockCopyLimits)
{
    JCJobBlock block{};
    block.m_wExtraSize = 0;
    block.m_wMediaMode = 3;       // beyond the fixed part: not copied with a variable length of 0
    block.m_dwSettingFlags = 1;
    block.m_nPrintWidth = 77;
    std::unique_ptr<CJobCon> job = JcCopyJobBlock(&block);
    ASSERT_NE(nullptr, job);
    EXPECT_EQ(77u, job->m_block.m_nPrintWidth);
    EXPECT_EQ(0, job->m_block.m_wMediaMode);
    EXPECT_EQ(0u, job->m_block.m_dwSettingFlags);
    JcDeriveStartFlags(job.get(), 0, false, 1);
    EXPECT_EQ(1u, job->m_nPosterTiles);
    EXPECT_TRUE(JcRecordHeapAtStart(*job));
    block.m_wExtraSize = static_cast<std::uint16_t>(kJobBlockMaxExtra + 1);
    EXPECT_EQ(nullptr, JcCopyJobBlock(&block)) << "a variable part that reaches the module's fields";
    EXPECT_EQ(nullptr, JcCopyJobBlock(nullptr));
}

// The checks share one job, so its flags add up. A missing PMFlag allows banding, and bits 1 and 2
// do not matter (3 still gives 1). The last check has both 0x4 and kOutputNoBands against it and
// still gives 1, because kRunPoster outranks them.
TEST(JobContext, PMFlagDecision)
{
    CJobCon job;
    EXPECT_EQ(1, JcPMFlagDecision(job, std::nullopt));
    EXPECT_EQ(0, JcPMFlagDecision(job, std::uint8_t{4})) << "PMFlag bit 0x4 switches banded replay off";
    EXPECT_EQ(1, JcPMFlagDecision(job, std::uint8_t{3}));
    job.m_block.m_dwOutputFlags = kOutputNoBands;
    EXPECT_EQ(0, JcPMFlagDecision(job, std::nullopt));
    job.m_words.m_dwRunFlags = kRunPoster;
    EXPECT_EQ(1, JcPMFlagDecision(job, std::uint8_t{4})) << "a poster job is always banded";
}

// The size is the hint plus one in MiB, lowered in steps of 4 until it fits the memory in the
// second argument, with 1 MiB as the floor. The hint is one byte, so 400 arrives as 400 - 256 =
// 144. A size equal to the memory still fits, as the last check shows.
TEST(JobContext, RecordHeapSize)
{
    constexpr std::uint64_t MiB = 1u << 20;
    EXPECT_EQ(145 * MiB, RecordHeapInitialSize(static_cast<std::uint8_t>(400), 8192 * MiB)) << "four hints of 100: 144 + 1";
    EXPECT_EQ(1 * MiB, RecordHeapInitialSize(0, 8192 * MiB));
    EXPECT_EQ(1 * MiB, RecordHeapInitialSize(2, 8192 * MiB)) << "3 MiB is below 4: 1 MiB";
    EXPECT_EQ(9 * MiB, RecordHeapInitialSize(20, 10 * MiB)) << "21 -> 17 -> 13 -> 9";
    EXPECT_EQ(1 * MiB, RecordHeapInitialSize(20, 0)) << "no memory to speak of: 1 MiB";
    EXPECT_EQ(256 * MiB, RecordHeapInitialSize(255, 256 * MiB));
}

TEST(JobContext, UiMargins)
{
    CJobCon job;
    EXPECT_FALSE(JcWantsUiMargins(job));
    job.m_block.m_dwSettingFlags = kSettingMargins;
    job.m_block.m_wLayoutFlags = kLayoutMargins;
    EXPECT_TRUE(JcWantsUiMargins(job));
    // This flag beats the setting and layout pair; kOutputUiMargins in turn beats it, although it
    // stays set for the last check.
    job.m_block.m_dwSettingFlags |= kSettingNoMargins;
    EXPECT_FALSE(JcWantsUiMargins(job));
    job.m_block.m_dwOutputFlags = kOutputUiMargins;
    EXPECT_TRUE(JcWantsUiMargins(job));
    // (0, 0, 0, 360) at 720 dpi shrink a portrait job's printable height by 720 pixels.
    job.m_block.m_wResX = job.m_block.m_wResY = 720;
    job.m_block.m_wOrientation = 1;
    job.m_block.m_nPrintWidth = 5000, job.m_block.m_nPrintHeight = 9000;
    // UI margins count 360 units to the inch: 360 * 720 / 360 = 720 pixels, and 9000 - 720 = 8280.
    JcApplyUiMargins(&job, JcUiData{0, 0, 0, 360});
    EXPECT_EQ(720, job.m_nUiMarginBottom);
    EXPECT_EQ(8280u, job.m_block.m_nPrintHeight);
    EXPECT_EQ(5000u, job.m_block.m_nPrintWidth);
    // Negative margins truncate toward zero; with f and setting 0x400000 the length is the UI's.
    job.m_block.m_dwSettingFlags = kSettingUiLength;
    job.m_block.m_wOrientation = 2;
    // At 720 dpi a unit is two pixels: -1 gives -2, and the length 7200 gives 14400. That length
    // replaces the old print width of 5000 and is not subtracted from it.
    JcApplyUiMargins(&job, JcUiData{-1, 1, 0, 0, 1, 3600, 7200});
    EXPECT_EQ(-2, job.m_nUiMarginX);
    EXPECT_EQ(2, job.m_nUiMarginY);
    EXPECT_EQ(7200, job.m_nUiWidth);
    EXPECT_EQ(14400, job.m_nUiLength);
    EXPECT_EQ(14400u, job.m_block.m_nPrintWidth) << "landscape: the width runs along the feed";
}

}  // namespace
}  // namespace kv::jobcontrol
