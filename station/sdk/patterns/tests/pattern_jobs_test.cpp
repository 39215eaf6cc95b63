// The maintenance patterns as the KV470 decodes them: complete jobs, the nozzle check's every
// nozzle firing once in its step (and a nozzle that does not fire leaving its step's gap, in the
// dots and in the preview), the gap adjustment's bar halves at their offsets, the paper-feed
// bands at their corrections; the installed files are the bytes this build makes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "layers/printer/job_decoder.h"
#include "layers/printer/preview_png.h"
#include "station/sdk/patterns/pattern_jobs.h"

namespace {

using kv::patterns::Bytes;
using kv::patterns::PatternHead;

// A file that can't be opened gives an empty vector and no error, so callers have to notice the
// emptiness themselves.
Bytes Read(const std::string& path)
{
    // Binary mode matters on Windows, where text mode would turn CR LF pairs into LF and change
    // the job and record bytes.
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The check is an EXPECT because a fatal ASSERT can't be used in a function that returns a value.
// After a failed read the test therefore runs on with whatever the head holds, and the message
// from the reader tells why.
PatternHead Head()
{
    const std::string dir = KV_PRINTMODE_DIR;
    PatternHead head;
    std::string error;
    EXPECT_TRUE(kv::patterns::ReadPatternHead(Read(dir + "/printmode_256.bin"),
                                              Read(dir + "/printmode_" + std::to_string(kv::patterns::kPatternModeKey) + ".bin"),
                                              kv::patterns::kPatternModeKey, &head, &error))
        << error;
    return head;
}

// A whole job through the printer's decoder, with the nozzles that do not fire.
struct Decoded {
    kv470emu::DecodedJob job;
    std::string error;
    bool ok = false;
    // Keyed by the printer's colour code, not by the row's index in the head.
    std::map<uint8_t, kv::raster::DecodedPlane> planes;
    // Counted by the page callback, apart from the decoder's own count in job.pages, so that a
    // test can hold the two against each other.
    int pages = 0;
};

// The keys of missing are colour codes and its values nozzle numbers within that colour's row.
// With the default empty map every nozzle fires.
Decoded Decode(const Bytes& bytes, const std::map<uint8_t, std::set<int>>& missing = {})
{
    Decoded d;
    // Both callbacks hold references to d and missing, which is sound because the decoder is a
    // local that ends with this call.
    kv470emu::JobDecoder decoder(
        [&](uint8_t mode, kv470emu::HeadFacts* facts) {
            if (!kv470emu::Kv470HeadFacts(mode, facts)) return false;
            // Set after the facts are filled in, so that filling them cannot overwrite the list.
            facts->missingNozzles = missing;
            return true;
        },
        [&](kv470emu::DecodedPage& page) {
            ++d.pages;
            // The planes are copied because the result outlives the decoder. A page without a
            // raster leaves the earlier planes in place, and of several pages the last one with a
            // raster stays.
            if (page.raster) d.planes = page.raster->planes;
        });
    // In pieces, as the spooler hands them over.
    bool fed = true;
    // The last piece is whatever remains: 10000 bytes go in as 4096, 4096 and 1808. The loop stops
    // at the first piece the decoder refuses.
    for (size_t at = 0; at < bytes.size() && fed; at += 4096)
        fed = decoder.Feed(bytes.data() + at, std::min<size_t>(4096, bytes.size() - at));
    // Finish is skipped once a piece was refused. Error and job are read in either case, so a
    // failed decode can still be reported by the caller.
    d.ok = fed && decoder.Finish();
    d.error = decoder.Error();
    d.job = decoder.Job();
    return d;
}

uint8_t DotAt(const Decoded& d, uint8_t colour, int32_t line, int32_t column, uint8_t* fired)
{
    const auto it = d.planes.find(colour);
    // A colour that printed nothing may have no plane; it reads as blank paper. The fired count is
    // cleared too, since callers reuse one variable over several reads.
    if (it == d.planes.end()) {
        *fired = 0;
        return 0;
    }
    return it->second.Dot(line, column, fired);
}

TEST(MaintenancePatterns, TheHeadIsTheOneThePassLayoutPrintsWith)
{
    const PatternHead head = Head();
    EXPECT_EQ(head.modeCode, 80);
    EXPECT_EQ(head.verticalResolution, 720);
    EXPECT_EQ(head.horizontalResolution, 720);
    EXPECT_EQ(head.nozzles, 180);
    EXPECT_EQ(head.pitchLines, 4);
    // The order counts as well as the values: the tests below pick rows by index, so row 5 is
    // black (0x00) and row 1 is cyan (0x02).
    EXPECT_EQ(head.rowColours, (std::vector<uint8_t>{0x11, 0x02, 0x04, 0x01, 0x12, 0x00}));
    // The printer knows the same head: the rows' offsets it decodes with are the record's.
    kv470emu::HeadFacts facts;
    ASSERT_TRUE(kv470emu::Kv470HeadFacts(head.modeCode, &facts));
    EXPECT_EQ(facts.startLine, head.startLine);
    // The two sides count in opposite directions. A row the record puts 8 lines above the lowest
    // has the offset -8 in the printer's facts.
    for (size_t r = 0; r < head.rowColours.size(); ++r)
        EXPECT_EQ(facts.rowOffsets[head.rowColours[r]], -head.rowLineOffsets[r]) << r;
}

TEST(MaintenancePatterns, EachIsACompleteJobThePrinterDecodesIntoOnePage)
{
    const PatternHead head = Head();
    const struct {
        const char* name;
        Bytes bytes;
        // Only the gap adjustment expects 0, as its lower bar halves need passes from the right.
        int unidirectional;
    } jobs[] = {{"NozzleCheck.prn", kv::patterns::NozzleCheckJob(head), 1},
                {"GapAdjust.prn", kv::patterns::GapAdjustJob(head), 0},
                {"PfAdjust.prn", kv::patterns::PaperFeedJob(head), 1}};
    for (const auto& j : jobs) {
        SCOPED_TRACE(j.name);
        // Needed before the comparison: a missing installed file reads as empty and would match an
        // empty job.
        ASSERT_FALSE(j.bytes.empty());
        const Bytes installed = Read(std::string(KV_PATTERNS_DIR) + "/" + j.name);
        // Compared as a plain bool, so a mismatch reports the two sizes and not the contents of
        // the vectors.
        EXPECT_TRUE(installed == j.bytes) << "the installed file (" << installed.size() << " bytes) is not this build's ("
                                          << j.bytes.size() << " bytes)";
        const Decoded d = Decode(j.bytes);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_TRUE(d.job.exitedPacketMode);
        EXPECT_EQ(d.job.header, (std::vector<std::string>{"ESC @", "REMOTE1", "ESC @", "ESC ( G", "ESC U", "ESC ( i",
                                                          "ESC ( e", "ESC ( U"}));
        EXPECT_EQ(d.job.unidirectional, j.unidirectional);
        ASSERT_EQ(d.job.remoteBlocks.size(), 2u);
        // The commands of both blocks are joined in order, so the sequence is checked as one list.
        std::vector<std::string> names;
        for (const auto& block : d.job.remoteBlocks)
            for (const auto& c : block) names.push_back(c.name);
        EXPECT_EQ(names, (std::vector<std::string>{"JS", "LB", "LD", "JE"}));
        EXPECT_EQ(d.job.pages, 1);
        EXPECT_EQ(d.pages, 1);
        EXPECT_EQ(d.job.formFeeds, 1);
        EXPECT_GT(d.job.dotsFired, 0);
    }
}

TEST(MaintenancePatterns, TheNozzleCheckFiresEveryNozzleOfEveryRowOnceInItsStep)
{
    const PatternHead head = Head();
    const Decoded d = Decode(kv::patterns::NozzleCheckJob(head));
    ASSERT_TRUE(d.ok) << d.error;
    int64_t dots = 0;
    for (size_t r = 0; r < head.rowColours.size(); ++r) {
        const uint8_t colour = head.rowColours[r];
        for (int n = 0; n < head.nozzles; ++n) {
            const kv::patterns::Dash dash = kv::patterns::NozzleCheckDash(head, static_cast<int>(r), n);
            // Two columns are read on either side of the 12 dots, 16 in all, so a dash that is too
            // long or shifted shows up at its edges.
            for (int32_t x = dash.firstColumn - 2; x < dash.endColumn + 2; ++x) {
                uint8_t fired = 0;
                const uint8_t v = DotAt(d, colour, dash.line, x, &fired);
                const bool inside = x >= dash.firstColumn && x < dash.endColumn;
                ASSERT_EQ(v, inside ? 3 : 0) << "row " << r << " nozzle " << n << " column " << x;
                ASSERT_EQ(fired, inside ? 1 : 0);
            }
            dots += dash.endColumn - dash.firstColumn;
        }
    }
    // The loop above looks only at the dashes and their margins; the decoder's total catches a
    // stray dot elsewhere on the page.
    EXPECT_EQ(d.job.dotsFired, dots) << "no dot besides the dashes";
    // Worked out from fixed numbers, 6 x 180 x 12 = 12960, so a head read with too few rows or
    // nozzles cannot pass by agreeing with itself.
    EXPECT_EQ(dots, 6 * 180 * kv::patterns::kNozzleDash);
}

TEST(MaintenancePatterns, ANozzleThatDoesNotFireLeavesTheGapOfItsStepInThePreview)
{
    const PatternHead head = Head();
    const Bytes job = kv::patterns::NozzleCheckJob(head);
    const struct {
        int row;
        // A single nozzle within the row, both ends of a row, and three neighbours. Nozzle 37
        // stands on step 7 (37 % 10), nozzles 0 and 179 on steps 0 and 9.
        std::set<int> nozzles;
    } cases[] = {{1, {37}}, {5, {0, 179}}, {3, {90, 91, 92}}};
    for (const auto& c : cases) {
        const uint8_t colour = head.rowColours[static_cast<size_t>(c.row)];
        SCOPED_TRACE("row " + std::to_string(c.row));
        const Decoded d = Decode(job, {{colour, c.nozzles}});
        ASSERT_TRUE(d.ok) << d.error;
        // Each silent nozzle takes exactly one dash away: with one missing, 1079 x 12 = 12948 dots
        // remain.
        EXPECT_EQ(d.job.dotsFired, (6 * 180 - static_cast<int64_t>(c.nozzles.size())) * kv::patterns::kNozzleDash);
        // The preview as the printer writes it, read back from its PNG bytes.
        kv470emu::PreviewImage preview;
        // The pixel lookup below uses page lines and columns directly as image coordinates, so the
        // preview has to be rendered at one pixel per dot.
        ASSERT_TRUE(kv470emu::DecodePng(kv470emu::EncodePng(kv470emu::RenderPreview(d.planes, 1)), &preview));
        const kv470emu::Rgb ink = kv470emu::InkColour(colour);
        const auto pixel = [&](int32_t line, int32_t x) {
            // Three bytes per pixel, rows packed without padding. There is no range check, so the
            // line and column must lie within the image.
            const size_t at = (static_cast<size_t>(line) * preview.width + x) * 3;
            return std::vector<uint8_t>(preview.rgb.begin() + static_cast<std::ptrdiff_t>(at),
                                        preview.rgb.begin() + static_cast<std::ptrdiff_t>(at + 3));
        };
        for (int n = 0; n < head.nozzles; ++n) {
            const kv::patterns::Dash dash = kv::patterns::NozzleCheckDash(head, c.row, n);
            const bool missing = c.nozzles.count(n) != 0;
            for (int32_t x = dash.firstColumn; x < dash.endColumn; ++x) {
                // White is expected in the gap, which also shows that no other row prints over
                // this row's block.
                ASSERT_EQ(pixel(dash.line, x), missing ? (std::vector<uint8_t>{255, 255, 255})
                                                       : (std::vector<uint8_t>{ink.r, ink.g, ink.b}))
                    << "nozzle " << n << " column " << x;
            }
        }
        // The other rows keep every dash.
        const int other = (c.row + 1) % 6;
        // Row 5 wraps round to row 0. One dot of the same nozzle number is sampled here; the total
        // above already accounts for the other dashes.
        const kv::patterns::Dash dash = kv::patterns::NozzleCheckDash(head, other, *c.nozzles.begin());
        const kv470emu::Rgb otherInk = kv470emu::InkColour(head.rowColours[static_cast<size_t>(other)]);
        EXPECT_EQ(pixel(dash.line, dash.firstColumn), (std::vector<uint8_t>{otherInk.r, otherInk.g, otherInk.b}));
    }
}

TEST(MaintenancePatterns, TheGapAdjustmentPrintsEachBlocksLowerHalfAtItsOffset)
{
    const PatternHead head = Head();
    const Decoded d = Decode(kv::patterns::GapAdjustJob(head));
    ASSERT_TRUE(d.ok) << d.error;
    const int32_t half = kv::patterns::GapHalfLines(head);
    // 180 nozzles, 4 lines apart, cover 720 lines.
    EXPECT_EQ(half, 720);
    for (size_t set = 0; set < kv::patterns::kGapColours.size(); ++set) {
        const uint8_t colour = kv::patterns::kGapColours[set];
        for (size_t block = 0; block < kv::patterns::kGapOffsets.size(); ++block) {
            for (int lower = 0; lower < 2; ++lower) {
                // Every line of the half is inked (the half's passes one line apart).
                for (int32_t line : {kv::patterns::kPatternTop + lower * half, kv::patterns::kPatternTop + lower * half + 1,
                                     kv::patterns::kPatternTop + lower * half + half / 2 + 3,
                                     kv::patterns::kPatternTop + (lower + 1) * half - 1}) {
                    for (int bar = 0; bar < kv::patterns::kGapBars; ++bar) {
                        const int32_t x = kv::patterns::GapBarColumn(static_cast<int>(set), static_cast<int>(block), bar,
                                                                     lower != 0);
                        uint8_t fired = 0;
                        SCOPED_TRACE("set " + std::to_string(set) + " block " + std::to_string(block) + " line " +
                                     std::to_string(line));
                        // A bar covers columns x to x + 3: the dots at x - 1 and x + 4 must be
                        // blank, which pins both its place and its width.
                        EXPECT_EQ(DotAt(d, colour, line, x - 1, &fired), 0);
                        EXPECT_EQ(DotAt(d, colour, line, x, &fired), 3);
                        EXPECT_EQ(fired, 1);
                        EXPECT_EQ(DotAt(d, colour, line, x + kv::patterns::kGapBarWidth - 1, &fired), 3);
                        EXPECT_EQ(DotAt(d, colour, line, x + kv::patterns::kGapBarWidth, &fired), 0);
                    }
                }
            }
            // The halves lie apart by the block's offset: none in block "0".
            EXPECT_EQ(kv::patterns::GapBarColumn(static_cast<int>(set), static_cast<int>(block), 0, true) -
                          kv::patterns::GapBarColumn(static_cast<int>(set), static_cast<int>(block), 0, false),
                      kv::patterns::kGapOffsets[block]);
        }
    }
    // The middle block is the one without a shift. Block 0 has its lower half 3 dots to the right,
    // block 6 has it 3 dots to the left.
    EXPECT_EQ(kv::patterns::kGapOffsets[3], 0);
}

TEST(MaintenancePatterns, ThePaperFeedBandsJoinAtTheirBlocksCorrection)
{
    const PatternHead head = Head();
    const Decoded d = Decode(kv::patterns::PaperFeedJob(head));
    ASSERT_TRUE(d.ok) << d.error;
    const auto plane = d.planes.find(kv::patterns::kFeedColour);
    ASSERT_NE(plane, d.planes.end());
    // Column 720, the middle of the band, well away from its side edges.
    const int32_t x = kv::patterns::kPatternLeft + kv::patterns::kFeedBandWidth / 2;
    for (size_t block = 0; block < kv::patterns::kFeedCorrections.size(); ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        const kv::patterns::FeedBand upper = kv::patterns::FeedBlockBand(head, static_cast<int>(block), 0);
        const kv::patterns::FeedBand lower = kv::patterns::FeedBlockBand(head, static_cast<int>(block), 1);
        ASSERT_EQ(upper.nozzles, 90);
        // The inked lines from the upper band's first to the lower band's last.
        std::vector<int32_t> inked;
        // The 8 spare lines at each end would reveal extra inked lines, yet stay clear of the
        // neighbouring blocks, which are 120 lines away.
        for (int32_t line = upper.firstLine - 8; line < lower.firstLine + lower.nozzles * head.pitchLines + 8; ++line) {
            if (plane->second.Dot(line, x)) inked.push_back(line);
        }
        // Two bands of 90 lines. Even the correction -3 leaves the bands one line apart, so no two
        // lines fall together and the count holds for every block.
        ASSERT_EQ(inked.size(), 180u);
        for (size_t i = 1; i < inked.size(); ++i) {
            const int32_t step = inked[i] - inked[i - 1];
            // Index 90 is the first line of the lower band. Its step runs from 1 line (4 - 3) in
            // block 0 to 7 (4 + 3) in block 6, and is the even 4 in block 3.
            EXPECT_EQ(step, i == 90 ? head.pitchLines + kv::patterns::kFeedCorrections[block] : head.pitchLines) << i;
        }
        // The steps give only distances; this fixes where the block starts and with it every inked
        // line.
        EXPECT_EQ(inked.front(), upper.firstLine);
        // The band covers columns 360 to 1079, so 359 and 1080 must be blank.
        EXPECT_EQ(plane->second.Dot(upper.firstLine, kv::patterns::kPatternLeft - 1), 0);
        EXPECT_EQ(plane->second.Dot(upper.firstLine, kv::patterns::kPatternLeft + kv::patterns::kFeedBandWidth - 1), 3);
        EXPECT_EQ(plane->second.Dot(upper.firstLine, kv::patterns::kPatternLeft + kv::patterns::kFeedBandWidth), 0);
    }
}

}  // namespace
