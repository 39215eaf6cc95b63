/*
 * Turns drawing records into numbered calls of the render module. The Set methods parse pen,
 * brush, colour and mix records into members without sending them; ApplyPen and ApplyBrush send
 * them when something is painted, and PaintPath fills and strokes the path that the primitives
 * have built. Values the module accepted are remembered in the m_*Last* members so that repeats
 * are left out, which is why the reset methods must run when the module's state is no longer the
 * remembered one. Most methods return 1 or 0, while ApplyPen and ApplyBrush return the style or
 * kind, and -1 on failure.
 */
#include "driver/gd/jobcontrol/DrawingState.h"

#include "driver/gd/jobcontrol/ImageBits.h"
#include "driver/gd/jobcontrol/ImageData.h"

#include <optional>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "driver/gd/jobcontrol/DsplContext.h"
#include "driver/gd/jobcontrol/HotFolderOutput.h"

namespace kv::jobcontrol {

namespace {

// Records are little-endian and may lie at odd addresses, so values are put together byte by byte.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }
// The cast through a signed 16-bit value keeps negative coordinates: 0xFFFF becomes -1.
std::int32_t I16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }

// b - a less `shrink`, false when it does not fit 32 bits (a rectangle no module can draw).
bool Extent(std::int32_t a, std::int32_t b, std::int32_t shrink, std::int32_t* out)
{
    // Computed in 64 bits because the difference of two 32-bit values can need 33. With a shrink
    // of 1 the edges 10 and 20 give 9.
    const std::int64_t d = std::int64_t{b} - a - shrink;
    if (d < INT32_MIN || d > INT32_MAX) return false;
    *out = static_cast<std::int32_t>(d);
    return true;
}

// Hatch rows of the 16 x 16 patterns (most significant bit leftmost).
const std::uint16_t kHatch16[6][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0, 0},
    {0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180,
     0x0180, 0x0180},
    {0xC000, 0x6000, 0x3000, 0x1800, 0x0C00, 0x0600, 0x0300, 0x0180, 0x00C0, 0x0060, 0x0030, 0x0018, 0x000C, 0x0006,
     0x0003, 0x8001},
    {0x0003, 0x0006, 0x000C, 0x0018, 0x0030, 0x0060, 0x00C0, 0x0180, 0x0300, 0x0600, 0x0C00, 0x1800, 0x3000, 0x6000,
     0xC000, 0x8001},
    {0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0xFFFF, 0xFFFF, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180,
     0x0180, 0x0180},
    {0xC001, 0x6003, 0x3006, 0x180C, 0x0C18, 0x0630, 0x0360, 0x01C0, 0x01C0, 0x0360, 0x0630, 0x0C18, 0x180C, 0x3006,
     0x6003, 0xC001},
};
// Rows of the 24 x 24 patterns (540 x 540 dpi).
std::uint32_t Hatch24(int hatch, int row)
{
    static const std::uint32_t diagonal[24] = {0xE00000, 0x700000, 0x380000, 0x1C0000, 0x0E0000, 0x070000,
                                               0x038000, 0x01C000, 0x00E000, 0x007000, 0x003800, 0x001C00,
                                               0x000E00, 0x000700, 0x000380, 0x0001C0, 0x0000E0, 0x000070,
                                               0x000038, 0x00001C, 0x00000E, 0x000007, 0x800003, 0xC00001};
    static const std::uint32_t back[24] = {0x000380, 0x000700, 0x000E00, 0x001C00, 0x003800, 0x007000,
                                           0x00E000, 0x01C000, 0x038000, 0x070000, 0x0E0000, 0x1C0000,
                                           0x380000, 0x700000, 0xE00000, 0xC00001, 0x800003, 0x000007,
                                           0x00000E, 0x00001C, 0x000038, 0x000070, 0x0000E0, 0x0001C0};
    static const std::uint32_t cross[24] = {0xE00003, 0x700007, 0x38000E, 0x1C001C, 0x0E0038, 0x070070,
                                            0x0380E0, 0x01C1C0, 0x00E380, 0x007700, 0x003E00, 0x001C00,
                                            0x001C00, 0x003E00, 0x007700, 0x00E380, 0x01C1C0, 0x0380E0,
                                            0x070070, 0x0E0038, 0x1C001C, 0x38000E, 0x700007, 0xE00003};
    // The row index must be 0 to 23, and a hatch above 4 takes the diagonal cross.
    // DsplMakeStylePattern keeps both in range before it calls.
    switch (hatch) {
    case 0: return row >= 10 && row <= 12 ? 0xFFFFFF : 0;
    case 1: return 0x003800;
    case 2: return diagonal[row];
    case 3: return back[row];
    case 4: return row >= 11 && row <= 13 ? 0xFFFFFF : 0x01C000;
    default: return cross[row];
    }
}

}  // namespace

// Maps the 16 two-operand mix codes to the ternary raster operation byte with the same effect on
// pattern and destination. Code 13 gives 80 * 3 + 0 = 240, a plain copy; code 11 gives 160 + 10 =
// 170 (0xAA), which leaves the destination; code 7 gives 80 + 10 = 90, an exclusive or. A code
// outside 1 to 16 counts as a plain copy.
std::uint16_t DsplTernaryRop(std::uint32_t code)
{
    if (code < 1 || code > 16) return 240;
    return static_cast<std::uint16_t>(80 * ((code - 1) / 4) + 5 * ((code - 1) % 4));
}

