/*
 * Reads an image record, works out where its picture lands and hands it to the draw entries. The
 * constructor walks the record's parts and builds the source and mask pictures. Prepare sets the
 * bounds, translates colours, offers the picture to the correction set and gathers colour flags.
 * Draw clips the placement to the tile, cuts it to the band, swaps in a corrected copy for a
 * grouped piece and writes the result into a copy of the record's fixed part. The last band's
 * source window stays in m_window between calls, so the bands of a picture have to be drawn in
 * order.
 */
#include "driver/gd/jobcontrol/ImageRecord.h"

#include "driver/gd/jobcontrol/ColorTranslation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kv::jobcontrol {

namespace {

std::int32_t Clamp32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

std::int32_t Coord(const std::uint8_t* p, bool wide) { return wide ? ReadI32(p) : ReadI16(p); }
void PutCoord(std::uint8_t* p, std::int32_t v, bool wide)
{
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    if (wide) {
        p[2] = static_cast<std::uint8_t>(u >> 16);
        p[3] = static_cast<std::uint8_t>(u >> 24);
    }
}

// Side of the largest square grid within n: 9 gives 3, 8 gives 2. It is at least 1, even for n =
// 0, so the result can be divided by.
std::uint32_t TileSide(std::uint32_t n)
{
    std::uint32_t k = 1;
    while ((k + 1) * (k + 1) <= n) ++k;
    return k;
}

// The most a record's fixed part holds: the 32-bit header and source rectangle.
constexpr std::size_t kFixedPartMax = 20 + 16;

// The padded size of a file-reference part whose path has `length` characters.
std::uint64_t FilePartSize(std::uint64_t length) { return (length + 4) / 4 * 4; }

}  // namespace

// Source pixels per destination pixel in units of 1/50000, rounded: 200 source pixels on 100 give
// 100000, and 50000 is one to one. A zero extent skips its division.
JcScale JcPlacementScale(const JcPlacement& p)
{
    JcScale s;
    if (p.dw != 0) s.x = static_cast<std::uint32_t>((std::int64_t{p.dw} / 2 + std::int64_t{p.sw} * 50000) / p.dw);
    if (p.dh != 0) s.y = static_cast<std::uint32_t>((std::int64_t{p.dh} / 2 + std::int64_t{p.sh} * 50000) / p.dh);
    return s;
}

