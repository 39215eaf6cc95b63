// The maintenance patterns the print-job SDK sends as raw jobs: the nozzle check, the
// bidirectional gap adjustment and the paper-feed adjustment, each a whole KV470 print job (job
// header with its remote-mode block, the page's raster commands, page and job trailers). The
// head's geometry and the raster commands come from the pass layout: its print-mode records
// (directory and the record of the pattern's mode) and its command writer. Plain C++: the same
// bytes in every build.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::patterns {

using Bytes = std::vector<std::uint8_t>;

// What the patterns take from the print-mode records: the head and the mode they print in.
struct PatternHead {
    int modeKey = 0;                  // the record's key (80: 720 x 720)
    int horizontalResolution = 0;     // dots per inch
    int verticalResolution = 0;       // lines per inch
    int nozzles = 0;                  // nozzles per row
    int pitchLines = 0;               // lines between neighbouring nozzles of a row
    std::int32_t startLine = 0;       // where nozzle 0 stands before the first feed
    std::vector<std::uint8_t> rowColours;   // the printer's colour code of each row
    std::vector<int> rowLineOffsets;        // lines each row sits above the lowest
    // The record's raster options, for the command writer.
    std::uint8_t modeCode = 0, dotSizeCode = 0, bitsPerDot = 0;
    std::int8_t runParameter = 0;
    std::int16_t baseUnit = 0, rowResolution = 0, columnResolution = 0;
};

// Reads the head from the print-mode directory (resource 256) and a mode's record; false with a
// message when either is damaged or the directory has no entry for the mode.
bool ReadPatternHead(const Bytes& directory, const Bytes& record, int modeKey, PatternHead* head, std::string* error);

// The print mode every pattern prints in.
inline constexpr int kPatternModeKey = 80;

// ---- The nozzle check ----------------------------------------------------------------------
// One pass of the whole head: every nozzle of every row prints one dash. The dashes of a row
// climb a staircase of kNozzleSteps steps (nozzle n on step n % kNozzleSteps), each row in a
// block of its own beside the others, so a nozzle that does not fire leaves a gap in its step.
inline constexpr int kNozzleSteps = 10;
inline constexpr int kNozzleDash = 12;       // dots of a dash
inline constexpr int kNozzleStepWidth = 16;  // dots from one step to the next
inline constexpr int kNozzleBlockGap = 64;   // dots between the rows' blocks
inline constexpr int kPatternLeft = 360;     // dots from the paper's left edge
inline constexpr int kPatternTop = 360;      // lines from the top of the page

struct Dash {
    std::int32_t line = 0;
    std::int32_t firstColumn = 0;
    std::int32_t endColumn = 0;  // one past the last dot
};
// Where nozzle `nozzle` of row `row` prints its dash on the page (rows that sit higher print
// theirs that many lines higher).
Dash NozzleCheckDash(const PatternHead& head, int row, int nozzle);

// ---- The gap adjustment ----------------------------------------------------------------------
// Bars printed in two halves: the upper half by passes from the left, the lower half by passes
// from the right, shifted by the block's offset. The block whose bars run straight through names
// the gap's correction. One set of blocks for each of the rows listed.
// Constant arrays, the same section in every object file: an inline vector's copy is aligned
// more strictly in the optimised objects than in the tests' (x86: a 16-byte section against 12),
// which the linker reports when it merges the copies.
inline constexpr std::array<int, 7> kGapOffsets = {3, 2, 1, 0, -1, -2, -3};   // dots, in the screen's order of its values 6 to -6
inline constexpr std::array<std::uint8_t, 3> kGapColours = {0x00, 0x02, 0x01};  // black, cyan, magenta
inline constexpr int kGapBars = 5;
inline constexpr int kGapBarWidth = 4;
inline constexpr int kGapBarPitch = 32;
inline constexpr int kGapBlockGap = 48;
inline constexpr int kGapColourGap = 120;

// The first column of bar `bar` of offset block `block` in colour set `set`; lower: the
// right-to-left half.
std::int32_t GapBarColumn(int set, int block, int bar, bool lower);
// The page lines of the two halves: [top, top + half) and [top + half, top + 2 half).
std::int32_t GapHalfLines(const PatternHead& head);

// ---- The paper-feed adjustment ---------------------------------------------------------------
// Blocks of two bands of black, one below the other, each band the upper half of the head's
// nozzles on every nozzle's line. Between the bands the paper is fed the band's height plus the
// block's correction (in lines): where it is right, the join keeps the bands' even line pitch.
// A constant array, as the gap adjustment's tables.
inline constexpr std::array<int, 7> kFeedCorrections = {-3, -2, -1, 0, 1, 2, 3};   // lines
inline constexpr int kFeedBandWidth = 720;   // dots
inline constexpr int kFeedBlockGap = 120;    // lines between blocks
inline constexpr std::uint8_t kFeedColour = 0x00;

struct FeedBand {
    std::int32_t firstLine = 0;  // the line of nozzle 0 of the band
    int nozzles = 0;             // nozzles 0 .. nozzles-1, pitchLines apart
};
// The two bands of block `block`.
FeedBand FeedBlockBand(const PatternHead& head, int block, int band);

// ---- The jobs ---------------------------------------------------------------------------------
// The printer's job bytes of each pattern (as the spooler hands a raw job to the printer).
Bytes NozzleCheckJob(const PatternHead& head);
Bytes GapAdjustJob(const PatternHead& head);
Bytes PaperFeedJob(const PatternHead& head);

}  // namespace kv::patterns