// Type 1 makes a hatch bitmap and returns width << 16 | height; type 2 makes a dash list and
// returns its number of entries. With a null output just the size is returned, so a caller can ask
// first and allocate after. An unknown type or style gives 0.
std::uint32_t DsplMakeStylePattern(const DsplStyleRequest& r)
{
    if (r.type == 1) {
        if (r.style < 0 || r.style > 5) return 0;
        if (r.xdpi == 540 && r.ydpi == 540) {
            if (auto* out = static_cast<std::uint8_t*>(r.output))
                for (int y = 0; y < 24; ++y) {
                    const std::uint32_t row = Hatch24(r.style, y);
                    out[3 * y] = static_cast<std::uint8_t>(row >> 16);
                    out[3 * y + 1] = static_cast<std::uint8_t>(row >> 8);
                    out[3 * y + 2] = static_cast<std::uint8_t>(row);
                }
            // 24 in both halves: 24 x 24 pixels, 3 bytes a row, 72 bytes in all.
            return 0x180018;
        }
        // Whole multiples of 360 dpi enlarge the 16 x 16 pattern, each axis on its own: 720 dpi
        // gives 2 and so 32 pixels, 600 dpi stays at 1, and below 360 the minimum of 1 applies.
        const int sx = std::max(1, r.xdpi / 360), sy = std::max(1, r.ydpi / 360);
        const int width = 16 * sx, height = 16 * sy, rowBytes = (width + 7) / 8;
        if (auto* out = static_cast<std::uint8_t*>(r.output)) {
            std::memset(out, 0, static_cast<std::size_t>(rowBytes) * height);
            for (int y = 0; y < height; ++y) {
                // Each pattern pixel is repeated sx by sy times: at a scale of 2, output columns 4
                // and 5 both read pattern column 2.
                const std::uint16_t bits = kHatch16[r.style][y / sy];
                for (int x = 0; x < width; ++x)
                    if (bits & (0x8000 >> (x / sx))) out[y * rowBytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
        return static_cast<std::uint32_t>(width) << 16 | static_cast<std::uint32_t>(height);
    }
    if (r.type == 2) {
        // Lengths follow the horizontal resolution and grow by the adjustment, for which ApplyPen
        // passes the pen width. At 720 dpi and width 4 a dash is 94 and a gap 34; below 360 dpi
        // the bases are 45 and 15.
        const std::int32_t dash = (r.xdpi >= 360 ? r.xdpi / 8 : 45) + r.adjustment;
        const std::int32_t gap = (r.xdpi >= 360 ? r.xdpi / 24 : 15) + r.adjustment;
        std::int32_t list[6];
        std::size_t count = 0;
        // Entries alternate between drawn and left out, so the counts are even. Style 4 is the
        // longest with six, and an output buffer must have room for that many.
        switch (r.style) {
        case 1: list[0] = dash, list[1] = gap, count = 2; break;
        case 2: list[0] = gap, list[1] = gap, count = 2; break;
        case 3: list[0] = dash, list[1] = list[2] = list[3] = gap, count = 4; break;
        case 4: list[0] = dash, list[1] = list[2] = list[3] = list[4] = list[5] = gap, count = 6; break;
        default: return 0;
        }
        if (auto* out = static_cast<std::uint32_t*>(r.output))
            for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint32_t>(list[i]);
        return static_cast<std::uint32_t>(count);
    }
    return 0;
}

CDsplDrawing::CDsplDrawing(JcRenderModule& render, void*& job) : m_render(render), m_job(job)
{
    // Room for what most records need, so that a later band's first path, span row, dash list,
    // hatch or palette needs no new buffer.
    m_points.reserve(4096);
    m_polygon.reserve(1024);
    m_spanWalls.reserve(1024);
    m_dashList.reserve(64);
    m_hatchBits.reserve(2048);   // a 128 x 128 pattern
    m_image.palette.reserve(4 * 256);
}

void CDsplDrawing::ResetPenBrushMix()
{
    // Mix code 13 for foreground and background, in step with the two 240 values on the next line;
    // whoever changes one must change the other.
    m_wMix = 0x0D0D;
    m_wRopFore = m_wRopBack = 240;
    m_wPenStyle = 0;
    m_wPenMiterLimit = 10;
    m_wPenWidth = 1;
    m_crPen = 0;
    m_crPenBack = 0xFFFFFF;
    m_dashes.clear();
    m_bBrushKind = m_bBrushHatch = 0;
    m_crBrush = 0;
    m_crBrushBack = 0xFFFFFF;
    m_pattern.clear();
    m_crText = 0;
}

// Sets the remembered values to ones that records do not produce, so that the next use sends
// everything again. Nothing is sent to the module: open clip levels are merely forgotten, as are
// an unfinished path and its segments.
void CDsplDrawing::ResetBand()
{
    // Record colours are masked to 24 bits and cannot equal this value.
    m_crLastFore = m_crLastBack = ~0u;
    m_nLastWidth = -1;
    m_wLastDash = m_wLastCap = m_wLastJoin = m_wLastMiter = m_wLastBrushKind = m_wLastHatch = m_wLastRop = 0xFFFF;
    m_wClipKind = 0xFFFF;
    std::fill(m_rcLastClip, m_rcLastClip + 4, -1);
    m_nLastX = m_nLastY = -1;
    m_nLastBrushMode = -1;
    m_nPathDepth = m_nSegments = 0;
    m_wArcFlags = 0;
    m_wLastSegType = 0;
    m_wClipDepth = 0;
}

void CDsplDrawing::ResetPage()
{
    ResetBand();
    ResetPenBrushMix();
}

// Puts pen, brush and mix back to their defaults but keeps the remembered module state, so that an
// object with the same settings as the last one costs no repeated calls.
void CDsplDrawing::ResetObject()
{
    m_wClipKind = 0xFFFF;
    m_nLastX = m_nLastY = -1;
    m_wLastSegType = 0;
    ResetPenBrushMix();
}

// EndPath counts a level when it has sent 1502, and each counted level is answered with one 1503.
// On a failure the count keeps the levels still open.
bool CDsplDrawing::CloseClipLevels()
{
    for (; m_wClipDepth > 0; --m_wClipDepth)
        if (m_render.Call(m_job, 1503) != 0) return false;
    return true;
}

// `which` is 0 for the foreground and non-zero for the background. The cache changes after the
// module accepts the colour, so a refused one is sent again next time.
bool CDsplDrawing::Colour(std::uint32_t rgb, std::uint32_t which)
{
    std::uint32_t& cache = which ? m_crLastBack : m_crLastFore;
    if (cache == rgb) return true;
    if (m_render.SetColour(m_job, rgb, which) != 0) return false;
    cache = rgb;
    return true;
}

bool CDsplDrawing::Rop(std::uint16_t rop)
{
    if (m_wLastRop == rop) return true;
    if (m_render.SetRop(m_job, rop) != 0) return false;
    m_wLastRop = rop;
    return true;
}

// Looks at the remembered kind alone. Both kind and mode are updated afterwards, because
// ApplyBrush compares both before it decides to skip a call.
bool CDsplDrawing::SolidBrush()
{
    if (m_wLastBrushKind == 0) return true;
    if (m_render.SetBrush(m_job, nullptr, 1) != 0) return false;
    m_wLastBrushKind = 0;
    m_nLastBrushMode = 1;
    return true;
}

// Style, miter limit and width are 16-bit values at 2, 4 and 6, the colours follow at 8 and 12,
// and a custom dash list has its count at 16 and its entries from 20. The module hears of none of
// this until ApplyPen.
std::int32_t CDsplDrawing::SetPen(const std::uint8_t* r, std::size_t size)
{
    if (size < 16) return 0;
    m_wPenStyle = U16(r + 2);
    m_wPenMiterLimit = U16(r + 4);
    m_wPenWidth = U16(r + 6);
    m_crPen = U32(r + 8) & 0xFFFFFF;
    m_crPenBack = U32(r + 12) & 0xFFFFFF;
    if ((m_wPenStyle & 0xF) == 7 && size >= 20) {
        const std::uint32_t n = U32(r + 16);
        // Dividing the space that is left, instead of multiplying the count, keeps a huge count
        // from wrapping around.
        if (n > (size - 20) / 4) return 0;   // the list reaches past the record
        m_dashes.clear();
        // Without any of the 0x70 bits the list is in 1/72 inch: at 720 dpi the scale is 10 and an
        // entry of 3 becomes 30 pixels. With one of them set the entries are used as they stand.
        const std::uint32_t scale = (m_wPenStyle & 0x70) ? 1 : m_xdpi / 72u;
        for (std::uint32_t i = 0; i < n; ++i) m_dashes.push_back(static_cast<std::uint32_t>(I32(r + 20 + 4 * i)) * scale);
    }
    return 1;
}

std::int32_t CDsplDrawing::SetPattern(const std::uint8_t* r, std::size_t size)
{
    if (size < 12) return 0;
    m_bBrushKind = r[2];
    m_bBrushHatch = r[3];
    m_crBrush = U32(r + 4) & 0xFFFFFF;
    m_crBrushBack = U32(r + 8) & 0xFFFFFF;
    m_pattern.clear();
    if (m_bBrushKind == 3 && size >= 16) {
        const std::uint64_t length = U32(r + 12);
        // The sum is made in 64 bits so that a length near 4 GB cannot wrap. A block that reaches
        // past the record leaves the pattern empty, though the call still returns 1.
        if (16 + length <= size) m_pattern.assign(r + 16, r + 16 + length);
    }
    return 1;
}

// Sends the stored pattern image as the brush, in a form that depends on its pixel format. It may
// change the brush colours and the mode, so ApplyBrush sends the colours after this call and tests
// m_nLastBrushMode, not the mode it asked for.
bool CDsplDrawing::PatternBrush(std::uint32_t mode)
{
    JcImageHeader h;
    if (!JcReadImageHeader(m_pattern.data(), m_pattern.size(), &h) || h.width == 0 || h.height == 0) return false;
    const std::int32_t whole[4] = {0, 0, static_cast<std::int32_t>(std::min<std::uint32_t>(h.width, 0x7FFFFFFF)),
                                   static_cast<std::int32_t>(std::min<std::uint32_t>(h.height, 0x7FFFFFFF))};
    // The pattern's picture and its cells are made in buffers the drawing keeps.
    JcImageBuffer* image = &m_patternImage;
    // The stride must cover four bytes per pixel and all rows must lie within the stated pixel
    // size, since the loop below reads straight from the record.
    if (h.format == 7) {
        // 32 bits (blue, green, red, x) as 24-bit cells.
        if (std::uint64_t{h.stride} * h.height > h.pixelSize || std::uint64_t{h.stride} < 4ull * h.width) return false;
        JcImageBuffer& b = m_patternImage;
        b.width = whole[2], b.height = whole[3], b.rowBytes = 4 * b.width, b.bitsPerPixel = 24;
        b.palette.clear();
        b.pixels.resize(static_cast<std::size_t>(b.rowBytes) * b.height);
        const std::uint8_t* px = m_pattern.data() + kImageHeader + h.tableSize;
        for (std::int32_t y = 0; y < b.height; ++y)
            for (std::int32_t x = 0; x < b.width; ++x) {
                const std::uint8_t* p = px + std::size_t(y) * h.stride + 4 * std::size_t(x);
                std::uint8_t* q = b.pixels.data() + std::size_t(y) * b.rowBytes + 4 * std::size_t(x);
                // Swaps blue and red; each cell stays 4 bytes wide although the depth is given as
                // 24.
                q[0] = p[2], q[1] = p[1], q[2] = p[0];
            }
    } else if (!JcImageSource(m_pattern.data(), m_pattern.size(), whole, &m_patternImage)) {
        return false;
    }
    if (h.format == 1 || h.format == 2) {
        // Palette pictures as 24-bit cells (red, green, blue, 0).
        JcImageBuffer& cells = m_patternCells;
        cells.palette.clear();
        cells.width = image->width, cells.height = image->height, cells.rowBytes = 4 * image->width, cells.bitsPerPixel = 24;
        cells.pixels.resize(static_cast<std::size_t>(cells.rowBytes) * cells.height);
        for (std::int32_t y = 0; y < cells.height; ++y)
            for (std::int32_t x = 0; x < cells.width; ++x) {
                const std::uint8_t* row = image->pixels.data() + std::size_t(y) * image->rowBytes;
                // Format 2 has one index per byte, format 1 two with the high half first: for x =
                // 3 the index is the low half of byte 1.
                const std::uint32_t index = h.format == 2 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0xF);
                std::memcpy(cells.pixels.data() + std::size_t(y) * cells.rowBytes + 4 * std::size_t(x),
                            image->palette.data() + 4 * index, 3);
            }
        image = &cells;
    } else if (h.format == 0) {
        // One bit: the brush colour from palette entry 1, the background from entry 0; mode 1.
        auto colour = [&](int i) {
            const std::uint8_t* e = image->palette.data() + 4 * i;
            return std::uint32_t(e[0]) | std::uint32_t(e[1]) << 8 | std::uint32_t(e[2]) << 16;
        };
        // Replaces the colours that came with the brush record, so they stay changed until the
        // next SetPattern or reset.
        m_crBrush = colour(1);
        m_crBrushBack = colour(0);
        mode = 1;
    } else if (image->bitsPerPixel == 255) {
        image->bitsPerPixel = 8;
    }
    DsplBitmapDesc desc{};
    desc.bits.value = image->pixels.data();
    desc.width = image->width;
    desc.height = image->height;
    desc.rowBytes = image->rowBytes;
    desc.bitsPerPixel = image->bitsPerPixel;
    if (m_render.SetBrush(m_job, &desc, mode) != 0) return false;
    m_nLastBrushMode = static_cast<std::int32_t>(mode);
    return true;
}

// Stores the text colour with the first byte lowest; AreaOp paints its masks with it. At least 4
// bytes must be readable.
std::int32_t CDsplDrawing::SetColor(const std::uint8_t* r)
{
    m_crText = std::uint32_t(r[1]) | std::uint32_t(r[2]) << 8 | std::uint32_t(r[3]) << 16;
    return 1;
}

// The low byte is the foreground mix and the high byte the background mix. 0x0B0D gives 240 in
// front and 170 behind, and with 170 PaintPath leaves out the pass for the gaps of a dashed line.
std::int32_t CDsplDrawing::SetMapping(const std::uint8_t* r)
{
    m_wMix = U16(r + 2);
    m_wRopFore = DsplTernaryRop(m_wMix & 0xFF);
    m_wRopBack = DsplTernaryRop(m_wMix >> 8);
    return 1;
}

std::int32_t CDsplDrawing::BeginPath(const std::uint8_t* r)
{
    if (r[1] & 0x40) {
        m_wClipKind = 0xFFFF;
        m_nLastX = m_nLastY = -1;
        m_wLastSegType = 0;
    }
    // A depth above 0 means the last path was not ended; 1200 is the call PaintPath uses for a
    // path it does not paint. The depth is raised after it succeeds.
    if (m_nPathDepth > 0 && m_render.Call(m_job, 1200) != 0) return 0;
    ++m_nPathDepth;
    return 1;
}

// With a stroke, fill or brush-stroke bit the path is painted, otherwise it becomes the clip. Flag
// bit 0 selects rule 0, its absence rule 1. Depth and segment count go back to 0 even on failure,
// so that the next primitive starts afresh.
std::int32_t CDsplDrawing::EndPath(const std::uint8_t* r)
{
    const std::uint32_t flags = r[1];
    const std::uint32_t rule = (flags & 1) ? 0 : 1;
    std::int32_t result = 1;
    if (flags & (0x4 | 0x8 | 0x20)) {
        result = PaintPath(flags, rule);
    } else {
        // The old level is closed before the new path clip is set, so this method leaves at most
        // one level open.
        if (!CloseClipLevels() || m_render.CallXY(m_job, 1500, static_cast<std::int32_t>(rule), 0) != 0 ||
            m_render.Call(m_job, 1502) != 0)
            result = 0;
        else {
            ++m_wClipDepth;
            // A kind other than 1 keeps SetArea from taking its remembered rectangle for the
            // current clip.
            m_wClipKind = 2;
        }
    }
    m_nPathDepth = m_nSegments = 0;
    return result;
}

// Sets a clip rectangle when flag bit 0 is set, otherwise goes back to the clip path if EndPath
// left one open. A rectangle of four zeros is ignored, and one equal to the last is not sent
// again.
std::int32_t CDsplDrawing::SetArea(const std::uint8_t* r, std::size_t size)
{
    if (!(r[1] & 1)) {
        if (m_wClipDepth > 0) {
            // One level is closed and one opened, so m_wClipDepth stays as it is.
            if (m_render.Call(m_job, 1503) != 0 || m_render.Call(m_job, 1502) != 0) return 0;
            m_wLastSegType = 0;
            m_wClipKind = 3;
            m_nLastX = m_nLastY = -1;
        }
        return 1;
    }
    const bool wide = (r[1] & 0x80) != 0;
    if (size < (wide ? 20u : 12u)) return 0;
    std::int32_t rc[4];
    for (int i = 0; i < 4; ++i) rc[i] = wide ? I32(r + 4 + 4 * i) : I16(r + 4 + 2 * i);
    if (rc[0] == 0 && rc[1] == 0 && rc[2] == 0 && rc[3] == 0) return 1;
    if (m_wClipKind == 1 && std::equal(rc, rc + 4, m_rcLastClip)) return 1;
    std::int32_t w, h;
    if (!Extent(rc[0], rc[2], 0, &w) || !Extent(rc[1], rc[3], 0, &h)) return 0;
    if (w != 0 && h != 0) {
        if (m_render.Rectangle(m_job, rc[0], rc[1], w, h) != 0) return 0;
    } else {
        // A rectangle without width or height is sent as a path that goes from one point to itself
        // and closes, so that a clip is still set.
        const std::int32_t p[2] = {rc[0], rc[1]};
        if (m_render.CallXY(m_job, 1201, rc[0], rc[1]) != 0 || m_render.Points(m_job, 1203, p, 1) != 0 ||
            m_render.Call(m_job, 1210) != 0)
            return 0;
    }
    // The path was used up for the clip, so a following curve or line must not be taken as its
    // continuation.
    m_wLastSegType = 0;
    if (m_render.CallXY(m_job, 1500, 0, 0) != 0) return 0;
    std::copy(rc, rc + 4, m_rcLastClip);
    m_wClipKind = 1;
    return 1;
}

// Sends the pen as far as it differs from what the module holds. `g` is 0 for the pen itself and 1
// for its gaps, which are drawn in the pen's background colour. Returns the style, 5 at once for
// the null pen with nothing sent, or -1 when a call fails.
std::int32_t CDsplDrawing::ApplyPen(int g)
{
    std::uint16_t d = m_wPenStyle & 0xF;
    if (d == 5) return 5;
    // A custom list can change while its style number stays 7, so it is sent every time; so is the
    // list for the gaps.
    if (d == 7 || d != m_wLastDash || g == 1) {
        std::vector<std::uint32_t>& list = m_dashList;   // kept for its capacity
        list.clear();
        std::uint16_t remembered = d;
        if (d >= 1 && d <= 4) {
            DsplStyleRequest q;
            q.xdpi = m_xdpi;
            q.ydpi = m_ydpi;
            q.type = 2;
            q.style = d;
            q.adjustment = m_wPenWidth;
            // Room for the longest list of six entries; the second resize cuts it to the number
            // made.
            list.resize(8);
            q.output = list.data();
            list.resize(DsplMakeStylePattern(q));
        } else if (d == 7) {
            list = m_dashes;
        } else if (d == 8) {
            list.assign({1, 1});
        } else if (d >= 9) {
            // Styles from 9 up have no list of their own and go out as a solid line, remembered as
            // style 0.
            remembered = 0;
        }
        // Zeros at both ends swap the drawn and the empty parts: {90, 30} becomes {0, 90, 30, 0},
        // which skips 90 and draws 30. The list is remembered as 7, so the next pen of another
        // style cannot match it and sends its own list again.
        if (!list.empty() && ((m_wPenStyle & 0x80) || g == 1)) {
            list.insert(list.begin(), 0);
            list.push_back(0);
            remembered = 7;
        }
        if (m_render.Dashes(m_job, list.empty() ? nullptr : list.data(), static_cast<std::uint32_t>(list.size())) != 0)
            return -1;
        m_wLastDash = remembered;
    }
    // Strokes take the module's brush too, so a hatch or pattern left from a fill has to go before
    // the pen colour counts.
    if (m_wLastBrushKind != 0) {
        if (m_render.SetBrush(m_job, nullptr, 1) != 0) return -1;
        m_wLastBrushKind = 0;
        m_nLastBrushMode = 1;
    }
    // A pen of one pixel is sent as width 0; wider ones keep their number.
    const std::int32_t width = m_wPenWidth == 1 ? 0 : m_wPenWidth;
    if (width != m_nLastWidth) {
        if (m_render.CallValue(m_job, 1300, static_cast<std::uint32_t>(width)) != 0) return -1;
        m_nLastWidth = width;
    }
    const std::uint16_t capBits = m_wPenStyle & 0xF00, joinBits = m_wPenStyle & 0xF000;
    // Cap bits 0 become 1, 0x100 becomes 2 and the rest 0; join bits 0 stay 0, 0x1000 becomes 1
    // and the rest 2.
    const std::uint16_t cap = capBits == 0 ? 1 : capBits == 0x100 ? 2 : 0;
    const std::uint16_t join = joinBits == 0 ? 0 : joinBits == 0x1000 ? 1 : 2;
    if (cap != m_wLastCap) {
        if (m_render.CallValue(m_job, 1302, cap) != 0) return -1;
        m_wLastCap = cap;
    }
    if (join != m_wLastJoin) {
        if (m_render.CallValue(m_job, 1303, join) != 0) return -1;
        m_wLastJoin = join;
    }
    // The limit matters for the 0x2000 join alone; a limit of 0 leaves the one the module has.
    if (joinBits == 0x2000 && m_wPenMiterLimit != 0 && m_wPenMiterLimit != m_wLastMiter) {
        if (m_render.CallValue(m_job, 1304, m_wPenMiterLimit) != 0) return -1;
        m_wLastMiter = m_wPenMiterLimit;
    }
    if (!Colour(g == 1 ? m_crPenBack : m_crPen, 0)) return -1;
    return d;
}

// Sends brush and colours and returns the kind painted with: 0 solid, 1 hollow, 2 hatch, 3 pattern
// image, or -1 on failure. Mode 1 also sends the background colour. Callers test for 1, because a
// hollow brush must not fill.
std::int32_t CDsplDrawing::ApplyBrush(int mode)
{
    std::uint16_t kind = m_bBrushKind;
    if (kind == 3) {
        // A pattern image is sent every time; a kind the module cannot take changes nothing.
        if (!PatternBrush(static_cast<std::uint32_t>(mode))) return -1;
        m_wLastBrushKind = 3;
        m_wLastHatch = m_bBrushHatch;
        if (!Colour(m_crBrush, 0)) return -1;
        // The remembered mode is tested because PatternBrush turns a one-bit picture's mode to 1
        // whatever was asked.
        if (m_nLastBrushMode == 1 && !Colour(m_crBrushBack, 1)) return -1;
        return 3;
    }
    // Unknown kinds and hatches above 5 are painted solid, which also keeps the index into the
    // hatch tables in range.
    if (kind > 3 || (kind == 2 && m_bBrushHatch > 5)) kind = 0;
    const bool same = kind == m_wLastBrushKind && mode == m_nLastBrushMode && (kind != 2 || m_bBrushHatch == m_wLastHatch);
    if (!same) {
        std::int32_t r = 0;
        if (kind == 2) {
            DsplStyleRequest q;
            q.xdpi = m_xdpi;
            q.ydpi = m_ydpi;
            q.type = 1;
            q.style = m_bBrushHatch;
            // The first call has no output and gives the size; the second fills the buffer. At 720
            // x 720 dpi this is 32 x 32 pixels, 4 bytes a row and 128 bytes.
            const std::uint32_t size = DsplMakeStylePattern(q);
            const std::int32_t w = static_cast<std::int32_t>(size >> 16), h = static_cast<std::int32_t>(size & 0xFFFF);
            std::vector<std::uint8_t>& bits = m_hatchBits;   // kept for its capacity
            bits.assign(static_cast<std::size_t>((w + 7) / 8) * h, 0);
            q.output = bits.data();
            DsplMakeStylePattern(q);
            DsplBitmapDesc desc{};
            desc.bits.value = bits.data();
            desc.width = w;
            desc.height = h;
            desc.rowBytes = (w + 7) / 8;
            desc.bitsPerPixel = 1;
            r = m_render.SetBrush(m_job, &desc, static_cast<std::uint32_t>(mode));
        } else {
            r = m_render.SetBrush(m_job, nullptr, kind == 1 ? 0 : static_cast<std::uint32_t>(mode));
        }
        if (r != 0) return -1;
        m_wLastBrushKind = kind;
        m_wLastHatch = m_bBrushHatch;
        m_nLastBrushMode = mode;
    }
    // Sent outside the test above because the colour may change while the brush stays the same;
    // Colour drops a repeat itself.
    if (!Colour(m_crBrush, 0)) return -1;
    if (mode == 1 && !Colour(m_crBrushBack, 1)) return -1;
    return kind;
}

// Paints the current path, first the fill, then the gaps of a dashed line, then the stroke, so
// that the line lies on top. `f` holds the stroke (0x4), fill (0x8) and brush-stroke (0x20) bits,
// and `rule` goes along with the fill.
std::int32_t CDsplDrawing::PaintPath(std::uint32_t f, std::uint32_t rule)
{
    const bool stroke = (f & 0x4) != 0, fill = (f & 0x8) != 0, brushStroke = (f & 0x20) != 0;
    const bool nullPen = (m_wPenStyle & 0xF) == 5;
    const int mode = m_wRopBack == m_wRopFore ? 1 : 0;
    bool filled = false;
    if (fill) {
        const std::int32_t kind = ApplyBrush(mode);
        if (kind < 0) return 0;
        if (kind == 1) {
            // A hollow brush with nothing to stroke leaves the path unpainted, so it is dropped
            // with 1200 and does not run into the next one.
            if (!stroke && !brushStroke) return m_render.Call(m_job, 1200) == 0 ? 1 : 0;
        } else {
            // 1218 comes before the fill when a stroke follows, and again before the stroke of the
            // gaps: both times the same path is painted once more.
            if (stroke && !nullPen && m_render.Call(m_job, 1218) != 0) return 0;
            if (!Rop(m_wRopFore) || m_render.CallValue(m_job, 1601, rule) != 0) return 0;
            filled = true;
        }
    }
    // Nothing to stroke: a path that was filled is done with, any other is dropped.
    if ((!stroke || nullPen) && !brushStroke) {
        if (!filled && m_render.Call(m_job, 1200) != 0) return 0;
        return 1;
    }
    const std::uint16_t d = m_wPenStyle & 0xF;
    // The gaps get their own pass with the background operation, except with 0xAA, which would
    // leave the page as it is.
    if (!brushStroke && m_wRopBack != 0xAA && ((d >= 1 && d <= 4) || d >= 9)) {
        if (ApplyPen(1) < 0 || !Rop(m_wRopBack) || m_render.Call(m_job, 1218) != 0 || m_render.Call(m_job, 1600) != 0)
            return 0;
    }
    if (ApplyPen(0) < 0) return 0;
    // The brush has to follow the pen, because ApplyPen puts back the solid brush and sets the pen
    // colour.
    if (brushStroke && ApplyBrush(mode) < 0) return 0;
    if (!Rop(m_wRopFore) || m_render.Call(m_job, 1600) != 0) return 0;
    return 1;
}

// `values` counts single coordinates, two per point. A list without a full point is no error and
// sends nothing.
bool CDsplDrawing::Lines(const std::int32_t* pts, std::size_t values)
{
    return values < 2 || m_render.Points(m_job, 1203, pts, static_cast<std::uint32_t>(values / 2)) == 0;
}

// Reads flags, type and count from the 8-byte head and widens the points to 32 bits. The raw data
// goes along as well, since spans, single pixels and polygon groups are laid out differently and
// are read from it.
std::int32_t CDsplDrawing::DrawPrimitive(const std::uint8_t* r, std::size_t size)
{
    if (size < 8) return 0;
    const std::uint32_t flags = r[1];
    const std::uint16_t type = U16(r + 2);
    const std::uint32_t count = U32(r + 4);
    const bool wide = (flags & 0x80) != 0;
    const std::size_t pointBytes = wide ? 8 : 4;
    // The points the record holds (bounded by the record), widened to 32 bits.
    const std::size_t have = (size - 8) / pointBytes;
    // The smaller of the stated and the possible number: a record of 24 bytes holds at most four
    // 16-bit points. The unbounded count is still passed on, because for polygon groups and spans
    // it counts other things and is checked there.
    const std::size_t n = std::min<std::size_t>(count, have);
    std::vector<std::int32_t>& pts = m_points;   // kept for its capacity
    pts.resize(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = r + 8 + i * pointBytes;
        pts[2 * i] = wide ? I32(p) : I16(p);
        pts[2 * i + 1] = wide ? I32(p + 4) : I16(p + 2);
    }
    return Primitive(flags, type, count, pts, r + 8, size - 8);
}

// Adds one figure to the path. Outside a path bracket the figure is painted at once by PaintPath,
// inside one it waits for EndPath. `rule` is the fill rule that the figure's type asks for.
std::int32_t CDsplDrawing::Primitive(std::uint32_t flags, std::uint16_t type, std::uint32_t count,
                                     const std::vector<std::int32_t>& pts, const std::uint8_t* data, std::size_t dataSize)
{
    const std::size_t n = pts.size() / 2;
    if (m_nPathDepth == 0 && type == 256) {
        // One pixel: the point is followed by its colour.
        const std::size_t at = (flags & 0x80) ? 8 : 4;
        if (n < 1 || dataSize < at + 4) return 0;
        if (!Colour(U32(data + at) & 0xFFFFFF, 0) || !Rop(m_wRopFore) || m_render.CallXY(m_job, 1602, pts[0], pts[1]) != 0)
            return 0;
        return 1;
    }
    if (type == 4 || type == 5 || type == 80 || type == 81) return Spans(flags, type, count, data, dataSize);
    // Flag 0x1 opens a nested figure inside a bracket and 0x2 ends it further down, so the two
    // must come in pairs for the depth to return to its value.
    if (m_nPathDepth > 0 && (flags & 1)) ++m_nPathDepth;
    std::uint32_t rule = 0;
    auto fail = [] { return 0; };
    // Applies to figures that are painted at once, ask for a stroke and have the null pen: width
    // and height lose one pixel, so edges 10 and 20 give 9 instead of 10.
    const bool shrink = m_bShrinkUnframed && m_nPathDepth == 0 && (flags & 0x4) && (m_wPenStyle & 0xF) == 5;
    switch (type) {
    case 1:
    case 18: {
        std::size_t first = 0;
        if (n == 0) break;
        // Decides what becomes of the first point: it starts a new path, is skipped where the last
        // segment ended on it, or is joined by a line. A curve list of 3k + 1 points carries its
        // own start, while one of 3k points continues from the current point.
        if (m_nSegments == 0) {
            if (m_render.CallXY(m_job, 1201, pts[0], pts[1]) != 0) return fail();
            first = 1;
        } else if ((type == 18 || n % 3 != 0) && pts[0] == m_nLastX && pts[1] == m_nLastY &&
                   (m_wLastSegType == 1 || m_wLastSegType == 18)) {
            first = 1;
        } else if (type == 1 && n % 3 != 0) {
            if (!Lines(pts.data(), 2)) return fail();
            first = 1;
        }
        // The points after the first (as values of the list).
        const std::int32_t* rest = pts.data() + 2 * first;
        const std::size_t restValues = pts.size() - 2 * first;
        if (type == 18) {
            if (!Lines(rest, restValues)) return fail();
        } else {
            // Three points make a curve: after the first of 8 points, 7 remain, 6 go out as two
            // curves and the last as a line.
            const std::size_t curves = (restValues / 2) / 3 * 3;
            if (curves > 0 && m_render.Points(m_job, 1207, rest, static_cast<std::uint32_t>(curves)) != 0)
                return fail();
            const std::int32_t* tail = rest + 2 * curves;
            std::size_t tailValues = restValues - 2 * curves;
            // A left-over point equal to the end of the last curve would add a line without
            // length, so it is skipped.
            if (tailValues != 0 && curves > 0 && tail[0] == rest[2 * curves - 2] && tail[1] == rest[2 * curves - 1])
                tail += 2, tailValues -= 2;
            if (!Lines(tail, tailValues)) return fail();
        }
        ++m_nSegments;
        // Kept so that the next segment can tell whether it starts where this one ended.
        if (n > 0) m_nLastX = pts[2 * n - 2], m_nLastY = pts[2 * n - 1];
        break;
    }
    case 3:
    case 23:
    case 39:
        if (n < 5) return fail();
        if (m_render.Points(m_job, type == 3 ? 1209 : type == 23 ? 1214 : 1215, pts.data(), 5) != 0) return fail();
        break;
    case 7:
        if (n < 2) return fail();
        if (m_render.Points(m_job, 1213, pts.data(), 2) != 0) return fail();
        break;
    case 6:
        // Each pair of points is one rectangle; an odd point at the end is ignored.
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            const std::int32_t x0 = pts[2 * i], y0 = pts[2 * i + 1], x1 = pts[2 * i + 2], y1 = pts[2 * i + 3];
            std::int32_t w, h;
            if (!Extent(x0, x1, shrink ? 1 : 0, &w) || !Extent(y0, y1, shrink ? 1 : 0, &h)) return fail();
            if (w > 0 && h > 0) {
                if (m_render.Rectangle(m_job, x0, y0, w, h) != 0) return fail();
            } else if (m_nPathDepth == 0 && ((w == 0 && h >= 0) || (w >= 0 && h == 0))) {
                // Drawn from the start to the far corner and back, so that a rectangle without
                // width or height can still show as a line. Inside a path bracket such rectangles
                // add nothing.
                const std::int32_t back[4] = {x1, y1, x0, y0};
                if (m_render.CallXY(m_job, 1201, x0, y0) != 0 || !Lines(back, 4)) return fail();
            }
        }
        break;
    case 20:
    case 22:
        if (n == 0) break;
        if (m_render.CallXY(m_job, 1201, pts[0], pts[1]) != 0 ||
            !Lines(pts.data() + 2, pts.size() - 2) || m_render.Call(m_job, 1210) != 0)
            return fail();
        // Types 20 and 22 differ in the fill rule alone, like 16404 and 16406 below.
        rule = type == 20 ? 1 : 0;
        break;
    case 72: {
        if (n < 3) return fail();
        std::int32_t w, h;
        if (!Extent(pts[0], pts[2], shrink ? 1 : 0, &w) || !Extent(pts[1], pts[3], shrink ? 1 : 0, &h)) return fail();
        if (w <= 0 || h <= 0) break;
        // The third point is the full size of the corner ellipse, halved to radii and limited to
        // half the sides: 40 x 40 on a 60 x 30 box gives 20 and 15. If either radius is 0 a plain
        // rectangle is sent.
        const std::int32_t rx = std::min(w / 2, pts[4] / 2), ry = std::min(h / 2, pts[5] / 2);
        const std::int32_t rc = rx != 0 && ry != 0 ? m_render.RoundRect(m_job, pts[0], pts[1], w, h, rx, ry)
                                                   : m_render.Rectangle(m_job, pts[0], pts[1], w, h);
        if (rc != 0) return fail();
        break;
    }
    case 16404:
    case 16406: {
        // n point counts (u32), then the points.
        const std::size_t pointBytes = (flags & 0x80) ? 8 : 4;
        // Checked by division so that a large count cannot wrap; after it the count table lies
        // wholly inside the data.
        if (dataSize / 4 < count) return fail();
        std::size_t at = 4 * static_cast<std::size_t>(count);
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t m = U32(data + 4 * k);
            if (m == 0) continue;
            // `at` never passes the end of the data, so the subtraction cannot wrap, and a polygon
            // is read once all its points are known to be there.
            if ((dataSize - at) / pointBytes < m) return fail();
            std::vector<std::int32_t>& poly = m_polygon;   // kept for its capacity
            poly.resize(2 * std::size_t{m});
            for (std::uint32_t i = 0; i < m; ++i) {
                const std::uint8_t* p = data + at + i * pointBytes;
                poly[2 * i] = pointBytes == 8 ? I32(p) : I16(p);
                poly[2 * i + 1] = pointBytes == 8 ? I32(p + 4) : I16(p + 2);
            }
            at += m * pointBytes;
            if (m_render.CallXY(m_job, 1201, poly[0], poly[1]) != 0 ||
                !Lines(poly.data() + 2, poly.size() - 2))
                return fail();
        }
        // Sent once after the last polygon, so that PaintPath below treats them as a single path
        // and the rule applies across all of them.
        if (m_render.Call(m_job, 1210) != 0) return fail();
        rule = type == 16404 ? 1 : 0;
        break;
    }
    default: break;
    }
    if (m_nPathDepth == 0) {
        if (PaintPath(flags, rule) == 0) return 0;
        m_nSegments = 0;
    } else if (flags & 0x2) {
        --m_nPathDepth;
        m_nSegments = 0;
        if ((flags & 0x10) && m_render.Call(m_job, 1210) != 0) return 0;
    }
    m_wLastSegType = type;
    return 1;
}