// Moves a placement into its tile's coordinates and cuts off what lies outside, source and
// destination together. False means that nothing of it shows, and Draw then skips the picture.
// Codings 5, 10 and 11 pass through uncut.
bool JcClipPlacement(JcPlacement* p, JcScale s, const JcClipFrame& f, std::uint16_t coding, bool hasSource)
{
    if (!hasSource || coding == 5 || coding == 10 || coding == 11 || f.noCut) return true;
    const JcPlacement kept = *p;
    std::int64_t ex = f.cellOrigin.x, ey = f.cellOrigin.y, gx = 0, gy = 0;
    if (f.poster && !(f.sheetOffset == JcPoint{})) {
        ex -= f.sheetOffset.x, ey -= f.sheetOffset.y;
        gx = f.sheetOffset.x, gy = f.sheetOffset.y;
    }
    std::int64_t sx = p->sx, sy = p->sy, dx = p->dx, dy = p->dy, sw = p->sw, sh = p->sh, dw = p->dw, dh = p->dh;
    // Left and top cut.
    std::int64_t m = ex - dx >= 1 ? ((ex - dx) * s.x + 25000) / 50000 : 0;
    // Like m above, this turns hidden destination pixels into source pixels, rounded: 100 hidden
    // pixels at a scale of 25000 remove 50 from the source.
    std::int64_t t = ey - dy >= 1 ? ((ey - dy) * s.y + 25000) / 50000 : 0;
    if (f.poster && sw < 2) m = 0;
    if (f.poster && sh < 2) t = 0;
    sx += m, sw -= m, sy += t, sh -= t;
    if (sw < 0 || sh < 0) return false;
    const std::int64_t w = dx + dw - ex, A = dy + dh - ey;
    if (w < 0 || A < 0) return false;
    // w falls below dw when the picture starts before the tile; what is left then begins at the
    // tile's edge, less the sheet offset.
    if (w < dw) dw = w, dx = -gx;
    if (A < dh) dh = A, dy = -gy;
    // The poster tile's position.
    auto moveX = [&] { dx = ex - dx < 1 ? dx - ex - gx : -gx; };
    auto moveY = [&] { dy = ey - dy < 1 ? dy - ey - gy : -gy; };
    // Two tiles follow each other along the drawable area's shorter side: when the area is wider
    // than high the second one moves in y, otherwise in x.
    if (f.tiles == 2 && f.tile != 0) {
        if (f.drawableHeight < f.drawableWidth) moveY();
        else moveX();
    } else if (f.tiles != 0 && f.tiles != 2) {
        // Tiles count row by row in a grid of k columns: with 9 tiles, tile 5 is column 2 of row 1
        // and moves both ways, while tile 3 moves just in y.
        const std::uint32_t k = TileSide(f.tiles);
        if (f.tile % k != 0) moveX();
        if (f.tile / k != 0) moveY();
    }
    // Right and bottom excess.
    std::int64_t G = dx + dw - f.drawableWidth - gx, H = dy + dh - f.drawableHeight - gy;
    if (f.sheetSetting10) {
        G += f.drawableWidth - f.pageWidth;
        H += f.drawableHeight - f.pageHeight;
    } else if (f.setting1000) {
        if (f.drawableWidth < f.pageWidth) G += f.drawableWidth - f.pageWidth;
        if (f.drawableHeight < f.pageHeight) H += f.drawableHeight - f.pageHeight;
    }
    if (G > 0) {
        dw -= G;
        if (dw < 1) {
            dw = sw = 0;
        } else {
            const std::int64_t cut = (std::int64_t{s.x} * G + 25000) / 50000;
            // A piece still visible on a poster keeps at least one source pixel. Otherwise G = 10
            // at a scale of 25000 takes 5 source pixels.
            sw = (f.poster && sw > 0 && sw - cut <= 0) ? 1 : sw - cut;
        }
    }
    if (H > 0) {
        dh -= H;
        if (dh < 1) {
            dh = sh = 0;
        } else {
            const std::int64_t cut = (std::int64_t{s.y} * H + 25000) / 50000;
            sh = (f.poster && sh > 0 && sh - cut <= 0) ? 1 : sh - cut;
        }
    }
    if (sw != 0 && sh != 0 && dw != 0 && dh != 0) {
        *p = {Clamp32(sx), Clamp32(sy), Clamp32(dx), Clamp32(dy), Clamp32(sw), Clamp32(sh), Clamp32(dw), Clamp32(dh)};
        return true;
    }
    // Something came out empty: a poster tile is not drawn, while any other page keeps the uncut
    // placement.
    if (f.poster) return false;
    *p = kept;
    return true;
}

