/*
 * Turns page settings into a record of dots, flags and a paper id, and separately picks trim
 * margins in 1/360 inch. The main calculation brings sizes to 1/360 inch, orients the chosen
 * margin set, then lets one of three layout cases fill the extent and adjustments. The margins
 * must be final before those cases run, because the extents add them. Both functions read only the
 * inputs passed in and keep no state between calls.
 */
#include "driver/ui/jobblocks/JobDataGeometry.h"

#include <utility>

namespace kv::jobblocks {
namespace {

// Products in 64 bits, cut back to the record's 32.
std::int32_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) { return static_cast<std::int32_t>(a * b / c); }

}  // namespace

bool ComputeJobDataGeometry(const JobDataInputs& in, JobDataGeometry* out) {
    const std::int32_t xres = in.resolutionX, yres = in.resolutionY;
    // Zero or negative on either axis is refused before the first division by it, and the caller's
    // record is left untouched.
    if (xres <= 0 || yres <= 0) return false;   // no division by a missing resolution
    const bool landscape = in.orientation == 2;
    const std::uint32_t F = in.layoutOption, W = in.layoutOption2;
    std::uint32_t F2 = in.flagsF;
    const bool a4 = (in.flagsA & 0x4) != 0;
    // 1.
    if (a4 || (F & 0x8)) F2 |= 0x42;

    // 2: printable and paper sizes in 1/360 inch.
    const Margins& m = in.printMargins;
    const Margins& x = in.marginExtension;
    // The first cast makes the whole sum 64-bit. At 600 dpi, 4960 dots of paper less two 100-dot
    // margins gives 4760 * 360 / 600 = 2856; fractions are cut toward zero.
    const std::int32_t WP = MulDiv(static_cast<std::int64_t>(x.right) + x.left + in.paperWidth - m.left - m.right, 360, xres);
    const std::int32_t LP = MulDiv(static_cast<std::int64_t>(x.bottom) + x.top + in.paperLength - m.top - m.bottom, 360, yres);
    const std::int32_t Wd360 = MulDiv(in.paperWidth, 360, xres);
    const std::int32_t Ld360 = MulDiv(in.paperLength, 360, yres);

    // 3.
    const Margins& PM = in.paperMargin;
    const bool roll = (in.sourceFlags & kSourceRollFlag) != 0;

    // 4: the margins of the selected set, by orientation.
    const Margins& set = in.marginSet[(in.layoutFlags & 0x2) ? 1 : 0];
    const bool modeOrC = in.layoutMode == 2 || (in.flagsC & 0x2);
    std::int32_t H1, V1, H2, V2;
    // Landscape and modeOrC cancel each other out; exactly one of them means a quarter turn. A set
    // of 10, 20, 30, 40 (left, top, right, bottom) then becomes 20, 30, 40, 10.
    if ((!landscape && !modeOrC) || (landscape && modeOrC)) {
        H1 = set.left, V1 = set.top, H2 = set.right, V2 = set.bottom;
    } else {
        H1 = set.top, V1 = set.right, H2 = set.bottom, V2 = set.left;
    }
    if (in.rotated180) {
        std::swap(H1, H2);
        std::swap(V1, V2);
    }
    // All fields start at zero, so a job that matches none of the three cases reports zero extent
    // and adjustments.
    JobDataGeometry g;
    g.margins.left = MulDiv(H1, xres, 360);
    g.margins.right = MulDiv(H2, xres, 360);
    g.margins.top = MulDiv(V1, yres, 360);
    g.margins.bottom = MulDiv(V2, yres, 360);
    // Applied after the half turn, so with rotated180 also set the left and right margins return
    // to their earlier sides while top and bottom stay swapped.
    if (in.printOption8) std::swap(g.margins.left, g.margins.right);
    const std::int32_t left = g.margins.left, top = g.margins.top, right = g.margins.right, bottom = g.margins.bottom;

    // 5.
    const bool E = (F & 0x100) == 0;
    Margins& adj = g.adjustments;
    bool caseA = false;
    if ((F & 0x8) || a4) {
        // 6: case A.
        caseA = true;
        // With a userPaperCount of 3 the codes 768 to 770 qualify, besides 256. Only these sizes
        // consult paperWidthMatch.
        const bool userSize = in.paperSize == 256 || (in.paperSize >= 768 && in.paperSize < 768 + in.userPaperCount);
        const bool I = userSize ? in.paperWidthMatch : true;
        const std::int32_t half = -(PM.left + PM.right) / 2;
        if (!landscape) {
            g.extent = left + MulDiv(WP, xres, 360) + right;
            g.extent -= MulDiv(xres, PM.left + PM.right, 360);
            // Without a width match the right side gets a fixed 42/360 inch, 70 dots at 600 dpi,
            // instead of the negated half of the side trims.
            adj.right = I ? MulDiv(xres, half, 360) : MulDiv(xres, 42, 360);
            if (a4 || E) {
                adj.top = MulDiv(-PM.top, yres, 360);
                adj.bottom = MulDiv(-PM.bottom, yres, 360);
            } else if (W & 0x2) {
                adj.top = adj.bottom = MulDiv(-PM.left, yres, 360);
            }
            adj.left = MulDiv(half, xres, 360);
        } else {
            g.extent = top + MulDiv(LP, yres, 360) + bottom;
            // The trim stays in the extent only when 0x1 and 0x100 are both set.
            if (!((F & 0x1) && (F & 0x100))) g.extent -= MulDiv(xres, PM.bottom + PM.top, 360);
            if (a4 || E) {
                adj.left = MulDiv(-PM.top, yres, 360);
                adj.right = MulDiv(-PM.bottom, yres, 360);
            } else if (W & 0x2) {
                adj.left = adj.right = MulDiv(-PM.left, yres, 360);
            }
            adj.top = I ? MulDiv(half, xres, 360) : MulDiv(xres, 42, 360);
            adj.bottom = MulDiv(half, xres, 360);
        }
    } else if (F & 0x1) {
        // 7: case B.
        if (!(F2 & 0x2) && !(F2 & 0x8))
            g.extent = landscape ? MulDiv(yres, Ld360, 360) : MulDiv(xres, Wd360, 360);
        else
            g.extent = landscape ? bottom + top + MulDiv(yres, LP, 360) : left + MulDiv(xres, WP, 360) + right;
    } else if (roll) {
        // 8: case C, a roll source: the roll width S, the printed length Hd and width Wd, all
        // in dots of the axis they are set against.
        const bool printed = (F2 & 0x2) || (F2 & 0x8);
        const std::int32_t Hd = printed ? MulDiv(LP, yres, 360) + top + bottom : MulDiv(yres, Ld360, 360);
        const std::int32_t Wd = printed ? MulDiv(WP, xres, 360) + left + right : MulDiv(xres, Wd360, 360);
        const std::int32_t Sy = MulDiv(in.sourceRollWidth, yres, 360);
        const std::int32_t Sx = MulDiv(in.sourceRollWidth, xres, 360);
        // True when exactly one of the two reversals is on, since both together restore the
        // left-right order.
        const bool flip = in.rotated180 != in.printOption8;
        if (in.flagsB & 0x200) {
            if (landscape) {
                g.extent = Sy;
                (flip ? adj.right : adj.left) = Sy - Hd;
            } else {
                g.extent = Wd;
                (in.rotated180 ? adj.bottom : adj.top) = Sy - Hd;
            }
        } else {
            // Here the roll's slack lies across the page width. In portrait at 600 dpi, a roll of
            // 8640 (14400 dots) with a 7200-dot page gives extent 14400 and adjustment 7200; a
            // page wider than the roll makes it negative.
            if (landscape) {
                g.extent = Hd;
                (flip ? adj.bottom : adj.top) = Sx - Wd;
            } else {
                g.extent = Sx;
                (in.rotated180 ? adj.left : adj.right) = Sx - Wd;
            }
        }
    }

    // 9.
    if (F & 0x1) g.layoutKind = E ? 2 : 3;
    // The OR lifts kind 0 to 2 and leaves 2 and 3 as they are.
    if (roll) g.layoutKind |= 0x2;
    // 10.
    g.positioned = ((in.caps0 & 0x80) || (F & 0x1) || caseA || (in.sourceFlags & 0x10000)) ? 1 : 0;
    // This can only raise the flag, never clear one set above.
    if ((in.duplexKind == 2 || in.duplexKind == 3) && in.duplexSelected && in.duplexUnitState == 3) g.positioned = 1;
    // 11.
    g.paperId = in.currentPaperId;
    *out = g;
    return true;
}

// Left and right stay zero in every case. Top and bottom are copied only when all four bit tests
// pass: with layoutOption2 at 0, layoutOption 0x9 passes, while 0x109 returns all zeros.
Margins ComputeUiDataMargins(const JobDataInputs& in) {
    Margins out;
    const std::uint32_t F = in.layoutOption;
    if ((F & 0x1) && (F & 0x8) && !(in.layoutOption2 & 0x2) && !(F & 0x100)) {
        out.top = in.paperMargin.top;
        out.bottom = in.paperMargin.bottom;
    }
    return out;
}

}  // namespace kv::jobblocks