// Collects horizontal runs between an opening record (80) and a closing one (81). m_wArcFlags
// holds the state between calls: 1 open, 2 fill, 4 stroke, 8 when runs have been added.
std::int32_t CDsplDrawing::Spans(std::uint32_t flags, std::uint16_t type, std::uint32_t count, const std::uint8_t* data,
                                 std::size_t size)
{
    const bool wide = (flags & 0x80) != 0;
    switch (type) {
    case 80:
        m_nPathDepth = m_nSegments = 0;
        m_wArcFlags = static_cast<std::uint16_t>(1 | ((flags & 0x8) ? 2 : 0) | ((flags & 0x4) ? 4 : 0));
        break;
    case 4: {
        // One span row: the first point's y is the row (its low 16 bits), the later points are
        // pairs of x coordinates on it.
        m_nPathDepth = m_nSegments = 0;
        m_wArcFlags |= 8;
        const std::size_t unit = wide ? 4 : 2;
        // A point is two values; dividing the size instead of multiplying the count avoids an
        // overflow.
        if (count == 0 || size / (2 * unit) < count) return 0;
        auto value = [&](std::size_t i) { return wide ? I32(data + 4 * i) : I16(data + 2 * i); };
        std::vector<std::int32_t>& xs = m_spanWalls;   // kept for its capacity
        xs.clear();
        // Starts at value 2, after the first point. With a count of 3 there are four x values,
        // which make two runs, and the number is even for any count.
        for (std::size_t i = 2; i < 2 * std::size_t{count}; ++i) xs.push_back(value(i));
        const std::int32_t y = static_cast<std::int16_t>(value(1) & 0xFFFF);
        if (!xs.empty() && m_render.Span(m_job, xs.data(), y, static_cast<std::uint32_t>(xs.size())) != 0) return 0;
        break;
    }
    case 5: {
        // n scan entries {walls, top, bottom, the x walls, walls}, all 16-bit; an entry of
        // fewer than two walls adds nothing.
        m_nPathDepth = m_nSegments = 0;
        std::size_t at = 0;
        for (std::uint32_t e = 0; e < count; ++e) {
            if (size < 6 || at > size - 6) return 0;
            const std::int32_t walls = I16(data + at), top = I16(data + at + 2), bottom = I16(data + at + 4);
            // Walls are used in pairs: of five walls the first four give two runs. A negative
            // number counts as none.
            const std::int32_t spans = std::max(0, walls) / 2;
            // Four walls take 16 bytes: three leading values, the walls and the repeated count,
            // each of 2 bytes. The whole entry is checked before a wall is read.
            if (size - at < 8 + 2 * static_cast<std::size_t>(std::max(0, walls))) return 0;   // the entry is cut off
            if (spans > 0) {
                std::vector<std::int32_t>& xs = m_spanWalls;   // kept for its capacity
                xs.resize(static_cast<std::size_t>(2 * spans));
                for (std::int32_t i = 0; i < 2 * spans; ++i) xs[static_cast<std::size_t>(i)] = I16(data + at + 6 + 2 * i);
                m_wArcFlags |= 8;
                // The same walls are repeated for each row from top up to but not including
                // bottom.
                for (std::int32_t y = top; y < bottom; ++y)
                    if (m_render.Span(m_job, xs.data(), y, static_cast<std::uint32_t>(xs.size())) != 0) return 0;
            }
            // The entry's size as the record format measures it (walls + 4 values).
            at += 8 + 2 * static_cast<std::size_t>(std::max(0, walls));
        }
        break;
    }
    default:   // 81: the group closes and is painted
        if (m_wArcFlags & 8) {
            // The fill bit is tested first, so a group with both bits is painted with the brush
            // alone.
            if (m_wArcFlags & 2) {
                const std::int32_t kind = ApplyBrush(m_wRopBack == m_wRopFore ? 1 : 0);
                if (kind < 0) return 0;
                if (kind == 1) return 1;   // a hollow brush: the group stays open
                // The runs are painted by the stroke call 1600, so dashes and width are cleared
                // first or they would break up or widen them. The remembered values follow, so
                // that the next pen is sent properly.
                if (m_render.Dashes(m_job, nullptr, 0) != 0) return 0;
                m_wLastDash = 0;
                if (m_render.CallValue(m_job, 1300, 0) != 0) return 0;
                m_nLastWidth = 0;
                if (!Rop(m_wRopFore) || m_render.Call(m_job, 1600) != 0) return 0;
            } else if (m_wArcFlags & 4) {
                if (PaintPath(0x4, 0) == 0) return 0;
            } else if (m_render.Call(m_job, 1200) != 0) {
                return 0;
            }
        }
        m_wArcFlags = 0;
        break;
    }
    m_wLastSegType = type;
    return 1;
}