// Narrows a placement to the current band. A cut that comes out too small or off scale is dropped:
// p and window stay as they were and false is returned. Draw ignores the result and goes on with
// whatever p holds.
bool JcCutToBand(JcPlacement* p, std::int32_t c, const JcBandFrame& f, RecordRect* window)
{
    if (!(c < p->dw)) return true;
    const JcPlacement kept = *p;
    const JcScale s = JcPlacementScale(*p);
    const std::int64_t across = (f.rotation == 3 || f.rotation == 4) ? p->dw : p->dh;
    if (s.x == 0 || s.y == 0 || f.noCut || across <= 511) return true;
    const std::int64_t lx = std::int64_t{p->sx} + p->sw, ly = std::int64_t{p->sy} + p->sh;
    const RecordRect& band = f.band;
    const std::int64_t gx = f.sheetOffset.x, gy = f.sheetOffset.y;
    const std::int64_t oldx = p->sx, oldy = p->sy;
    std::int64_t sx = p->sx, sy = p->sy, sw = p->sw, sh = p->sh, dx = p->dx, dy = p->dy, dw = p->dw, dh = p->dh;
    const std::int64_t l = band.left - dx >= 1 ? ((band.left - dx) * std::int64_t{s.x} + 25000) / 50000 : 0;
    const std::int64_t u = band.top - dy >= 1 ? ((band.top - dy) * std::int64_t{s.y} + 25000) / 50000 : 0;
    switch (f.rotation) {
    // In rotation 1 the rows continue exactly where the previous band's window ended, and in
    // rotation 3 the columns do, instead of being derived again by rounding. A window bottom of
    // 400 starts this band at source row oldy + 400.
    case 1: sy = oldy + window->bottom, sh -= window->bottom, sx = oldx + l, sw -= l; break;
    case 3: sx = oldx + window->right, sw -= window->right, sy = oldy + u, sh -= u; break;
    default: sx = oldx + l, sw -= l, sy = oldy + u, sh -= u; break;
    }
    // A negative distance wraps to a huge unsigned value, so dw and dh shrink just when the
    // picture begins before the band and still reaches it.
    const std::uint64_t E = static_cast<std::uint64_t>(dx + dw + gx - band.left), C = static_cast<std::uint64_t>(dy + dh + gy - band.top);
    if (E < static_cast<std::uint64_t>(dw)) dw = static_cast<std::int64_t>(E);
    if (C < static_cast<std::uint64_t>(dh)) dh = static_cast<std::int64_t>(C);
    if (gx + dx < band.left) dx = band.left - gx;
    if (gy + dy < band.top) dy = band.top - gy;
    const std::int64_t I = dw + gx + dx - band.right, J = dh + gy + dy - band.bottom;
    if (I > 0) dw -= I, sw -= (std::int64_t{s.x} * I + 25000) / 50000;
    if (J > 0) dh -= J, sh -= (std::int64_t{s.y} * J + 25000) / 50000;
    // Measured from the picture's first source pixel and taken before the limits below trim the
    // cut; the next band continues from these values.
    const RecordRect w{Clamp32(sx - oldx), Clamp32(sy - oldy), Clamp32(sx - oldx + sw), Clamp32(sy - oldy + sh)};
    if (sx < oldx) sx = oldx;
    if (sx + sw > lx) sw = lx - sx;   // the limit is the picture's absolute right and bottom
    if (sy < oldy) sy = oldy;
    if (sy + sh > ly) sh = ly - sy;
    const bool keeps = sw > 0 && sh > 0 &&
                       std::llabs(dw - (std::int64_t{s.x} / 2 + sw * 50000) / s.x) < 2 &&
                       std::llabs(dh - (std::int64_t{s.y} / 2 + sh * 50000) / s.y) <= 1 && sw >= c && sh >= c && dw != 0 && dh != 0;
    if (!keeps) {
        *p = kept;
        return false;
    }
    *window = w;
    *p = {Clamp32(sx), Clamp32(sy), Clamp32(dx), Clamp32(dy), Clamp32(sw), Clamp32(sh), Clamp32(dw), Clamp32(dh)};
    return true;
}

