/*
 * Sorts a chain of picture pieces into groups that can be corrected together, lets the engine
 * analyse each group, and later makes corrected copies of single pieces. After Init, pieces that
 * pass IsEligible are appended; Run numbers the groups and calls RunImageCorrection for each, and
 * ApplyCorrectionRows then works from the engine context that stayed open. A piece's m_nGroup
 * carries the state between them: 0 is free, positive is taken by the group being built, negative
 * is finished. A group whose m_pContext is null gives no corrected copies.
 */
#include "driver/gd/jobcontrol/Correction.h"

#include "driver/gd/jobcontrol/ImageBits.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "driver/gd/jobcontrol/RedEye.h"

namespace kv::jobcontrol {

namespace {

// Size of the image block's header; the corrected rows start this far into a copy.
constexpr std::size_t kHeader = 28;

// Bits per pixel of a pixel format. 0 stands for a format without a known depth, which IsEligible
// refuses, so the groups do their pixel arithmetic with 16, 24 or 32.
std::int32_t BitsOfFormat(std::uint16_t format)
{
    switch (format) {
    case 4: return 16;
    case 5:
    case 6: return 24;
    case 7: return 32;
    default: return 0;
    }
}

// A divisor of 0 gives 0 instead of a fault, which lets callers pass empty sizes. The quotient is
// cut towards zero; callers that want rounding add half the divisor first.
std::int32_t Div(std::int64_t a, std::int64_t b) { return b == 0 ? 0 : static_cast<std::int32_t>(a / b); }

// Between the two rectangles compared in Run there are only unions, so any difference means
// growth.
bool Grew(const RecordRect& before, const RecordRect& after)
{
    return before.left != after.left || before.top != after.top || before.right != after.right ||
           before.bottom != after.bottom;
}

// Empty rectangles get no special treatment and would stretch the result to their corner, so a
// union has to start from a real piece's rectangle.
RecordRect Union(const RecordRect& a, const RecordRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Whether two rectangles meet, a shared edge included (a run one unit away from the group, once
// enlarged by one unit, still touches it).
bool Touches(const RecordRect& a, const RecordRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// A run of pieces: a piece and the same-source pieces that follow it, with summed sizes and run scale.
struct PieceRun {
    JcCorrectionImage* first = nullptr;
    JcCorrectionImage* last = nullptr;
    std::uint32_t length = 0;
    std::int64_t srcW = 0, srcH = 0, dstW = 0, dstH = 0;
    JcScalePair scale;
    RecordRect rect;
};

// Pieces with the same left edge as the run's first are stacked, so heights add up; otherwise they
// lie side by side and widths add up. Two bands of 100 x 8 source pixels at one left edge give 100
// x 16. `last` and `length` are left to the caller.
void AddToRun(PieceRun& run, const JcCorrectionImage& image)
{
    const auto& g = image.m_geo;
    if (g.dest.left == run.first->m_geo.dest.left) {
        run.srcH += g.sh;
        run.dstH += g.dh;
    } else {
        run.srcW += g.sw;
        run.dstW += g.dw;
    }
    run.rect = Union(run.rect, g.dest);
}

// Scale is destination units times 50000 per source pixel, rounded: 300 pixels over 600 units give
// (600 * 50000 + 150) / 300 = 100000. Summing the run first evens out the rounding of its single
// pieces. A source size of 0 gives scale 0, which Run reads as no usable run scale.
void RunScale(PieceRun& run)
{
    run.scale.x = run.srcW ? Div(run.dstW * 50000 + run.srcW / 2, run.srcW) : 0;
    run.scale.y = run.srcH ? Div(run.dstH * 50000 + run.srcH / 2, run.srcH) : 0;
}

// A run of one piece keeps the piece's own scale; RunScale replaces it only where the caller looks
// for followers of the same source.
PieceRun StartRun(JcCorrectionImage* first)
{
    PieceRun run;
    run.first = run.last = first;
    run.length = 1;
    const auto& g = first->m_geo;
    run.srcW = g.sw, run.srcH = g.sh, run.dstW = g.dw, run.dstH = g.dh;
    run.rect = g.dest;
    run.scale = {g.scaleX, g.scaleY};
    return run;
}

}  // namespace

// Address of the piece's first source pixel, or null when its rectangle does not lie in the pixel
// data. With sx 10, sy 2, stride 300 and 24 bits the offset is 2 * 300 + 10 * 3 = 630; for 50 x 4
// pixels the end is 630 + 3 * 300 + 150 = 1680, which must not exceed rowBytes. The last row needs
// only its pixels, not a full stride.
std::uint8_t* JcCorrectionImage::FirstPixel(const Pixels& px, const Geometry& g, std::int32_t bitsPerPixel)
{
    if (px.rows == nullptr || g.sx < 0 || g.sy < 0 || px.stride <= 0) return nullptr;
    const std::uint64_t at = std::uint64_t(g.sy) * std::uint64_t(px.stride) + std::uint64_t(g.sx) * (bitsPerPixel / 8);
    // The whole source rectangle lies within the pixel data.
    const std::uint64_t rows = g.sh > 0 ? std::uint64_t(g.sh - 1) * std::uint64_t(px.stride) : 0;
    const std::uint64_t last = at + rows + std::uint64_t(std::max(g.sw, 0)) * (bitsPerPixel / 8);
    if (last > px.rowBytes) return nullptr;
    return px.rows + at;
}

// ---- the set ----

std::uint32_t CCorrectionSet::ResolutionClass(std::uint32_t r)
{
    // `r` is a resolution in dpi shifted left by 16, as Init passes it, and is rounded down to a
    // class: 200 dpi falls to 0xB40000, which is 180 dpi. Anything below 180 dpi gives the 120 dpi
    // class. A class value maps to itself, so RunImageCorrection can apply this again to the
    // stored class.
    if (r < 0xB40000) return 0x780000;
    if (r < 0xF00000) return 0xB40000;
    if (r < 0x12C0000) return 0xF00000;
    if (r < 0x1680000) return 0x12C0000;
    if (r < 0x2580000) return 0x1680000;
    if (r < 0x2D00000) return 0x2580000;
    return 0x2D00000;
}

AcParams CCorrectionSet::Params(std::int16_t level, std::int16_t mode, std::int32_t type, std::int32_t kind,
                                std::uint16_t options, bool strict)
{
    AcParams p{};
    p.header = 56;
    p.reserved1 = static_cast<std::uint16_t>(level);
    // Modes 2 and 3 change places on the way to the engine, 4 to 12 keep their number, and any
    // other value becomes -1.
    switch (mode) {
    case 0: p.mode = 0; break;
    case 1: p.mode = 1; break;
    case 2: p.mode = 3; break;
    case 3: p.mode = 2; break;
    default: p.mode = (mode >= 4 && mode <= 12) ? mode : -1; break;
    }
    p.interpolation = (type >= 0 && type <= 3) ? type : -1;
    p.sharpness = kind == 1 ? 0 : kind == 3 ? 10 : 5;
    // Option bit 0 turns the filter on and bit 6 raises it from 1 to 2; bit 6 alone has no effect.
    p.filterLevel = !(options & 0x1) ? 0 : (options & 0x40) ? 2 : 1;
    p.reserved9 = 1;
    // Must come last, since it overrides what was derived from the mode, type and options above.
    if (strict) {
        p.mode = -1;
        p.interpolation = -1;
        p.filterLevel = 0;
    }
    return p;
}

// Bit 15 of `level` is a flag and not part of the level. It is inverted into CreateEngine's second
// argument and masked out of the parameters for that call, then put back because
// RunImageCorrection reads it from reserved1. The outcome of CreateEngine shows only in m_pEngine:
// while that is null, the groups do red-eye removal at most.
CCorrectionSet* CCorrectionSet::Init(std::uint16_t dpi, std::int16_t level, std::int16_t mode, std::int32_t type,
                                     std::int32_t kind, std::uint16_t options, std::int32_t flags,
                                     const AcParamData* paramSource)
{
    m_nResolution = ResolutionClass(std::uint32_t{dpi} << 16);
    m_dwFlags = ((flags & 1) ? kGroupPreview : 0) | ((flags & 2) ? kGroupStrict : 0);
    m_nImages = 0;
    m_pFirstImage = m_pLastImage = nullptr;
    m_ppGroups.clear();
    m_nGroupCapacity = 0;
    m_rcGroup = RecordRect{};
    m_pEngine = nullptr;
    const std::uint16_t word = static_cast<std::uint16_t>(level);
    m_params = Params(level, mode, type, kind, options, (m_dwFlags & kGroupStrict) != 0);
    m_params.reserved1 = word & 0x7FFF;
    m_calls->CreateEngine(1, (word & 0x8000) ? 0 : 1, &m_params, paramSource, &m_pEngine);
    m_params.reserved1 = word;   // the groups read the flag from here
    return this;
}

// Checks a piece before it is appended. Append does not look at the result of PieceGeometry, so a
// piece that has not passed here may carry no usable geometry.
std::int32_t CCorrectionSet::IsEligible(const JcCorrectionImage& image) const
{
    JcCorrectionImage::Geometry g;
    if (!image.PieceGeometry(&g)) return 0;
    // Formats 0-3 are not corrected; nor is a format of no known depth (above 7), nor a piece
    // placed beyond any page (every extent and distance of the group then fits in 32 bits).
    if (g.format <= 3 || BitsOfFormat(g.format) == 0) return 0;
    // Coordinates stay below 2^29 in size, so the difference of two of them stays below 2^30.
    constexpr std::int32_t kFar = 1 << 29;
    for (std::int32_t v : {g.dest.left, g.dest.top, g.dest.right, g.dest.bottom, g.sx, g.sy, g.sw, g.sh, g.dw, g.dh})
        if (v <= -kFar || v >= kFar) return 0;
    if ((m_dwFlags & kGroupStrict) && g.rop != kRopPlainCopy) return 0;
    return 1;
}

void CCorrectionSet::Append(JcCorrectionImage* image)
{
    image->PieceGeometry(&image->m_geo);
    image->m_pNextImage = nullptr;
    // The index is the piece's place in the position arrays, where x is at 2 * index and y at 2 *
    // index + 1. It must therefore follow chain order and stay below m_nImages.
    image->m_nChainIndex = m_nImages;
    if (m_pLastImage) m_pLastImage->m_pNextImage = image;
    else m_pFirstImage = image;
    m_pLastImage = image;
    ++m_nImages;
}

CCorrectionSet::~CCorrectionSet()
{
    m_calls->DestroyEngine(m_pEngine);
    m_pEngine = nullptr;
    for (auto& group : m_ppGroups) {
        // Groups fill the slots from the front without gaps, so the first empty slot ends the
        // list.
        if (!group) break;
        group->Release();
        group.reset();
    }
    m_ppGroups.clear();
    m_nGroupCapacity = 0;
}

// Gives each piece a group of its own, for strict sets without red-eye removal. `info` is a copy,
// so its fields can be rewritten for each piece. The slots suffice because Run sized them to at
// least m_nImages.
std::int32_t CCorrectionSet::RunOneImageGroups(CorrectionGroupInfo info, std::int32_t traceLevel, JcTraceFn trace)
{
    const std::uint32_t base = info.dwFlags | kGroupStrict;
    std::int32_t n = 0;
    for (JcCorrectionImage* image = m_pFirstImage; image && static_cast<std::uint32_t>(n) < m_nImages;
         image = image->m_pNextImage) {
        const auto& g = image->m_geo;
        ++n;
        info.rcGroup = g.dest;
        info.nPixelFormat = g.format;
        info.nPixelCoding = g.coding;
        info.dwFlags = base | (g.format == 6 ? kGroupFormat6 : 0);
        info.scale = {g.scaleX, g.scaleY};
        info.nGroup = n;
        info.dwArrangement = 0;
        info.nNoAuto = 0;
        // Set before the group runs, because RunImageCorrection finds its members by this number.
        image->m_nGroup = n;
        auto group = std::unique_ptr<CCorrectionGroup>(new (std::nothrow) CCorrectionGroup(m_calls));
        if (!group) return 0;
        group->RunImageCorrection(info, nullptr, traceLevel, trace);
        m_ppGroups[static_cast<std::size_t>(n - 1)] = std::move(group);
    }
    return 1;
}

// Builds one group after another. A pass starts from the first unfinished piece and adds later
// pieces of the same format and coding whose runs touch the group's rectangle. When the rectangle
// grew and pieces were skipped, the pass is repeated with the same number, since a skipped piece
// may touch now. Otherwise the group is corrected and the next one starts. Returns 0 when memory
// runs out.
std::int32_t CCorrectionSet::Run(CRedEye* redEye, std::int32_t* result, std::int32_t traceLevel, JcTraceFn trace)
{
    const std::uint32_t capacity = std::max<std::uint32_t>(m_nImages, 1024);
    try {
        m_ppGroups.clear();
        m_ppGroups.resize(capacity);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    m_nGroupCapacity = capacity;
    CorrectionGroupInfo info;
    info.pEngine = m_pEngine;
    info.nImages = m_nImages;
    info.pFirstImage = m_pFirstImage;
    info.nResolution = m_nResolution;
    info.params = m_params;
    info.dwFlags = (m_dwFlags & kGroupPreview) ? kGroupPreview : 0;
    if ((m_dwFlags & kGroupStrict) && redEye == nullptr) return RunOneImageGroups(info, traceLevel, trace);
    std::uint32_t flags = info.dwFlags | ((m_dwFlags & kGroupStrict) ? kGroupStrict : 0);

    std::int32_t groupNo = 0;
    bool uniform = true;   // kept from group to group
    // Bits of the layouts still possible. Runs that join only take bits away, also across repeated
    // passes of one group; the mask is filled again after the group is done.
    std::uint32_t arrangement = 0xF;
    bool noAuto = false;
    while (true) {
        // Pass start.
        std::uint32_t skipped = 0;
        noAuto = false;
        JcCorrectionImage* first = nullptr;
        std::uint32_t walked = 0;
        for (JcCorrectionImage* image = m_pFirstImage; image && walked < m_nImages; image = image->m_pNextImage, ++walked) {
            // A free piece opens a new group. A positive number belongs to a group whose pass is
            // being repeated: it keeps its number and the rectangle collected so far. Finished
            // pieces are negative and passed over.
            if (image->m_nGroup == 0) {
                if (static_cast<std::uint32_t>(groupNo) >= capacity) return 1;   // past the capacity: grouping ends
                image->m_nGroup = ++groupNo;
                m_rcGroup = image->m_geo.dest;
                first = image;
                break;
            }
            if (image->m_nGroup > 0) {
                first = image;
                break;
            }
        }
        // A set without pieces ends here on the first pass.
        if (first == nullptr) {
            if (result) *result = noAuto ? 0 : 1;
            return 1;
        }
        // Taken before the first run is added, so growth by that run also counts when the pass
        // decides whether to repeat.
        const RecordRect before = m_rcGroup;
        const auto& fg = first->m_geo;
        if (fg.format == 6) flags |= kGroupFormat6;
        if (fg.rop != kRopPlainCopy) {
            noAuto = true;
            flags |= kGroupNotPlainCopy;
        }
        // The group is described by its smallest scale on each axis, which gives the largest pixel
        // count when RunImageCorrection turns the page size into pixels.
        JcScalePair smallest{fg.scaleX, fg.scaleY};
        // First run: the same-source pieces that follow the first.
        PieceRun firstRun = StartRun(first);
        JcCorrectionImage* walk = first->m_pNextImage;
        // Identity 0 means no known source and does not chain. Members taken in an earlier pass
        // are walked again, so that the run's sums are complete, but only free ones get the number
        // and widen the rectangle.
        if (fg.identity != 0) {
            for (; walk && walk->m_geo.identity == fg.identity && walk->m_nGroup >= 0; walk = walk->m_pNextImage) {
                flags |= kGroupSameSource;
                AddToRun(firstRun, *walk);
                if (walk->m_nGroup == 0) {
                    walk->m_nGroup = groupNo;
                    m_rcGroup = Union(m_rcGroup, walk->m_geo.dest);
                }
                smallest.x = std::min(smallest.x, walk->m_geo.scaleX);
                smallest.y = std::min(smallest.y, walk->m_geo.scaleY);
                firstRun.last = walk;
                ++firstRun.length;
            }
            RunScale(firstRun);
        }
        const JcCorrectionImage* previous = first;
        // Scale and sizes of the piece taken last, used for comparison when the first run has no
        // usable scale.
        JcScalePair lastScale{fg.scaleX, fg.scaleY};
        std::int64_t lastSrcW = fg.sw, lastSrcH = fg.sh, lastDstW = fg.dw, lastDstH = fg.dh;
        // Candidates.
        while (walk) {
            JcCorrectionImage* candidate = walk;
            if (candidate->m_nGroup != 0) {
                walk = walk->m_pNextImage;
                continue;
            }
            const auto& cg = candidate->m_geo;
            // A group has one pixel format and one coding. The piece is counted as skipped, which
            // keeps the outer loop going until it gets a group of its own.
            if (cg.format != fg.format || cg.coding != fg.coding) {
                ++skipped;
                walk = walk->m_pNextImage;
                continue;
            }
            PieceRun run = StartRun(candidate);
            walk = candidate->m_pNextImage;
            if (cg.identity != 0) {
                for (; walk && walk->m_geo.identity == cg.identity && walk->m_nGroup == 0; walk = walk->m_pNextImage) {
                    AddToRun(run, *walk);
                    run.last = walk;
                    ++run.length;
                }
                RunScale(run);
            }
            // With the added unit, a run starting at 101 still joins a group ending at 100, while
            // one starting at 102 does not.
            const RecordRect grown{run.rect.left - 1, run.rect.top - 1, run.rect.right + 1, run.rect.bottom + 1};
            // The whole run is refused together. `walk` already stands behind it and its pieces
            // keep number 0, so a later pass or group can take them.
            if (!Touches(grown, m_rcGroup) || cg.rop != fg.rop) {
                skipped += run.length;
                continue;
            }
            const bool sameSource = cg.identity != 0 && cg.identity == previous->m_geo.identity;
            if (sameSource) flags |= kGroupSameSource;
            if (!sameSource) {
                // A row survives only if the piece starts at the group's right edge or ends at its
                // left edge. For a group from 0 to 200 a piece starting at 200 fits and one
                // starting at 201 breaks the row. The column test below does the same with top and
                // bottom.
                if (cg.dest.left != m_rcGroup.right && std::int64_t{cg.dest.left} + cg.dw != m_rcGroup.left)
                    arrangement &= ~kArrangeRow;
                if (firstRun.srcH != run.srcH) uniform = false;
                if (cg.dest.top != m_rcGroup.bottom && std::int64_t{cg.dest.top} + cg.dh != m_rcGroup.top)
                    arrangement &= ~kArrangeColumn;
                if (firstRun.srcW != run.srcW) uniform = false;
            }
            // Scales.
            const bool firstRunScale = firstRun.scale.x > 0 && firstRun.scale.y > 0;
            const JcScalePair ref = firstRunScale ? firstRun.scale : lastScale;
            const std::int64_t refSrcW = firstRunScale ? firstRun.srcW : lastSrcW,
                               refSrcH = firstRunScale ? firstRun.srcH : lastSrcH,
                               refDstW = firstRunScale ? firstRun.dstW : lastDstW,
                               refDstH = firstRunScale ? firstRun.dstH : lastDstH;
            const bool runScale = run.scale.x > 0 && run.scale.y > 0;
            const JcScalePair own = runScale ? run.scale : JcScalePair{cg.scaleX, cg.scaleY};
            // A source one pixel high or wide may be drawn one unit larger or smaller than its
            // neighbour through rounding. One row drawn 4 units high has scale 200000 and one
            // drawn 5 high has 250000; they still match if the other axis agrees.
            const bool match = (ref.x == own.x && ref.y == own.y) ||
                               (ref.x == own.x && refSrcH == 1 && run.srcH == 1 && std::llabs(refDstH - run.dstH) == 1) ||
                               (ref.y == own.y && refSrcW == 1 && run.srcW == 1 && std::llabs(refDstW - run.dstW) == 1);
            // Differing scales matter only once neither a row nor a column is possible any more.
            if (!match && !(arrangement & (kArrangeColumn | kArrangeRow))) uniform = false;
            // A full-height row needs pieces as high as the group, with equal source heights, one
            // common top edge, and left edges that do not step back. The block after it asks the
            // same of a full-width column.
            if (m_rcGroup.bottom - m_rcGroup.top != cg.dh || firstRun.srcH != run.srcH ||
                cg.dest.left < previous->m_geo.dest.left || cg.dest.top != fg.dest.top)
                arrangement &= ~kArrangeFullHeightRow;
            if (m_rcGroup.right - m_rcGroup.left != cg.dw || firstRun.srcW != run.srcW ||
                cg.dest.top < previous->m_geo.dest.top || cg.dest.left != fg.dest.left)
                arrangement &= ~kArrangeFullWidthColumn;
            // Take the run.
            for (JcCorrectionImage* m = run.first;; m = m->m_pNextImage) {
                m->m_nGroup = groupNo;
                if (m == run.last) break;
            }
            smallest.x = std::min(smallest.x, run.last->m_geo.scaleX);
            smallest.y = std::min(smallest.y, run.last->m_geo.scaleY);
            // The next candidates are tested against the enlarged rectangle, so the order of the
            // chain influences what one pass can reach.
            m_rcGroup = Union(m_rcGroup, run.rect);
            if (run.last->m_geo.rop != kRopPlainCopy) {
                noAuto = true;
                flags |= kGroupNotPlainCopy;
            }
            previous = candidate;
            lastScale = {cg.scaleX, cg.scaleY};
            lastSrcW = cg.sw, lastSrcH = cg.sh, lastDstW = cg.dw, lastDstH = cg.dh;
        }
        // Pass end: a grown rectangle may touch what was skipped.
        if (Grew(before, m_rcGroup) && skipped != 0) continue;
        // Either full layout settles the question in favour of automatic correction. Otherwise the
        // group needs uniform source sizes and a row or column; without them nNoAuto makes
        // RunImageCorrection switch automatic correction off. A single piece still has all layout
        // bits and passes.
        if (arrangement & (kArrangeFullWidthColumn | kArrangeFullHeightRow)) uniform = true;
        else if (!uniform || !(arrangement & (kArrangeColumn | kArrangeRow))) noAuto = true;
        info.rcGroup = m_rcGroup;
        info.nPixelFormat = fg.format;
        info.nPixelCoding = fg.coding;
        info.nGroup = groupNo;
        info.dwFlags = flags;
        info.dwArrangement = arrangement;
        info.nNoAuto = noAuto ? 1 : 0;
        info.scale = smallest;
        auto group = std::unique_ptr<CCorrectionGroup>(new (std::nothrow) CCorrectionGroup(m_calls));
        if (!group) return 0;
        group->RunImageCorrection(info, redEye, traceLevel, trace);
        m_ppGroups[static_cast<std::size_t>(groupNo - 1)] = std::move(group);
        arrangement = 0xF;
        // Only this flag starts anew with each group; the others carry over once set.
        flags &= ~kGroupNotPlainCopy;
        // Nothing was skipped, so no free piece is left and another pass is not needed. `result`
        // reports on the last group only.
        if (skipped == 0) {
            if (result) *result = noAuto ? 0 : 1;
            return 1;
        }
    }
}

// ---- a group ----

void CCorrectionGroup::ReleasePieces()
{
    // Turning the number negative marks a piece as finished, so Run does not pick it up again.
    // Pieces already turned no longer match, which makes a second call harmless.
    std::uint32_t n = 0;
    for (JcCorrectionImage* image = m_pFirstImage; image && n < m_nImages; image = image->m_pNextImage, ++n)
        if (image->m_nGroup == m_nGroup) image->m_nGroup = -m_nGroup;
}

// Ends the correction of the group for good: its pieces count as finished, and with a null context
// ApplyCorrectionRows returns an empty copy.
void CCorrectionGroup::GiveUp()
{
    ReleasePieces();
    if (m_pContext) {
        m_calls->CloseContext(m_pContext);
        m_pContext = nullptr;
    }
}

void CCorrectionGroup::Release()
{
    // Rows are released while the context is still open. Clearing the pointer afterwards turns a
    // repeated call into nothing.
    if (m_pContext == nullptr) return;
    const std::int64_t w = m_rcGroup.right - m_rcGroup.left, h = m_rcGroup.bottom - m_rcGroup.top;
    m_calls->ReleaseRows(m_pContext, 0, 0, Div(w * m_szAnalysis.x, m_szPage.x), Div(h * m_szAnalysis.y, m_szPage.y));
    m_calls->CloseContext(m_pContext);
    m_pContext = nullptr;
}

std::int32_t CCorrectionGroup::PlacePieces(std::vector<std::int32_t>& positions, JcPoint* extent)
{
    *extent = JcPoint{};
    // A strict group without red-eye removal places only its anchor and the same-source pieces
    // behind it, and reports success whatever their extent.
    const bool oneImage = (m_dwFlags & kGroupStrict) && m_pRedEye == nullptr;
    std::vector<JcCorrectionImage*> members;
    {
        std::uint32_t n = 0;
        for (JcCorrectionImage* image = m_pFirstImage; image && n < m_nImages; image = image->m_pNextImage, ++n)
            if (image->m_nGroup == m_nGroup) members.push_back(image);
    }
    if (members.empty()) return 0;
    if (positions.size() < 2 * std::size_t(m_nImages)) positions.assign(2 * std::size_t(m_nImages), 0);
    std::vector<char> placed(members.size(), 0);
    // The anchor.
    auto smallest = [&](bool byX) {
        // The strict comparison keeps the earliest member on a tie.
        std::size_t best = 0;
        for (std::size_t i = 1; i < members.size(); ++i) {
            const auto& a = members[i]->m_geo.dest;
            const auto& b = members[best]->m_geo.dest;
            if (byX ? a.left < b.left : a.top < b.top) best = i;
        }
        return best;
    };
    // Without a layout bit the last member is the anchor. A row starts from its leftmost piece and
    // a column from its topmost, so that the others can be added in one direction.
    std::size_t anchor = members.size() - 1;
    if (m_dwArrangement & kArrangeRow) anchor = smallest(true);
    else if (m_dwArrangement & kArrangeColumn) anchor = smallest(false);
    else if (m_dwArrangement & kArrangeFullHeightRow) anchor = smallest(true);
    else if (m_dwArrangement & kArrangeFullWidthColumn) anchor = smallest(false);
    std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    struct Last {
        std::int64_t x = 0, y = 0;
        const JcCorrectionImage* image = nullptr;
    } last;
    std::int64_t runW = 0, runH = 0;
    std::uint32_t placedCount = 0;
    // The single point where a position is stored, so the bounds, the count and the last placed
    // piece stay in step.
    auto place = [&](std::size_t i, std::int64_t x, std::int64_t y) {
        JcCorrectionImage* m = members[i];
        positions[2 * m->m_nChainIndex] = static_cast<std::int32_t>(x);
        positions[2 * m->m_nChainIndex + 1] = static_cast<std::int32_t>(y);
        placed[i] = 1;
        ++placedCount;
        minX = std::min(minX, x), maxX = std::max(maxX, x + m->m_geo.sw);
        minY = std::min(minY, y), maxY = std::max(maxY, y + m->m_geo.sh);
        last = {x, y, m};
    };
    {
        const auto& g = members[anchor]->m_geo;
        // The distance from the group's corner is turned into source pixels by the piece's own
        // ratio: 200 units with 300 pixels drawn over 600 units give x = 100.
        const std::int64_t x = Div(std::int64_t{g.dest.left - m_rcGroup.left} * g.sw, g.dw);
        const std::int64_t y = Div(std::int64_t{g.dest.top - m_rcGroup.top} * g.sh, g.dh);
        // The bounds include the corner 0, 0 even if the anchor lies away from it.
        minX = std::min<std::int64_t>(x, 0), maxX = std::max<std::int64_t>(0, x + g.sw);
        minY = std::min<std::int64_t>(y, 0), maxY = std::max<std::int64_t>(0, y + g.sh);
        place(anchor, x, y);
        runW = g.sw, runH = g.sh;
    }
    // Continues the last placed piece with a piece of the same source: below or to its right.
    auto continueSource = [&](std::size_t i) {
        // Bands of one source are joined without looking at their scale: the same left edge puts
        // the piece directly below the last one, the same top edge directly to its right. Any
        // other position is left to the caller.
        const auto& g = members[i]->m_geo;
        const auto& lg = last.image->m_geo;
        if (g.dest.left == lg.dest.left) {
            place(i, last.x, last.y + lg.sh);
            runH += g.sh;
            return true;
        }
        if (g.dest.top == lg.dest.top) {
            place(i, last.x + lg.sw, last.y);
            runW += g.sw;
            return true;
        }
        return false;
    };
    // Same-source chain behind the anchor.
    for (std::size_t i = anchor + 1; i < members.size(); ++i) {
        const auto& g = members[i]->m_geo;
        if (placed[i] || g.identity == 0 || g.identity != members[anchor]->m_geo.identity) break;
        if (!continueSource(i)) break;
    }
    // Passes.
    if (!oneImage) {
        const std::uint32_t limit = m_nImages > 0 ? m_nImages - 1 : 0;
        for (std::uint32_t pass = 0; pass < limit && placedCount < limit && placedCount < members.size(); ++pass) {
            bool any = false;
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (placed[i]) continue;
                const auto& g = members[i]->m_geo;
                const auto& lg = last.image->m_geo;
                const std::int64_t lastRight = std::int64_t{lg.dest.left} + lg.dw, lastBottom = std::int64_t{lg.dest.top} + lg.dh;
                if (g.identity != 0 && g.identity == lg.identity && continueSource(i)) {
                    any = true;
                } else if ((m_dwArrangement & kArrangeRow) && g.dest.left == lastRight) {
                    place(i, last.x + runW, Div(std::int64_t{g.sh} * (g.dest.top - m_rcGroup.top), g.dh));
                    runW = g.sw;
                    any = true;
                } else if ((m_dwArrangement & kArrangeColumn) && g.dest.top == lastBottom) {
                    place(i, Div(std::int64_t{g.dest.left - m_rcGroup.left} * g.sw, g.dw), last.y + runH);
                    runH = g.sh;
                    any = true;
                } else if ((m_dwArrangement & kArrangeFullHeightRow) && g.dest.left <= lastRight && g.dw != 0 &&
                           g.dh != 0) {
                    // Pieces may overlap by `d` units, which are turned into rounded source pixels
                    // and taken off the position. An overlap of 4 units with 300 pixels over 600
                    // units gives (4 * 300 + 300) / 600 = 2 pixels.
                    const std::int64_t d = lastRight - g.dest.left;
                    const std::int64_t x = last.x + runW - (d * g.sw + g.dw / 2) / g.dw;
                    const std::int64_t y = ((std::int64_t{g.sh} + g.dh / 2) / g.dh) * (g.dest.top - m_rcGroup.top);
                    place(i, x, y);
                    // The right end of the piece placed last becomes the analysis width in
                    // RunImageCorrection, where 0 means not known.
                    extent->x = static_cast<std::int32_t>(x + g.sw);
                    any = true;
                } else if ((m_dwArrangement & kArrangeFullWidthColumn) && g.dest.top <= lastBottom && g.dw != 0 &&
                           g.dh != 0) {
                    const std::int64_t d = lastBottom - g.dest.top;
                    const std::int64_t y = last.y + runH - (d * g.sh + g.dh / 2) / g.dh;
                    const std::int64_t x = ((std::int64_t{g.sw} + g.dw / 2) / g.dw) * (g.dest.left - m_rcGroup.left);
                    place(i, x, y);
                    extent->y = static_cast<std::int32_t>(y + g.sh);
                    any = true;
                }
            }
            // A pass that placed nothing would repeat itself without change.
            if (!any) break;
        }
    }
    if (oneImage) return 1;
    return (minX != maxX && minY != maxY && maxX > 1 && maxY > 1) ? 1 : 0;
}

// Takes one of two ways. If the group may be corrected automatically and its pieces can be placed,
// they are handed over as one picture, so the removal sees it whole; otherwise each piece is
// treated on its own. RunImageCorrection calls this before it looks at the engine, so red-eye
// removal also works without one.
void CCorrectionGroup::RedEyeRemoval(const CorrectionGroupInfo& info, CRedEye* redEye, std::int32_t traceLevel,
                                     JcTraceFn trace)
{
    if (traceLevel == 2 && trace) trace("JobCon", "RedEye Start");
    bool imagePath = info.nNoAuto != 0;
    if (!imagePath) {
        std::vector<std::int32_t> positions;
        JcPoint extent;
        bool ok = false;
        try {
            positions.assign(2 * std::size_t(m_nImages), 0);
            ok = PlacePieces(positions, &extent) != 0;
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (!ok) {
            imagePath = true;
        } else {
            std::int64_t W = 0, H = 0;
            bool skip = false;
            std::uint32_t n = 0;
            for (JcCorrectionImage* m = m_pFirstImage; m && n < m_nImages; m = m->m_pNextImage, ++n) {
                if (m->m_nGroup != m_nGroup) continue;
                // One member that has already been through the removal stops it for the whole
                // group, since the picture would be treated twice.
                if (m->RedEyeDone()) {
                    skip = true;
                    break;
                }
                m->SetRedEyeDone();
                // The picture must reach to the right and bottom end of the furthest piece.
                W = std::max<std::int64_t>(W, std::int64_t{positions[2 * m->m_nChainIndex]} + m->m_geo.sw);
                H = std::max<std::int64_t>(H, std::int64_t{positions[2 * m->m_nChainIndex + 1]} + m->m_geo.sh);
            }
            void* handle = nullptr;
            if (!skip && redEye->Start(&handle, static_cast<std::int32_t>(W), static_cast<std::int32_t>(H)) == 0) {
                std::int32_t result = 0;
                bool all = true;
                n = 0;
                for (JcCorrectionImage* m = m_pFirstImage; m && n < m_nImages && result == 0; m = m->m_pNextImage, ++n) {
                    if (m->m_nGroup != m_nGroup) continue;
                    JcCorrectionImage::Pixels px;
                    if (!m->PiecePixels(&px)) {
                        all = false;
                        break;
                    }
                    std::uint8_t* first = JcCorrectionImage::FirstPixel(px, m->m_geo, m_nBitsPerPixel);
                    if (first == nullptr) {
                        // Any value but 0 will do here: it ends the loop and keeps AutoRemove from
                        // running on an incomplete picture.
                        result = 3;
                        break;
                    }
                    result = redEye->SetImage(handle, positions[2 * m->m_nChainIndex],
                                              positions[2 * m->m_nChainIndex + 1], m->m_geo.sw, m->m_geo.sh, px.stride,
                                              first);
                }
                if (all && result == 0) redEye->AutoRemove(handle);
                // Runs after each successful Start, whether or not the pieces could be handed
                // over.
                redEye->End(&handle);
            }
            if (traceLevel == 2 && trace) trace("JobCon", "RedEye End");
            return;
        }
    }
    // The image path: each picture on its own.
    if (redEye->m_dwFlags & CRedEye::kSkipImagePath) {
        // With the pointer cleared, a strict group counts as a one-image group when PlacePieces is
        // called later.
        m_pRedEye = nullptr;
    } else {
        std::uint32_t n = 0;
        for (JcCorrectionImage* m = m_pFirstImage; m && n < m_nImages; m = m->m_pNextImage, ++n) {
            if (m->m_nGroup != m_nGroup || m->RedEyeDone()) continue;
            // Marked before the attempt, so a failed piece is not tried again.
            m->SetRedEyeDone();
            JcCorrectionImage::Pixels px;
            if (!m->PiecePixels(&px) || px.rows == nullptr) break;
            std::uint8_t* first = JcCorrectionImage::FirstPixel(px, m->m_geo, m_nBitsPerPixel);
            if (first == nullptr) break;
            void* handle = nullptr;
            if (redEye->Start(&handle, m->m_geo.sw, m->m_geo.sh) != 0) continue;
            if (redEye->SetImage(handle, 0, 0, m->m_geo.sw, m->m_geo.sh, px.stride, first) == 0) redEye->AutoRemove(handle);
            redEye->End(&handle);
        }
    }
    if (traceLevel == 2 && trace) trace("JobCon", "RedEye End");
}

// Analyses one group and leaves its engine context open for ApplyCorrectionRows. It returns the
// group in all cases; whether correction is possible shows in m_pContext. On leaving, all members
// have a negative number, which Run relies on to move on. Where automatic correction is ruled out,
// a reduced set of parameters is tried before giving up.
CCorrectionGroup* CCorrectionGroup::RunImageCorrection(const CorrectionGroupInfo& info, CRedEye* redEye,
                                                       std::int32_t traceLevel, JcTraceFn trace)
{
    // 1. The group.
    m_pEngine = info.pEngine;
    m_nImages = info.nImages;
    m_rcGroup = info.rcGroup;
    m_pFirstImage = info.pFirstImage;
    m_nPixelCoding = info.nPixelCoding;
    m_nResolution = info.nResolution;
    m_dwFlags = info.dwFlags;
    m_nGroup = info.nGroup;
    m_dwArrangement = info.dwArrangement;
    m_nBitsPerPixel = static_cast<std::uint16_t>(BitsOfFormat(info.nPixelFormat));
    m_dwState = 0;
    m_pContext = nullptr;
    m_pRedEye = redEye;
    AcParams P = info.params;
    // The flag that Init put back into bit 15. It has to leave the parameters before the engine
    // sees them.
    bool F = (P.reserved1 & 0x8000) != 0;
    P.reserved1 &= ~0x8000;
    auto switchParamsOff = [&]() {
        // Bit 0 of m_dwState means automatic correction is off; later steps and
        // ApplyCorrectionRows branch on it. Only modes 3, 4, 7, 8 and 9 remain in force without
        // it.
        m_dwState |= 1;
        P.filterLevel = 0;
        P.interpolation = -1;
        const std::int32_t m = P.mode;
        if (!(m == 3 || m == 4 || m == 7 || m == 8 || m == 9)) P.mode = -1;
    };
    // 2, 3.
    const bool U = !(m_dwFlags & kGroupNotPlainCopy) && (m_dwFlags & kGroupSameSource) && m_dwArrangement != 0;
    if (info.nNoAuto) {
        switchParamsOff();
        F = true;
    }
    // 4. The first member.
    std::vector<JcCorrectionImage*> members;
    {
        std::uint32_t n = 0;
        for (JcCorrectionImage* m = m_pFirstImage; m && n < m_nImages; m = m->m_pNextImage, ++n)
            if (m->m_nGroup == m_nGroup) members.push_back(m);
    }
    if (members.empty()) return this;
    m_szAnalysis = {members[0]->m_geo.sw, members[0]->m_geo.sh};
    m_szPage = {members[0]->m_geo.dw, members[0]->m_geo.dh};
    // 5. Red-eye removal.
    if (redEye) RedEyeRemoval(info, redEye, traceLevel, trace);
    // 6.
    if (m_pEngine == nullptr) {
        ReleasePieces();
        return this;
    }
    // 7.
    const std::int32_t format = Format();
    // Only `S` of the queried values is used later: at 1 the pieces are run through
    // ComputeCorrection.
    std::int32_t scratch[4] = {};
    std::int32_t S = 0;
    auto query = [&](std::int32_t b) {
        return m_calls->QuerySampling(&scratch[0], &scratch[1], &S, &scratch[2], &scratch[3],
                                      (m_dwFlags & kGroupPreview) ? 1 : 0, b, &P, format);
    };
    if (query(F ? 0 : 1) != 0) {
        ReleasePieces();
        return this;
    }
    // 8, 9.
    std::int32_t M = F ? 0 : ((m_dwState & 1) ? 0 : 1);
    if (m_calls->OpenContext(m_pEngine, &P, &m_pContext) != 0) {
        m_pContext = nullptr;
        ReleasePieces();
        return this;
    }
    // 10.
    const std::int32_t pageW = m_rcGroup.right - m_rcGroup.left, pageH = m_rcGroup.bottom - m_rcGroup.top;
    AcImage I{};
    I.width = pageW;
    I.height = pageH;
    I.bitsPerPixel = m_nBitsPerPixel;
    I.format = format;
    // The group's size in source pixels: 600 units at scale 100000 give (600 * 50000 + 50000) /
    // 100000 = 300. A scale of 0 gives 0.
    const std::int32_t Wpx = Div(std::int64_t{pageW} * 50000 + info.scale.x / 2, info.scale.x);
    const std::int32_t Hpx = Div(std::int64_t{pageH} * 50000 + info.scale.y / 2, info.scale.y);
    // Switching the group off: only a mode-based correction may still run.
    auto switchOff = [&]() -> bool {
        // The caller must have closed the context and cleared the pointer, because a new one is
        // opened here. The sampling is queried again since the parameters changed. On false the
        // pieces are already released and the caller only has to return.
        switchParamsOff();
        if (query(0) != 0) {
            ReleasePieces();
            return false;
        }
        M = 0;
        if (m_calls->OpenContext(m_pEngine, &P, &m_pContext) != 0) {
            m_pContext = nullptr;
            ReleasePieces();
            return false;
        }
        return true;
    };
    // 11.
    std::vector<std::int32_t> positions;
    bool havePositions = false;
    JcPoint E;
    if (!(m_dwState & 1)) {
        try {
            positions.assign(2 * std::size_t(m_nImages), 0);
        } catch (const std::bad_alloc&) {
            GiveUp();
            return this;
        }
        // Pieces that cannot be placed do not end the correction; the group goes on with automatic
        // correction off and without positions.
        if (PlacePieces(positions, &E) == 0) {
            positions.clear();
            m_calls->CloseContext(m_pContext);
            m_pContext = nullptr;
            if (!switchOff()) return this;
        } else {
            havePositions = true;
        }
    }
    // 12. The analysis size.
    std::int64_t W = 0, H = 0;
    bool enlarged = false;
    JcPoint B;
    if (m_dwArrangement & (kArrangeColumn | kArrangeRow)) {
        W = members[0]->m_geo.sw, H = members[0]->m_geo.sh;
        std::int64_t sumW = 0, sumH = 0, maxW = 0, maxH = 0;
        for (auto* m : members) {
            sumW += m->m_geo.sw, sumH += m->m_geo.sh;
            maxW = std::max<std::int64_t>(maxW, m->m_geo.sw), maxH = std::max<std::int64_t>(maxH, m->m_geo.sh);
        }
        // In a column heights add up and the widest piece sets the width: 100 x 50 and 120 x 50
        // give 120 x 100. A row works the other way round. The column wins if both bits are still
        // set, as for a single piece.
        if (m_dwArrangement & kArrangeColumn) H = sumH, W = maxW;
        else W = sumW, H = maxH;
    } else if (m_dwState & 1) {
        // If the source is finer than the page on either axis, the stored analysis size stays at
        // the page size while the engine gets the larger one. A page of 600 x 400 with 900 x 300
        // source pixels stores 600 x 400 and passes 900 x 400.
        if (Wpx > pageW || Hpx > pageH) {
            W = pageW, H = pageH;
            B = {std::max(pageW, Wpx), std::max(pageH, Hpx)};
            enlarged = true;
        } else {
            W = Wpx, H = Hpx;
        }
    } else if (m_dwArrangement & kArrangeFullHeightRow) {
        W = E.x ? E.x : Wpx, H = Hpx;
    } else if (m_dwArrangement & kArrangeFullWidthColumn) {
        W = Wpx, H = E.y ? E.y : Hpx;
    } else {
        W = Wpx, H = Hpx;
    }
    m_szAnalysis = {static_cast<std::int32_t>(W), static_cast<std::int32_t>(H)};
    // From here on the page size is the group's rectangle and no longer the first member's size;
    // positions in ApplyCorrectionRows scale by it.
    m_szPage = {pageW, pageH};
    if (enlarged) W = B.x, H = B.y;
    if (m_dwArrangement & kArrangeColumn) W = std::max<std::int64_t>(W, Wpx);
    else if (m_dwArrangement & kArrangeRow) H = std::max<std::int64_t>(H, Hpx);
    // For plain copies of one source the placed positions give the exact extent, so their bounding
    // box replaces the size estimated from scales.
    if (U && !(m_dwState & 1) && havePositions) {
        std::int64_t l = 0, t = 0, r = 0, b = 0;
        bool firstOne = true;
        for (auto* m : members) {
            const std::int64_t x = positions[2 * m->m_nChainIndex], y = positions[2 * m->m_nChainIndex + 1];
            if (firstOne) l = x, t = y, r = x + m->m_geo.sw, b = y + m->m_geo.sh, firstOne = false;
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + m->m_geo.sw), b = std::max(b, y + m->m_geo.sh);
        }
        W = std::llabs(r - l), H = std::llabs(b - t);
        m_szAnalysis = {static_cast<std::int32_t>(W), static_cast<std::int32_t>(H)};
    }
    // 13. Small pictures get no automatic correction.
    if (!(m_dwFlags & kGroupStrict) && !(m_dwState & 1) && (W < 240 || H < 240)) {
        // The context was opened with the automatic parameters, so it is closed before switchOff
        // opens another. Without positions, the pieces are placed in proportion to the page below.
        m_calls->CloseContext(m_pContext);
        m_pContext = nullptr;
        positions.clear();
        havePositions = false;
        if (!switchOff()) return this;
    }
    // 14. Sampling.
    std::int32_t resolution = static_cast<std::int32_t>(CCorrectionSet::ResolutionClass(m_nResolution));
    AcImage A{};
    A.width = static_cast<std::int32_t>(W);
    A.height = static_cast<std::int32_t>(H);
    A.bitsPerPixel = m_nBitsPerPixel;
    A.format = format;
    if (m_pContext == nullptr) {
        GiveUp();
        return this;
    }
    std::int32_t s4[4] = {};
    const std::int32_t sampled = m_calls->SampleImage(m_pContext, M, &A, &I, &resolution, 1, &s4[0], &s4[1], &s4[2], &s4[3],
                                                      &M, 1, (m_dwFlags & kGroupPreview) ? 1 : 0);
    // 0x10000 is not an error: it selects the direct way, in which ApplyCorrectionRows converts a
    // piece's rows at their own size. A result with any of the low 16 bits set is a failure.
    if (sampled == 0x10000) m_dwFlags |= kGroupDirect;
    else if (sampled & 0xFFFF) {
        GiveUp();
        return this;
    }
    // 15.
    m_szOutput = {I.width, I.height};
    m_ptOrigin = {members[0]->m_geo.dest.left, members[0]->m_geo.dest.top};
    for (auto* m : members) {
        m_ptOrigin.x = std::min(m_ptOrigin.x, m->m_geo.dest.left);
        m_ptOrigin.y = std::min(m_ptOrigin.y, m->m_geo.dest.top);
    }
    // Uses the placed positions if there are some, else the piece's share of the page: an offset
    // of 300 units on a page of 600 with W 300 gives 150.
    auto position = [&](JcCorrectionImage* m) -> JcPoint {
        if (havePositions) return {positions[2 * m->m_nChainIndex], positions[2 * m->m_nChainIndex + 1]};
        return {Div(std::int64_t{m->m_geo.dest.left - m_ptOrigin.x} * W, pageW),
                Div(std::int64_t{m->m_geo.dest.top - m_ptOrigin.y} * H, pageH)};
    };
    // 16. The analysis of the whole picture.
    if (S == 1) {
        if (traceLevel == 2 && trace) trace("JobCon", "Tolv PR_Sampling");
        for (auto* m : members) {
            m->m_nGroup = -m_nGroup;
            JcCorrectionImage::Pixels px;
            if (!m->PiecePixels(&px) || px.flags == nullptr) continue;
            // Pixel data already marked as sampled is not fed to the engine again.
            if (*px.flags & kImageSampled) continue;
            std::uint8_t* first = JcCorrectionImage::FirstPixel(px, m->m_geo, m_nBitsPerPixel);
            AcImage D = A;
            D.width = m->m_geo.sw;
            D.height = m->m_geo.sh;
            D.stride = px.stride;
            const JcPoint at = position(m);
            if (first == nullptr || m_calls->ComputeCorrection(m_pContext, at.x, at.y, &D, first, 0) != 0) {
                GiveUp();
                return this;
            }
            m->m_pGroup = this;
            *px.flags |= kImageSampled;
        }
        // The call without a picture and with a last argument of 1 closes the analysis after all
        // pieces have been handed in.
        if (m_calls->ComputeCorrection(m_pContext, 0, 0, nullptr, nullptr, 1) != 0) {
            GiveUp();
            return this;
        }
    } else {
        for (auto* m : members) {
            m->m_pGroup = this;
            m->m_nGroup = -m_nGroup;
        }
    }
    // 17. The rows of every piece, registered by address.
    if (!(m_dwState & 1)) {
        // Needed only with automatic correction on; with it off, ApplyCorrectionRows registers the
        // rows of the one piece it is copying.
        for (auto* m : members) {
            JcCorrectionImage::Pixels px;
            if (!m->PiecePixels(&px) || px.flags == nullptr) break;
            if (*px.flags & kImageRowsRegistered) break;
            std::uint8_t* first = JcCorrectionImage::FirstPixel(px, m->m_geo, m_nBitsPerPixel);
            AcImage D = A;
            D.width = m->m_geo.sw;
            D.height = m->m_geo.sh;
            D.stride = px.stride;
            const JcPoint at = position(m);
            if (first != nullptr && m_calls->GetRowBlock(m_pContext, at.x, at.y, &D, first) == 0) {
                *px.flags |= kImageRowsRegistered;
                continue;
            }
            // One piece that cannot be registered ends the correction of the whole group. What was
            // registered before is released first, and the null context then tells
            // ApplyCorrectionRows to return an empty copy.
            m_calls->ReleaseRows(m_pContext, 0, 0, Div(std::int64_t{pageW} * m_szAnalysis.x, pageW),
                                 Div(std::int64_t{pageH} * m_szAnalysis.y, pageH));
            m_calls->CloseContext(m_pContext);
            m_pContext = nullptr;
            break;
        }
    }
    return this;
}

bool FitsCorrectedPicture(std::int32_t width, std::int32_t height, std::int32_t limitWidth, std::int32_t limitHeight)
{
    // The shorter side is held against one limit and the longer against the other, so upright and
    // sideways pictures are treated alike.
    if (width <= 0 || height <= 0 || width > limitWidth || height > limitHeight) return false;
    return std::min(width, height) <= kMaxCorrectedAcross && std::max(width, height) <= kMaxCorrectedAlong;
}

// Makes the corrected copy of one piece from the context RunImageCorrection left open. The result
// is empty when there is no context, the pixels cannot be reached or the engine refuses. The copy
// lives in m_copy, which the next call on this group fills again, so it must be used before that.
JcCorrectedCopy CCorrectionGroup::ApplyCorrectionRows(JcCorrectionImage* image, const JcCorrectionImage::Geometry& g,
                                                      const RecordRect* band)
{
    const JcCorrectedCopy none;
    if (m_pContext == nullptr) return none;
    JcCorrectionImage::Pixels px;
    if (!image->PiecePixels(&px) || px.header == nullptr) return none;
    std::uint8_t* first = JcCorrectionImage::FirstPixel(px, g, m_nBitsPerPixel);
    if (first == nullptr || g.sw <= 0 || g.sh <= 0) return none;
    AcImage D{};
    D.bitsPerPixel = m_nBitsPerPixel;
    D.format = Format();
    // The copy's block in the group's buffer (zeroed, its capacity kept), with room for a whole
    // band of a piece the band cut, up to `maxHeight` rows.
    auto makeBlock = [&](std::int32_t width, std::int32_t height, std::int32_t stride,
                         std::int32_t maxHeight) -> std::vector<std::uint8_t>& {
        std::vector<std::uint8_t>& block = m_copy;
        if (band != nullptr) {
            const std::uint64_t rows = std::min<std::uint64_t>(
                JcBandRoom(static_cast<std::uint64_t>(height), g.dest.top, g.dest.bottom, band->top, band->bottom),
                static_cast<std::uint64_t>(std::max(height, maxHeight)));
            // Room for the full band is reserved at once, so later copies of the same band can
            // reuse the buffer.
            const std::uint64_t room = kHeader + static_cast<std::uint64_t>(stride) * rows;
            if (room > block.capacity()) block.reserve(static_cast<std::size_t>(room));
        }
        block.assign(kHeader + std::size_t(stride) * std::size_t(height), 0);
        // The source header supplies the fields that are not set below.
        std::memcpy(block.data(), px.header, kHeader);
        const std::uint32_t values[4] = {std::uint32_t(width), std::uint32_t(height), std::uint32_t(stride),
                                         std::uint32_t(stride) * std::uint32_t(height)};
        // Width at 4, height at 8, stride at 12, data size at 20 (the image block's header).
        std::memcpy(block.data() + 4, &values[0], 4);
        std::memcpy(block.data() + 8, &values[1], 4);
        std::memcpy(block.data() + 12, &values[2], 4);
        std::memcpy(block.data() + 20, &values[3], 4);
        std::memset(block.data() + 16, 0, 4);   // no colour table
        return block;
    };
    const std::int32_t pageW = m_szPage.x, pageH = m_szPage.y;
    // Positions and sizes scale by the group's place on the page: a group without one has none.
    if (!(m_dwFlags & kGroupDirect) && (pageW <= 0 || pageH <= 0)) return none;
    try {
        if (m_dwFlags & kGroupDirect) {
            D.width = g.sw;
            D.height = g.sh;
            D.stride = px.stride;
            // The number of rows the pixel data holds; it caps the room reserved for a band.
            const std::int32_t pictureRows = px.stride > 0 ? static_cast<std::int32_t>(std::min<std::size_t>(
                                                                 px.rowBytes / static_cast<std::size_t>(px.stride), INT32_MAX))
                                                           : g.sh;
            std::vector<std::uint8_t>& block = makeBlock(g.sw, g.sh, px.stride, pictureRows);
            // A group with a piece drawn by another raster operation than a plain copy converts
            // with the dither noise started anew.
            if ((m_dwFlags & kGroupNotPlainCopy) && m_calls->ResetDitherNoise != nullptr)
                m_calls->ResetDitherNoise(m_pContext);
            if (m_calls->ApplyRows(m_pContext, &D, first, &D, block.data() + kHeader) != 0) return none;
            // Left, top, width and height of the part of the copy that replaces the piece; here
            // its size is unchanged.
            image->m_rcReplacement[0] = 0, image->m_rcReplacement[1] = 0;
            image->m_rcReplacement[2] = g.sw, image->m_rcReplacement[3] = g.sh;
            return JcCorrectedCopy(&block);
        }
        const bool autoOff = (m_dwState & 1) != 0;
        std::int32_t x = 0, y = 0;
        if (autoOff) {
            // Twice the product plus the page, divided by twice the page, rounds to the nearest
            // pixel: offset 51, analysis 300 and page 600 give (30600 + 600) / 1200 = 26.
            x = Div(2 * std::int64_t{g.dest.left - m_rcGroup.left} * m_szAnalysis.x + pageW, 2 * std::int64_t{pageW});
            y = Div(2 * std::int64_t{g.dest.top - m_rcGroup.top} * m_szAnalysis.y + pageH, 2 * std::int64_t{pageH});
            D.width = g.sw;
            D.height = g.sh;
            D.stride = px.stride;
            if (m_calls->GetRowBlock(m_pContext, x, y, &D, first) != 0) return none;
        } else {
            // No corrected picture, or one larger than the printer prints: nothing to copy from.
            if (!FitsCorrectedPicture(m_szOutput.x, m_szOutput.y, kMaxCorrectedAlong, kMaxCorrectedAlong))
                return none;
            // The piece's share of the corrected picture: 300 of 600 units with an output of 1200
            // pixels give 600.
            D.width = Div(2 * std::int64_t{g.dw} * m_szOutput.x + pageW, 2 * std::int64_t{pageW});
            D.height = Div(2 * std::int64_t{g.dh} * m_szOutput.y + pageH, 2 * std::int64_t{pageH});
        }
        // The copy has at least as many pixels as the source piece.
        D.width = std::max(D.width, g.sw);
        D.height = std::max(D.height, g.sh);
        // The copy is a part of the corrected picture (of the piece itself with automatic
        // correction off); a piece drawn over more than its group's place, or a picture larger
        // than the printer prints, is not copied: it is drawn as it is.
        const std::int32_t limitW = autoOff ? g.sw : std::max(m_szOutput.x, g.sw);
        const std::int32_t limitH = autoOff ? g.sh : std::max(m_szOutput.y, g.sh);
        if (!FitsCorrectedPicture(D.width, D.height, limitW, limitH)) {
            if (autoOff) {
                const std::int64_t w = m_rcGroup.right - m_rcGroup.left, h = m_rcGroup.bottom - m_rcGroup.top;
                m_calls->ReleaseRows(m_pContext, 0, 0, Div(w * m_szAnalysis.x, pageW), Div(h * m_szAnalysis.y, pageH));
            }
            return none;
        }
        // Rows of three bytes per pixel padded to four: width 5 gives 18 / 4 * 4 = 16.
        D.stride = (3 * D.width + 3) / 4 * 4;
        D.bitsPerPixel = 24;
        if (!autoOff) {
            x = Div(2 * std::int64_t{g.dest.left - m_rcGroup.left} * m_szOutput.x + pageW, 2 * std::int64_t{pageW});
            y = Div(2 * std::int64_t{g.dest.top - m_rcGroup.top} * m_szOutput.y + pageH, 2 * std::int64_t{pageH});
        }
        JcCorrectedCopy out;
        {
            std::vector<std::uint8_t>& block = makeBlock(D.width, D.height, D.stride, limitH);
            // The produced rows have 24 bits per pixel: a 16- or 32-bit source's copy says so.
            if (m_nBitsPerPixel != 24) block[0] = 5, block[1] = 0;
            // `out` stays empty unless the engine produced the rows, so a half-filled buffer is
            // not handed out.
            if (m_calls->ProduceRows(m_pContext, &D, block.data() + kHeader, x, y) == 0) {
                image->m_rcReplacement[0] = 0, image->m_rcReplacement[1] = 0;
                image->m_rcReplacement[2] = D.width, image->m_rcReplacement[3] = D.height;
                out = JcCorrectedCopy(&block);
            }
        }
        // Releases the rows registered above for this piece alone; with automatic correction on
        // they stay registered until the group is released.
        if (autoOff) {
            const std::int64_t w = m_rcGroup.right - m_rcGroup.left, h = m_rcGroup.bottom - m_rcGroup.top;
            m_calls->ReleaseRows(m_pContext, 0, 0, Div(w * m_szAnalysis.x, pageW), Div(h * m_szAnalysis.y, pageH));
        }
        return out;
    } catch (const std::bad_alloc&) {
        return none;
    }
}

}  // namespace kv::jobcontrol