// Fills a box with one colour apart from the record's brush and mix, which keep their values. A
// null or empty box counts as done.
std::int32_t CDsplDrawing::DrawBoxCore(const std::int32_t box[4], std::uint32_t colour)
{
    if (box == nullptr) return 1;
    std::int32_t w, h;
    if (!Extent(box[0], box[2], 0, &w) || !Extent(box[1], box[3], 0, &h)) return 0;
    if (w == 0 || h == 0) return 1;
    if (!SolidBrush()) return 0;
    // A failed colour is not remembered, and does not fail the box.
    Colour(colour, 0);
    // The box uses the module's current path, so a path bracket that was open is given up.
    m_nPathDepth = 0;
    if (m_render.Rectangle(m_job, box[0], box[1], w, h) != 0) return 0;
    if (!Rop(240) || m_render.CallValue(m_job, 1601, 0) != 0) return 0;
    m_wLastSegType = 0;
    return 1;
}

// Paints a 1-bit mask in the text colour at x, y. The short head has 16-bit byte count, width and
// height in 8 bytes; a byte count of 0 marks the long one, with 32-bit values in 16 bytes. The
// bits are passed on from the caller's block without a copy, so it must stay valid during the
// call.
std::int32_t CDsplDrawing::AreaOp(const std::uint8_t* b, std::size_t size, std::int32_t x, std::int32_t y)
{
    if (b == nullptr || size < 8) return 0;
    std::uint32_t bytes = U16(b + 2);
    std::int32_t w, h;
    std::size_t at = 8;
    if (bytes != 0) {
        w = I16(b + 4);
        h = I16(b + 6);
    } else {
        if (size < 16) return 0;
        bytes = U32(b + 4);
        w = I32(b + 8);
        h = I32(b + 12);
        at = 16;
    }
    if (w <= 0 || h <= 0 || bytes > size - at) return 0;
    // The row length is not stored but follows from the total: 64 bytes in 16 rows make 4 bytes a
    // row, enough for up to 32 pixels.
    const std::uint32_t rowBytes = bytes / static_cast<std::uint32_t>(h);
    if (rowBytes < (static_cast<std::uint32_t>(w) + 7) / 8) return 0;   // rows shorter than the width
    // Comes before the test for an object already held, so brush and colour are set in that case
    // too.
    if (!SolidBrush() || !Colour(m_crText, 0)) return 0;
    // The output side holds an object it was given before (bit 15 of the first word): nothing to send.
    if (U16(b) & 0x8000) return 1;
    DsplBitmapDesc desc{};
    desc.bits.value = b + at;
    desc.width = w;
    desc.height = h;
    desc.rowBytes = static_cast<std::int32_t>(rowBytes);
    desc.bitsPerPixel = 1;
    return m_render.Mask(m_job, &desc, x, y) == 0 ? 1 : 0;
}