// Finds the parts by walking the record, as the mask's place depends on the source part's length.
// A scan stops after the header fields, so it loads no pictures.
CImageRecord::CImageRecord(JcRecordContext* context, CRecordStore** slot, std::uint64_t offset, std::uint32_t length,
                           bool scan)
    : CRecord(context, slot, offset)
{
    m_length = length;
    m_flags = kObjImage;
    std::size_t available = 0;
    const std::uint8_t* r = Record(&available);
    if (r == nullptr) return;
    m_wide = r[0] == kRecImage32;
    // Bit 7 says the record's own pixels are already translated, so a later object for the same
    // record must not do it again.
    m_translate = (r[1] & 0x80) || context->imageTransform == nullptr ? 0 : 1;
    if (scan) return;
    const std::size_t room = std::min<std::size_t>(available, length);
    // The header ends at byte 20 or 12. In a 16-bit record the source rectangle is then at 12, its
    // length at 20 and the block at 24.
    std::uint64_t at = m_wide ? 20 : 12;
    // Each part: its rectangle or origin, its length, then the image block or file reference.
    auto part = [&](std::uint64_t fixed, std::unique_ptr<CImageData>* into) -> bool {
        at += fixed;
        if (at + 4 > room) return false;
        const std::uint32_t L = ReadU32(r + at);
        at += 4;
        if (L == 1) {
            const std::size_t left = at < room ? room - static_cast<std::size_t>(at) : 0;
            const void* zero = std::memchr(r + at, 0, left);
            if (zero == nullptr) return false;
            *into = ReadPart(at, L);
            // The path and its terminator are padded to 4 bytes: 3 characters take 4 bytes, 5 take
            // 8.
            at += FilePartSize(static_cast<const std::uint8_t*>(zero) - (r + at));
        } else {
            *into = ReadPart(at, L);
            at += L;
        }
        return true;
    };
    if (r[1] & 1) {
        m_sourceRectAt = static_cast<std::uint32_t>(at);
        // When the source part cannot be read its end is unknown, so the mask cannot be located
        // either.
        if (!part(m_wide ? 16 : 8, &m_source)) return;
    }
    if (r[1] & 2) {
        m_maskOriginAt = static_cast<std::uint32_t>(at);
        part(m_wide ? 8 : 4, &m_mask);
    }
}

// A null result means no picture, but the caller still steps over the bytes, so a mask after it is
// found.
std::unique_ptr<CImageData> CImageRecord::ReadPart(std::uint64_t at, std::uint32_t length)
{
    JcRecordContext& c = *m_context;
    if (c.openPathDepth != 0 || length == 0) return nullptr;   // inside a path no image is made
    std::uint32_t options = CImageData::kExpandPalette;
    if (c.words->Preview()) options |= CImageData::kPreview;
    auto data = std::make_unique<CImageData>(m_storeSlot, m_record + at, length, c.deleteImageFiles, options, c.imageFiles);
    if (!data->FilePath().empty() && c.imageFilesRead != nullptr) c.imageFilesRead->push_back(data->FilePath());
    return data;
}

// Sizes and the source origin lose their sign, so a mirrored destination from 300 to 100 gives dx
// 300 and width 200. Differences are formed in 64 bits and clamped, as two 32-bit ends can lie
// further apart than 32 bits hold.
bool CImageRecord::RecordPlacement(JcPlacement* p) const
{
    std::size_t available = 0;
    const std::uint8_t* r = Record(&available);
    if (r == nullptr || m_sourceRectAt == 0) return false;
    const std::size_t c = m_wide ? 4 : 2;
    const std::int32_t dl = Coord(r + 4, m_wide), dt = Coord(r + 4 + c, m_wide), dr = Coord(r + 4 + 2 * c, m_wide),
                       db = Coord(r + 4 + 3 * c, m_wide);
    const std::uint8_t* s = r + m_sourceRectAt;
    const std::int32_t sl = Coord(s, m_wide), st = Coord(s + c, m_wide), sr = Coord(s + 2 * c, m_wide),
                       sb = Coord(s + 3 * c, m_wide);
    auto abs = [](std::int64_t v) { return Clamp32(v < 0 ? -v : v); };
    *p = {abs(sl), abs(st), dl, dt, abs(std::int64_t{sr} - sl), abs(std::int64_t{sb} - st), abs(std::int64_t{dr} - dl),
          abs(std::int64_t{db} - dt)};
    return true;
}

JcPoint CImageRecord::SourceExtent() const
{
    JcPlacement p;
    if (!RecordPlacement(&p)) return {};
    return {p.sw, p.sh};
}

