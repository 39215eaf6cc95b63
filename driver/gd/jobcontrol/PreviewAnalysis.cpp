/*
 * Builds and reads the byte records that describe recorded pages, and works out where a page lands
 * on its sheet for a preview. The analysis functions write and read a signature followed by
 * fixed-size page entries, while JcReadJobData takes the job block and DEVMODE out of a job data
 * file once their sizes agree. JcApplyPreviewLayout rewrites the job's sizes, orientation and tile
 * count in place; JcPreviewPageData then works from those values, running PlacePage on scratch
 * pages and storing the rectangles at fixed offsets.
 */
#include "driver/gd/jobcontrol/PreviewAnalysis.h"

#include <cmath>

#include <algorithm>
#include <cstring>
#include <utility>

#include "driver/gd/jobcontrol/JobPage.h"

namespace kv::jobcontrol {

namespace {

// Writer and reader both take kAnalysisHeader bytes from this array, so that constant must not
// exceed its 34 bytes, terminator included.
constexpr char16_t kSignature[] = u"NordaPrintDriver";
constexpr std::uint32_t kSettingTileTurn = 0x1000;

// Swaps 1 and 2 and passes other values through, so two turns of the same orientation cancel out.
std::uint16_t Turned(std::uint16_t o) { return o == 1 ? 2 : o == 2 ? 1 : o; }

}  // namespace

std::vector<std::uint8_t> JcAnalysisSignature()
{
    std::vector<std::uint8_t> out(kAnalysisHeader);
    std::memcpy(out.data(), kSignature, kAnalysisHeader);
    return out;
}

// Layout: page number at byte 0, blank flag at 4, UTF-16 name from 8. The zero fill supplies the
// terminator, which is why 32 units or more are refused.
std::optional<std::vector<std::uint8_t>> JcAnalysisEntry(std::int32_t page, bool blank, const std::u16string& name)
{
    if (name.size() > 31) return std::nullopt;
    std::vector<std::uint8_t> out(kAnalysisEntry, 0);
    const std::int32_t b = blank ? 1 : 0;
    std::memcpy(out.data(), &page, 4);
    std::memcpy(out.data() + 4, &b, 4);
    std::memcpy(out.data() + 8, name.data(), 2 * name.size());
    return out;
}

// A partial entry at the end is not counted, and the comparison keeps the unsigned subtraction
// from wrapping on a short file.
std::uint64_t JcAnalysisEntryCount(std::uint64_t size)
{
    return size > kAnalysisHeader ? (size - kAnalysisHeader) / kAnalysisEntry : 0;
}

std::optional<JcAnalysisEntryView> JcReadAnalysisEntry(const std::uint8_t* file, std::uint64_t size, std::uint64_t index)
{
    // The size test must come before memcmp, which reads the full header length.
    if (file == nullptr || size < kAnalysisHeader || std::memcmp(file, kSignature, kAnalysisHeader) != 0) return std::nullopt;
    if (index >= JcAnalysisEntryCount(size)) return std::nullopt;
    const std::uint8_t* e = file + kAnalysisHeader + index * kAnalysisEntry;
    JcAnalysisEntryView v;
    std::int32_t blank = 0;
    std::memcpy(&v.page, e, 4);
    std::memcpy(&blank, e + 4, 4);
    // Only the exact value 1 means blank; another nonzero value reads as not blank.
    v.blank = blank == 1;
    // Stops after 32 units even when no terminator is found. Units are copied bytewise because the
    // entry may be unaligned.
    for (std::size_t i = 0; i < 32; ++i) {
        char16_t c;
        std::memcpy(&c, e + 8 + 2 * i, 2);
        if (c == 0) break;
        v.name.push_back(c);
    }
    return v;
}

// Two dots in a row are refused anywhere, so "a..b" fails as well as "..". Separators, colons and
// control characters below 0x20 also fail.
bool JcIsBareFileName(const std::u16string& name)
{
    if (name.empty() || name == u"." || name == u"..") return false;
    if (name.find(u"..") != std::u16string::npos) return false;
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return c == u'\\' || c == u'/' || c == u':' || c < 0x20; });
}

// No size is passed, so the caller must guarantee 64 readable bytes from kHeaderJobDataName unless
// a terminator comes sooner.
std::u16string JcHeaderJobDataName(const std::uint8_t* header)
{
    std::u16string name;
    for (std::size_t i = 0; i < 32; ++i) {
        char16_t c;
        std::memcpy(&c, header + kHeaderJobDataName + 2 * i, 2);
        if (c == 0) break;
        name.push_back(c);
    }
    return name;
}