// Brings both record forms to the 32-bit layout, so that DrawImageCore knows a single one.
// `source`, when given, must hold four values of the record's own width, which is not checked
// here.
std::int32_t CDsplDrawing::DrawImage(const std::uint8_t* r, std::size_t size, const std::uint8_t* block,
                                     std::size_t blockSize, const std::uint8_t* source)
{
    if (r == nullptr) return 0;
    const bool wide = r[0] == 0x42;
    if (size < (wide ? 20u : 12u)) return 0;
    // The 16-bit form widened (sign-extended); no source rectangle gives zeros.
    std::uint8_t record[20] = {r[0], r[1], r[2], r[3]};
    std::int32_t src[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::int32_t v = wide ? I32(r + 4 + 4 * i) : I16(r + 4 + 2 * i);
        std::memcpy(record + 4 + 4 * i, &v, 4);
        if (source != nullptr) src[i] = wide ? I32(source + 4 * i) : I16(source + 2 * i);
    }
    return DrawImageCore(record, block, blockSize, src);
}

// Draws an image block, or with a null block fills the destination with the brush. The brush is
// applied in both cases; a second operation byte of 0xAA selects mode 0, any other mode 1.
std::int32_t CDsplDrawing::DrawImageCore(const std::uint8_t* r, const std::uint8_t* block, std::size_t blockSize,
                                         const std::int32_t source[4])
{
    const std::uint8_t rop = r[2];
    const std::int32_t kind = ApplyBrush(r[3] != 0xAA ? 1 : 0);
    if (kind < 0) return 0;
    const std::int32_t left = I32(r + 4), top = I32(r + 8), right = I32(r + 12), bottom = I32(r + 16);
    std::int32_t w, h;
    if (!Extent(left, right, 0, &w) || !Extent(top, bottom, 0, &h)) return 0;
    if (block == nullptr) {
        // Operations 0 and 255 give black and white without reading the brush, so they paint even
        // when it is hollow.
        if (kind == 1 && rop != 0 && rop != 255) return 1;   // a hollow brush paints nothing
        m_nPathDepth = 0;
        if (w == 0 || h == 0) return 1;
        if (m_render.Rectangle(m_job, left, top, w, h) != 0 || !Rop(rop) || m_render.CallValue(m_job, 1601, 0) != 0) return 0;
        return 1;
    }
    // The pixels in the buffer the drawing keeps (the module takes its copy during the call).
    JcImageBuffer* image = &m_image;
    if (!JcImageSource(block, blockSize, source, image)) return 0;
    if (!m_band.Empty()) {
        // A piece the band cut: room for a whole band of it, along the feed (the band's short side).
        const bool rows = m_band.bottom - m_band.top <= m_band.right - m_band.left;
        const std::uint64_t need = image->pixels.size();
        const std::uint64_t room = rows ? JcBandRoom(need, top, bottom, m_band.top, m_band.bottom)
                                        : JcBandRoom(need, left, right, m_band.left, m_band.right);
        const std::uint64_t cells = 4ull * static_cast<std::uint64_t>(m_band.right - m_band.left) *
                                    static_cast<std::uint64_t>(m_band.bottom - m_band.top);
        // Keeps the room within one whole band at 4 bytes per pixel, or the present need if
        // larger: 8000 x 64 gives 2,048,000 bytes, so a room of 4,000,000 is cut to that.
        // Reserving changes capacity alone, and the pixels already made stay.
        const std::uint64_t keep = std::min(room, std::max(need, cells));
        if (keep > image->pixels.capacity()) image->pixels.reserve(static_cast<std::size_t>(keep));
    }
    // The palette has to reach the module before the image that uses it. It has 4 bytes per entry,
    // and pictures without one skip the call.
    if (!image->palette.empty() &&
        m_render.Palette(m_job, image->palette.data(), static_cast<std::uint32_t>(image->palette.size() / 4)) != 0)
        return 0;
    if (!Rop(rop)) return 0;
    DsplBitmapDesc desc{};
    desc.bits.value = image->pixels.data();
    desc.width = image->width;
    desc.height = image->height;
    desc.rowBytes = image->rowBytes;
    desc.bitsPerPixel = image->bitsPerPixel;
    return m_render.Image(m_job, &desc, left, top, w, h) == 0 ? 1 : 0;
}

}  // namespace kv::jobcontrol