std::uint32_t CImageRecord::SourceIdentity() const
{
    std::size_t size = 0;
    const std::uint8_t* b = m_source ? m_source->Block(&size) : nullptr;
    return b != nullptr && size >= kImageHeader ? ReadU32(b + 24) : 0;
}

// Colours are translated first, so the correction set and the analysis below see the translated
// pixels. Returns 0 when the record cannot be reached, otherwise 1.
std::int32_t CImageRecord::Prepare()
{
    const std::uint8_t* r = Record();
    if (r == nullptr) return 0;
    const std::size_t c = m_wide ? 4 : 2;
    m_bounds = {Coord(r + 4, m_wide), Coord(r + 4 + c, m_wide), Coord(r + 4 + 2 * c, m_wide), Coord(r + 4 + 3 * c, m_wide)};
    // The source's colours through the job's image transform, once, when one raster operation
    // copies the source: flag bit 7 in the record, unless the picture is a copy of its own.
    const JcColorTransform* t = m_context->imageTransform;
    if (m_translate == 1 && t != nullptr && !m_context->words->Preview() && m_source && (r[2] == 0xCC || r[3] == 0xCC)) {
        std::size_t size = 0;
        std::uint8_t* block = m_source->MutableBlock(&size);
        if (block != nullptr && TranslateImageColors(block, size, t) == 1) {
            m_translate = 0;
            // A block that is not owned was translated within the recorded page, so the record
            // must be marked. An owned copy leaves the record's pixels untouched, and marking them
            // would make a later object skip the step.
            if (!(m_source->Flags() & kImageOwned)) {
                if (std::uint8_t* w = Record()) w[1] |= 0x80;
            }
        }
    }
    // An eligible picture joins the page's correction set.
    if (m_source && m_context->correction != nullptr && m_context->correction->IsEligible(*this))
        m_context->correction->Append(this);
    if (m_context->words->m_dwRunFlags & kRunColorPage) return 1;
    const std::uint8_t fore = r[2], back = r[3];
    constexpr std::uint32_t kClassBits = 0x1F0000;
    if (m_source) m_flags |= m_source->Analyse(fore);
    m_flags |= RopInfo(fore) & kClassBits;
    if ((r[1] & 2) && back != fore) {
        if (m_source) m_flags |= m_source->Analyse(back);
        m_flags |= RopInfo(back) & kClassBits;
    }
    return 1;
}