// Both outputs are written only after every check has passed, so a false return leaves them as
// they were.
bool JcReadJobData(const std::uint8_t* file, std::uint64_t size, std::uint32_t devmodeLength, JCJobBlock* block,
                   std::vector<std::uint8_t>* devmode)
{
    if (file == nullptr || size < kJobDataDevmodeAt) return false;
    // The DEVMODE lies within the file, and its own sizes say the same length.
    if (kJobDataDevmodeAt + std::uint64_t{devmodeLength} > size || devmodeLength < 72) return false;
    const std::uint8_t* dm = file + kJobDataDevmodeAt;
    std::uint16_t dmSize = 0, dmExtra = 0;
    std::memcpy(&dmSize, dm + 68, 2);
    std::memcpy(&dmExtra, dm + 70, 2);
    // The 72-byte minimum above makes both size words readable. With dmSize 220 and dmExtra 1000,
    // only a devmodeLength of 1220 is accepted.
    if (std::uint32_t{dmSize} + dmExtra != devmodeLength) return false;
    // The block exactly fills the space before the DEVMODE, so the first size check covers this
    // copy too.
    static_assert(kJobDataDevmodeAt - kJobDataBlockAt == sizeof(JCJobBlock));
    std::memcpy(block, file + kJobDataBlockAt, sizeof(JCJobBlock));
    devmode->assign(dm, dm + devmodeLength);
    return true;
}

// Changes the job in place and is not repeatable: a second call would swap the print sides and
// turn the orientation again. The margins must be filled in beforehand; the page count and
// orientation of the layout are results.
void JcApplyPreviewLayout(CJobCon* job, JcPreviewLayout* layout)
{
    JCJobBlock& b = job->m_block;
    layout->pagesPerSheet = (b.m_wLayoutKind == 1 || b.m_wLayoutKind == 2) ? 2 : b.m_wLayoutKind == 3 ? 4 : 1;
    switch (b.m_wPosterKind) {
    case -4: job->m_nPosterTiles = 2; break;
    case -3: job->m_nPosterTiles = 16; break;
    case -2: job->m_nPosterTiles = 9; break;
    case -1: job->m_nPosterTiles = 4; break;
    default: job->m_nPosterTiles = 1; break;
    }
    if (layout->pagesPerSheet == 2) std::swap(b.m_nPrintWidth, b.m_nPrintHeight);
    // Taken before the turns below, so the layout keeps the untouched orientation while the
    // block's own may change.
    layout->orientation = static_cast<std::uint16_t>(b.m_wOrientation);
    if ((b.m_wLayoutFlags & kLayoutSeveral) && b.m_wLayoutKind != 3)
        b.m_wOrientation = static_cast<std::int16_t>(Turned(static_cast<std::uint16_t>(b.m_wOrientation)));
    std::int32_t* m = layout->margins;
    if (job->m_nPosterTiles == 2) {
        // The four margins are saved first because they rotate among themselves. From {10, 20, 30,
        // 40}, orientation 1 gives {20, 30, 40, 10}, or {40, 30, 20, 10} with kLayoutTurn; other
        // orientations give {40, 10, 20, 30}.
        const std::int32_t l = m[0], t = m[1], r = m[2], bt = m[3];
        if (layout->orientation == 1) {
            layout->orientation = 2;
            if (b.m_dwSettingFlags & kSettingTileTurn) b.m_wOrientation = 2;
            if (b.m_wLayoutFlags & kLayoutTurn) m[0] = bt, m[1] = r, m[2] = t, m[3] = l;
            else m[0] = t, m[1] = r, m[2] = bt, m[3] = l;
        } else {
            layout->orientation = 1;
            if (b.m_dwSettingFlags & kSettingTileTurn) b.m_wOrientation = 1;
            m[0] = bt, m[1] = l, m[2] = t, m[3] = r;
        }
        std::swap(b.m_nPrintWidth, b.m_nPrintHeight);
    }
    // Comes last so that it also turns an orientation just forced by kSettingTileTurn: a forced 2
    // ends as 1.
    if (b.m_wLayoutFlags & kLayoutTurn)
        b.m_wOrientation = static_cast<std::int16_t>(Turned(static_cast<std::uint16_t>(b.m_wOrientation)));
}