// Works on a copy of the fixed part, so the record keeps its coordinates and can be placed afresh
// for another tile or band.
std::int32_t CImageRecord::Draw(JcDrawEntries& out)
{
    std::size_t available = 0;
    const std::uint8_t* r = Record(&available);
    if (r == nullptr) return 0;
    const std::size_t size = std::min<std::size_t>(available, m_length);
    JcRecordContext& ctx = *m_context;
    const bool poster = (ctx.words->m_dwRunFlags & kRunPoster) != 0;
    const JcPoint tile = poster && ctx.page.cellOrigin ? *ctx.page.cellOrigin : JcPoint{};
    // The record's fixed part goes to the entries, placed: its header and the source rectangle
    // after it (the picture's block goes as it is, in place). Bytes the record lacks stay zero.
    const std::size_t c = m_wide ? 4 : 2;
    std::uint8_t fixed[kFixedPartMax] = {};
    // Ends after the source rectangle: 12 + 8 = 20 bytes for a 16-bit record, 20 + 16 = 36 for a
    // 32-bit one, which is exactly what fixed can hold.
    const std::size_t fixedSize = std::min(size, m_sourceRectAt ? m_sourceRectAt + 4 * c : (m_wide ? 20u : 12u));
    std::memcpy(fixed, r, fixedSize);
    std::size_t blockSize = 0;
    const std::uint8_t* block = m_source ? m_source->Block(&blockSize) : nullptr;
    auto sourceRect = [&]() -> const std::uint8_t* { return m_sourceRectAt ? fixed + m_sourceRectAt : nullptr; };
    if (block == nullptr || m_mask) {
        // Without a picture (or with a mask) the fixed part goes as it is, off the tile's origin.
        for (int i = 0; i < 4; ++i)
            PutCoord(fixed + 4 + i * c, Clamp32(std::int64_t{Coord(r + 4 + i * c, m_wide)} - (i % 2 ? tile.y : tile.x)), m_wide);
        return out.DrawImage(fixed, fixedSize, block, blockSize, sourceRect());
    }
    JcPlacement p;
    if (!RecordPlacement(&p)) return out.DrawImage(fixed, fixedSize, block, blockSize, nullptr);
    JcClipFrame f;
    f.poster = poster;
    f.noCut = ctx.noImageCut;
    f.cellOrigin = ctx.page.cellOrigin ? *ctx.page.cellOrigin : JcPoint{};
    f.sheetOffset = ctx.page.sheetOffset ? *ctx.page.sheetOffset : JcPoint{};
    f.tiles = ctx.posterTiles;
    f.tile = ctx.page.cellIndex ? *ctx.page.cellIndex : 0;
    f.drawableWidth = ctx.drawableWidth, f.drawableHeight = ctx.drawableHeight;
    f.pageWidth = ctx.pageWidth, f.pageHeight = ctx.pageHeight;
    f.setting1000 = ctx.tileSizeGiven;
    JcImageHeader h;
    JcReadImageHeader(block, blockSize, &h);
    if (!JcClipPlacement(&p, JcPlacementScale(p), f, h.coding, true)) return 1;   // nothing visible: not drawn
    // Banded: a tall picture is cut to the band (at least 1000 pixels; a corrected piece at least
    // 1 pixel), the previous band's source window starting over where the picture begins.
    const bool corrected = m_pGroup != nullptr;
    const std::int32_t minimum = corrected ? 1 : 1000;
    if ((ctx.words->m_dwRunFlags & kRunBanded) && p.dh > minimum && ctx.page.band != nullptr) {
        JcBandFrame b;
        b.band = *ctx.page.band;
        b.sheetOffset = f.sheetOffset;
        b.rotation = ctx.pageRotation;
        b.noCut = ctx.noBandCut;
        if (b.band.top <= p.dy) m_window = RecordRect{};
        JcCutToBand(&p, minimum, b, &m_window);
    }
    // A piece of a correction group is drawn from the group's corrected copy, when one is made.
    JcCorrectedCopy correctedCopy;   // the group's buffer, drawn from at once
    if (corrected) {
        Geometry g = m_geo;
        g.sx = p.sx, g.sy = p.sy, g.sw = p.sw, g.sh = p.sh;
        g.dest = {p.dx, p.dy, Clamp32(std::int64_t{p.dx} + p.dw), Clamp32(std::int64_t{p.dy} + p.dh)};
        g.dw = p.dw, g.dh = p.dh;
        const bool marks = ctx.traceLevel == 2 && ctx.trace != nullptr && !m_wide;
        if (marks) ctx.trace("JobCon", "Tolv Get_Start");
        // The band in the page's coordinates (a piece cut to it gets room for a whole band).
        const RecordRect* band = ctx.page.band;
        // JcCutToBand compares the band with dx plus the sheet offset; here the offset is taken
        // off the band instead, so a left of 500 with offset 100 becomes 400.
        const RecordRect pageBand = band != nullptr ? RecordRect{band->left - f.sheetOffset.x, band->top - f.sheetOffset.y,
                                                                 band->right - f.sheetOffset.x, band->bottom - f.sheetOffset.y}
                                                    : RecordRect{};
        correctedCopy = m_pGroup->ApplyCorrectionRows(this, g, band != nullptr ? &pageBand : nullptr);
        if (marks) ctx.trace("JobCon", "Tolv Get_End");
        if (correctedCopy) {
            // The copy has its own coordinates, so the source rectangle and the block must change
            // together; the destination stays. correctedCopy has to live until DrawImage returns,
            // because block now points into it.
            p.sx = m_rcReplacement[0], p.sy = m_rcReplacement[1];
            p.sw = m_rcReplacement[2], p.sh = m_rcReplacement[3];
            block = correctedCopy->data();
            blockSize = correctedCopy->size();
        }
    }
    // The placement into the fixed part: source (x, y, x + w, y + h), destination likewise.
    const std::int32_t src[4] = {p.sx, p.sy, Clamp32(std::int64_t{p.sx} + p.sw), Clamp32(std::int64_t{p.sy} + p.sh)};
    const std::int32_t dst[4] = {p.dx, p.dy, Clamp32(std::int64_t{p.dx} + p.dw), Clamp32(std::int64_t{p.dy} + p.dh)};
    for (int i = 0; i < 4; ++i) {
        PutCoord(fixed + m_sourceRectAt + i * c, src[i], m_wide);
        PutCoord(fixed + 4 + i * c, dst[i], m_wide);
    }
    return out.DrawImage(fixed, fixedSize, block, blockSize, sourceRect());
}

// Until the group pointer is cleared, Draw takes this picture for a corrected piece and asks the
// group for a copy.
void CImageRecord::ResetCorrection()
{
    m_nGroup = 0;
    m_pGroup = nullptr;
    m_pNextImage = nullptr;
    if (m_source) m_source->m_flags &= ~kImageCorrectionFlags;
}

// The scale here is destination over source, the inverse of JcPlacementScale: 200 destination
// pixels for 100 source pixels give 100000. Format, coding and identity keep their initial values
// when the block cannot be read.
bool CImageRecord::PieceGeometry(Geometry* g) const
{
    const std::uint8_t* r = Record();
    JcPlacement p;
    if (r == nullptr || !RecordPlacement(&p)) return false;
    *g = Geometry{};
    const std::size_t c = m_wide ? 4 : 2;
    g->dest = {Coord(r + 4, m_wide), Coord(r + 4 + c, m_wide), Coord(r + 4 + 2 * c, m_wide), Coord(r + 4 + 3 * c, m_wide)};
    g->sx = p.sx, g->sy = p.sy, g->sw = p.sw, g->sh = p.sh, g->dw = p.dw, g->dh = p.dh;
    g->scaleX = p.sw ? Clamp32((std::int64_t{p.dw} * 50000 + p.sw / 2) / p.sw) : 0;
    g->scaleY = p.sh ? Clamp32((std::int64_t{p.dh} * 50000 + p.sh / 2) / p.sh) : 0;
    g->rop = r[2];
    std::size_t size = 0;
    const std::uint8_t* block = m_source ? m_source->Block(&size) : nullptr;
    JcImageHeader h;
    if (block != nullptr && JcReadImageHeader(block, size, &h)) {
        g->format = h.format;
        g->coding = h.coding;
        g->identity = h.identity;
    }
    return true;
}

// True does not promise pixels: when the block cannot be read just the flags pointer is set. The
// pointers lead into the live block, so writes reach the owned copy or the recorded page itself.
bool CImageRecord::PiecePixels(Pixels* px)
{
    *px = Pixels{};
    if (!m_source) return false;
    px->flags = &m_source->m_flags;
    std::size_t size = 0;
    std::uint8_t* block = m_source->MutableBlock(&size);
    JcImageHeader h;
    if (block == nullptr || !JcReadImageHeader(block, size, &h)) return true;
    px->header = block;
    px->stride = static_cast<std::int32_t>(h.stride);
    px->rows = block + kImageHeader + h.tableSize;
    px->rowBytes = h.pixelSize;
    return true;
}

// Kept as bit 6 in the record rather than in this object, so another object made for the same
// record sees it.
bool CImageRecord::RedEyeDone() const
{
    const std::uint8_t* r = Record();
    return r != nullptr && (r[1] & 0x40) != 0;
}

void CImageRecord::SetRedEyeDone()
{
    if (std::uint8_t* r = Record()) r[1] |= 0x40;
}

}  // namespace kv::jobcontrol