// Fills kPageDataSize bytes at data and, when gap is not null, kGapRecordSize bytes there. The
// orientation bits in r must be final before the margins are exchanged, and the margins before any
// rectangle is computed.
void JcPreviewPageData(CJobCon* job, const JcPageDataInput& in, std::uint8_t* data, std::uint8_t* gap)
{
    JCJobBlock& b = job->m_block;
    const std::uint16_t L = b.m_wLayoutFlags, kind = b.m_wLayoutKind;
    const std::uint32_t S = b.m_dwSettingFlags, O = b.m_dwOutputFlags, P = b.m_dwPosterFlags;
    // Four is the limit because the record holds four cell rectangles (bytes 24 to 87) and four
    // page rectangles (88 to 151).
    const std::uint32_t count = std::min<std::uint32_t>(std::max<std::uint32_t>(in.pagesPerSheet, 1), 4);
    const std::uint32_t tiles = std::max<std::uint32_t>(job->m_nPosterTiles, 1);
    const std::int32_t p = in.page, feed = b.m_wFeedDir, feed2 = b.m_wFeedDir2, pageGap = b.m_wPageGap;
    const std::int32_t c = (S & 0x800000) ? in.recordedPage : p;
    const bool cOdd = (c & 1) != 0, pEven = (p & 1) == 0;
    // 2. Orientation bits.
    std::uint32_t r = (L & 0x10) ? 2 : 0;
    if (L & 0x40) {
        r |= 4;
        if (in.orientation == 1 && tiles != 2) r ^= 2;
    }
    if (L & 0x2000) r ^= 2;
    // Sets bit 0 and toggles bit 1, so 0 becomes 3; with two pages per sheet the next line takes
    // that back to 0.
    if (in.orientation == 2) r = (r | 1) ^ 2;
    if (count == 2) r ^= 3;
    if (!(O & 0x1000)) {
        if (!(S & 0x800000)) {
            if ((L & 0x4) && pEven) {
                const bool bit0 = (r & 1) != 0;
                // Bit 1 toggles when the feed direction and bit 0 agree: feed 1 with bit 0 clear,
                // or another feed with it set. Kind 2 with flag 0x8 tests feed2 against 3 instead.
                if ((!(L & 0x8) || kind != 2) && ((!bit0 && feed == 1) || (bit0 && feed != 1))) r ^= 2;
                else if ((L & 0x8) && kind == 2 && ((!bit0 && feed2 == 3) || (bit0 && feed2 != 3))) r ^= 2;
            }
        } else if (!cOdd) {
            const bool bit0 = (r & 1) != 0;
            if ((bit0 && feed != 1) || (!bit0 && feed == 1)) r |= 2;
        }
    } else if (O & 0x2000) {
        r ^= 2;
    }
    if (O & 0x1000000) r ^= 2;
    if (O & 0x4000000) r ^= 2;
    if ((L & 0x4) && (O & 0x800000)) r ^= 2;
    // 3. Margins and the gap step.
    std::int32_t M[4] = {in.margins[0], in.margins[1], in.margins[2], in.margins[3]};
    std::int32_t M0[4];
    if ((L & 0x4) && !((L & 0x8) && kind == 2)) {
        if (S & 0x1000000) {
            const bool side = feed != 1 ? in.orientation == 2 : in.orientation != 2;
            if (side ? (count == 1 || count == 4) : (count == 2)) r ^= 2;
        }
        // Equal low bits (r ending in 0 or 3) exchange left and right; 1 or 2 exchange top and
        // bottom.
        if ((r & 1) == ((r >> 1) & 1)) std::swap(M[0], M[2]);
        else std::swap(M[1], M[3]);
        // M0 keeps the margins without the page gap. The mirrored positions, single-page cell and
        // gap record all depend on its difference from M.
        std::copy(M, M + 4, M0);
        switch (feed) {
        case 0: M[cOdd ? 0 : 2] += pageGap; break;
        case 1: M[cOdd ? 1 : 3] += pageGap; break;
        case 2: M[cOdd ? 2 : 0] += pageGap; break;
        default: break;
        }
    } else {
        std::copy(M, M + 4, M0);
    }
    auto put = [&](std::size_t at, std::int32_t v) { std::memcpy(data + at, &v, 4); };
    std::memset(data, 0, kPageDataSize);
    if (gap) std::memset(gap, 0, kGapRecordSize);
    // 4. The sheet.
    const std::int32_t printW = static_cast<std::int32_t>(b.m_nPrintWidth), printH = static_cast<std::int32_t>(b.m_nPrintHeight);
    const std::int32_t pageW = static_cast<std::int32_t>(b.m_nPageWidth), pageH = static_cast<std::int32_t>(b.m_nPageHeight);
    const std::int32_t* m = in.margins;
    // Uses the margins as passed in, so the page gap moves the drawing without enlarging the
    // sheet.
    std::int32_t width = m[0] + printW + m[2], height = m[1] + printH + m[3];
    if (in.pageLength != 0) {
        if (count == 2 || tiles == 2) height = in.pageLength;
        else width = in.pageLength;
    }
    // Applied last, so it overrides a height taken from pageLength.
    if (S & (0x2000000 | 0x400000)) height = in.orientation == 2 ? job->m_nUiWidth : job->m_nUiLength;
    put(0, width);
    put(4, height);
    for (int i = 0; i < 4; ++i) put(8 + 4 * i, M[i]);
    const bool marks = (P & 0x2) && (P & 0x4);
    // Scaled with truncation: at a resolution of 600 the two values are 236 and 163.
    put(164, marks ? b.m_wResX * 142 / 360 : 0);
    put(168, marks ? b.m_wResX * 98 / 360 : 0);
    put(172, static_cast<std::int32_t>(r & 7));
    // 5. The cells.
    std::int32_t ox = 0, oy = 0;
    std::int32_t shiftH[2] = {}, shiftV[2] = {};
    bool haveH[2] = {}, haveV[2] = {};
    std::uint32_t maskH = 0, maskV = 0;
    const bool mirrored = (L & 0x2000) != 0, poster = (S & 0x1) != 0;
    std::int32_t tx = 0, ty = 0;
    if (poster) {
        std::int32_t u = 0, t = 0;
        if ((P & 0x2) && (P & 0x4)) u = b.m_wResX * 196 / 360, t = b.m_wResX * 142 / 360;
        else if (P & 0x2) t = b.m_wResX * 100 / 360;
        if (P & 0x1) t += b.m_wResX * 6 / 360;
        const std::int32_t k = static_cast<std::int32_t>(in.tile);
        if (tiles == 2) {
            if (printH < printW) ty = (k & 1) ? printH - u - t : 0;
            else tx = (k & 1) ? printW - u - t : 0;
        } else {
            // Tiles run row by row in an n by n grid, so tile 5 of 9 is row 1, column 2. Each step
            // is the print size less u and t: with printW 4800 and those summing to 562, tx is 2 x
            // 4238 = 8476.
            const auto n = static_cast<std::int32_t>(std::lround(std::sqrt(static_cast<double>(tiles))));
            if (n > 0) ty = (printH - u - t) * (k / n), tx = (printW - u - t) * (k % n);
        }
    }
    const std::uint32_t savedRun = job->m_words.m_dwRunFlags;
    for (std::uint32_t i = 0; i < count; ++i) {
        // PlacePage runs with the preview flag set, and its results go to a scratch page; the
        // job's own flags are put back after the loop.
        job->m_words.m_dwRunFlags |= kRunPreview;
        CJobPage scratch(job, nullptr, 0, nullptr, 0, &job->m_pStoreSlot[i & 3]);
        job->PlacePage(i, &scratch, static_cast<std::uint32_t>(b.m_wPageOrder));
        // A zero offset does not reset ox and oy, so a later cell inherits the last nonzero
        // offset.
        if (scratch.m_ptSheetOffset.x != 0 || scratch.m_ptSheetOffset.y != 0)
            ox = scratch.m_ptSheetOffset.x, oy = scratch.m_ptSheetOffset.y;
        if (gap && (L & 0x1) && !(L & 0x2) && pageGap > 0 && kind != 2) {
            // Keeps up to two distinct negative shifts per axis and marks the cells using the
            // second, one byte per cell. Shifts -30, -30, -50, -50 give the mask 0x01010000; a
            // third distinct value is not recorded.
            auto note = [&](std::int32_t v, std::int32_t* shifts, bool* have, std::uint32_t* mask, std::int32_t* o) {
                if (v >= 0) return;
                if (!have[0] || shifts[0] == v) {
                    shifts[0] = v, have[0] = true;
                } else if (!have[1] || shifts[1] == v) {
                    shifts[1] = v, have[1] = true;
                    *mask |= 1u << (8 * i);
                }
                if (!(L & 0x8)) *o = 0;
            };
            note(scratch.m_ptShortfallShift.x, shiftH, haveH, &maskH, &ox);
            note(scratch.m_ptShortfallShift.y, shiftV, haveV, &maskV, &oy);
        }
        std::int32_t page[4], cell[4];
        page[1] = oy + M[1] - ty;
        page[3] = oy + M[1] + pageH - ty;
        if (mirrored) {
            // Mirrored positions are measured from the right edge, so offset and tile origin enter
            // with the opposite sign.
            page[0] = printW + M0[2] + M0[0] + tx - M[2] - pageW - ox;
            page[2] = printW + M0[2] + M0[0] + tx - M[2] - ox;
        } else {
            page[0] = M[0] + ox - tx;
            page[2] = M[0] + pageW + ox - tx;
        }
        RecordRect C;
        // A single page's cell is the print area less the page gap, since M exceeds M0 by that gap
        // on one side.
        if (count == 1) C = {0, 0, printW + M0[0] + M0[2] - M[2] - M[0], printH + M0[3] + M0[1] - M[3] - M[1]};
        else C = ((L & 0x8) && kind == 2) ? scratch.m_rcTarget : scratch.m_rcSource;
        // On a poster the cell is the same print area for each tile; only the page rectangle moves
        // by the tile origin.
        if (poster) {
            cell[0] = M[0], cell[1] = M[1], cell[2] = printW + M[0], cell[3] = printH + M[1];
        } else {
            cell[1] = oy + C.top + M[1];
            cell[3] = oy + C.bottom + M[1];
            if (mirrored) {
                cell[0] = printW + M0[2] + M0[0] - C.right - M[2] - ox;
                cell[2] = printW + M0[2] + M0[0] - M[2] - C.left - ox;
            } else {
                cell[0] = M[0] + C.left + ox;
                cell[2] = C.right + M[0] + ox;
            }
        }
        // The second page of this layout moves past the gap: down, or sideways with the direction
        // reversed when mirrored.
        if (i == 1 && (L & 0x8) && kind == 2) {
            const bool down = feed2 != 0 && feed2 != 1;
            for (std::int32_t* a : {page, cell}) {
                if (down) a[1] += pageGap, a[3] += pageGap;
                else if (mirrored) a[0] -= pageGap, a[2] -= pageGap;
                else a[0] += pageGap, a[2] += pageGap;
            }
        }
        // Blank cells keep the zeros written at the start.
        if (!in.blankCell[i]) {
            for (int j = 0; j < 4; ++j) put(24 + 16 * i + 4 * j, cell[j]);
            for (int j = 0; j < 4; ++j) put(88 + 16 * i + 4 * j, page[j]);
        }
    }
    job->m_words.m_dwRunFlags = savedRun;
    // 6. Whether the tile is printed.
    std::uint32_t tileMask = 0;
    std::memcpy(&tileMask, reinterpret_cast<const std::uint8_t*>(&b) + 2064, 4);
    // One mask bit per tile: mask 5 prints tiles 0 and 2 but not 1. Outside poster printing the
    // value is 1.
    const std::uint32_t printed = poster ? (tileMask >> (in.tile & 31)) & 1 : 1;
    std::memcpy(data + 152, &printed, 4);
    // 7. The gap record.
    if (gap) {
        // Starts as minus the gap on the right or bottom side that received it, and zero
        // elsewhere.
        std::int32_t g[10] = {M0[2] - M[2], M0[3] - M[3]};
        if (mirrored && ((feed == 0 && cOdd) || (feed == 2 && !cOdd))) g[0] = pageGap;
        // Clearing must precede the additions below, so that the recorded shortfall shifts replace
        // the margin difference instead of adding to it.
        if (((L & 0x1) && !(L & 0x2)) || kind == 2) g[0] = g[1] = 0;
        if ((L & 0x4) && (L & 0x1) && !(L & 0x2) && kind != 2 && pEven) {
            g[0] += shiftH[0], g[1] += shiftV[0];
            g[4] = shiftH[1], g[5] = shiftV[1];
        }
        g[8] = static_cast<std::int32_t>(maskH), g[9] = static_cast<std::int32_t>(maskV);
        std::memcpy(gap, g, sizeof g);
    }
}

}  // namespace kv::jobcontrol
