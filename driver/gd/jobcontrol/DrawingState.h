// The drawing state of an output context kept in step with the rendering module: pen, brush,
// text colour and mix, the clip and the path bracket, with the caches that keep a setting from
// reaching the module twice, the procedures that send that state just before something is
// painted (DsplApplyPen, DsplApplyBrush, DsplPaintPath), the style-pattern generator, and the
// entries of the drawing records that use them (pen, brush, colour, mix, path begin and end,
// clip, path segments and shapes, filled boxes). Plain C++ over the rendering module's drawing
// entries (JcRenderModule); the output context owns one per document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver/gd/jobcontrol/ImageBits.h"

namespace kv::jobcontrol {

class JcRenderModule;

// DsplMakeStylePattern's request.
struct DsplStyleRequest {
    std::uint16_t reserved[2] = {};
    std::uint16_t xdpi = 0, ydpi = 0;
    std::int32_t adjustment = 0;
    std::int32_t type = 0;    // 1 hatch, 2 dashes
    std::int32_t style = 0;
    void* output = nullptr;   // bits (type 1) or u32 entries (type 2); null: only the size or count
};
// Type 1: the pattern size (width << 16 | height) or 0x180018 at 540 x 540 dpi; type 2: the
// dash count; 0 for any other type or style.
std::uint32_t DsplMakeStylePattern(const DsplStyleRequest& request);
// The ternary raster-operation byte of a binary code (1-16), 240 for any other.
std::uint16_t DsplTernaryRop(std::uint32_t code);

class CDsplDrawing {
public:
    CDsplDrawing(JcRenderModule& render, void*& job);

    // The band being drawn, in the coordinates of the page object being drawn (empty: none): a
    // picture's piece the band cut gets room in the image buffer for a whole band of it (at most
    // the band's own 32-bit cells), so that the next band's larger piece needs no new buffer.
    void SetBand(const RecordRect& band) { m_band = band; }

    void SetResolution(std::uint16_t xdpi, std::uint16_t ydpi) { m_xdpi = xdpi, m_ydpi = ydpi; }
    // The resets of the page start, the band start and a page object (DsplSetOrigin's step 4).
    void ResetPage();
    void ResetBand();
    void ResetObject();
    // Closes every open clip level (1503 each); false when the module fails.
    bool CloseClipLevels();

    // Record entries: 1 or 0 (the record fails). `size` is the record's readable bytes.
    std::int32_t SetPen(const std::uint8_t* record, std::size_t size);       // 0x61
    std::int32_t SetPattern(const std::uint8_t* record, std::size_t size);   // 0x62
    std::int32_t SetColor(const std::uint8_t* record);                        // 0x63
    std::int32_t SetMapping(const std::uint8_t* record);                      // 0x64
    std::int32_t BeginPath(const std::uint8_t* record);                       // 0x31
    std::int32_t EndPath(const std::uint8_t* record);                         // 0x33
    std::int32_t SetArea(const std::uint8_t* record, std::size_t size);      // 0x51, 0x52
    std::int32_t DrawPrimitive(const std::uint8_t* record, std::size_t size); // 0x32
    std::int32_t DrawBoxCore(const std::int32_t box[4], std::uint32_t colour);
    // DsplAreaOp16/32 after the record: the inline cached object's block (short form: data size
    // u16 at 2, width and height i16 at 4, rows from 8; long form: size u32 at 4, width and
    // height i32 at 8, rows from 16) drawn as a mask in the text colour at (x, y).
    std::int32_t AreaOp(const std::uint8_t* block, std::size_t size, std::int32_t x, std::int32_t y);
    // DsplDrawImage (0x41, widened) and DsplDrawImageCore (0x42): the record, the source's image
    // block (null: none) and the source rectangle as the record holds it (null: none).
    std::int32_t DrawImage(const std::uint8_t* record, std::size_t size, const std::uint8_t* block, std::size_t blockSize,
                           const std::uint8_t* source);
    std::int32_t DrawImageCore(const std::uint8_t* record32, const std::uint8_t* block, std::size_t blockSize,
                               const std::int32_t source[4]);

    // The procedures: dash style sent (5 null pen, -1 failure); brush kind sent (-1 failure);
    // 1 or 0.
    std::int32_t ApplyPen(int gapPass);
    std::int32_t ApplyBrush(int mode);
    std::int32_t PaintPath(std::uint32_t flags, std::uint32_t rule);

    // State, for tests.
    std::uint32_t crText() const { return m_crText; }
    std::uint16_t wMix() const { return m_wMix; }
    std::uint16_t wRopFore() const { return m_wRopFore; }
    std::uint16_t wRopBack() const { return m_wRopBack; }
    std::int32_t nPathDepth() const { return m_nPathDepth; }
    std::uint16_t wClipDepth() const { return m_wClipDepth; }
    std::uint16_t wClipKind() const { return m_wClipKind; }
    const std::vector<std::uint32_t>& Dashes() const { return m_dashes; }

private:
    bool Colour(std::uint32_t rgb, std::uint32_t which);
    // Kind 3: the pattern image as the module takes it (1306); false for a kind it cannot take.
    bool PatternBrush(std::uint32_t mode);
    bool Rop(std::uint16_t rop);
    bool SolidBrush();
    // Lines to the points of `values` coordinates (x, y pairs); nothing for fewer than one point.
    bool Lines(const std::int32_t* points, std::size_t values);
    std::int32_t Primitive(std::uint32_t flags, std::uint16_t type, std::uint32_t count,
                           const std::vector<std::int32_t>& pts, const std::uint8_t* data, std::size_t dataSize);
    void ResetPenBrushMix();
    // The span fill of types 4, 5, 80 and 81.
    std::int32_t Spans(std::uint32_t flags, std::uint16_t type, std::uint32_t count, const std::uint8_t* data,
                       std::size_t size);

    JcRenderModule& m_render;
    void*& m_job;
    std::uint16_t m_xdpi = 360, m_ydpi = 360;
    // Pen, brush, text colour and mix.
    std::uint16_t m_wPenStyle = 0, m_wPenMiterLimit = 10, m_wPenWidth = 1;
    std::uint32_t m_crPen = 0, m_crPenBack = 0xFFFFFF;
    std::vector<std::uint32_t> m_dashes;
    std::uint8_t m_bBrushKind = 0, m_bBrushHatch = 0;
    std::vector<std::uint8_t> m_pattern;   // kind 3: the pattern's image block
    std::uint32_t m_crBrush = 0, m_crBrushBack = 0xFFFFFF;
    std::uint32_t m_crText = 0;
    std::uint16_t m_wMix = 0x0D0D, m_wRopFore = 240, m_wRopBack = 240;
    // Caches (all bits set: invalid).
    std::uint32_t m_crLastFore = ~0u, m_crLastBack = ~0u;
    std::int32_t m_nLastWidth = -1;
    std::uint16_t m_wLastDash = 0xFFFF, m_wLastCap = 0xFFFF, m_wLastJoin = 0xFFFF, m_wLastMiter = 0xFFFF,
                  m_wLastBrushKind = 0xFFFF, m_wLastHatch = 0xFFFF, m_wLastRop = 0xFFFF;
    std::int32_t m_nLastBrushMode = -1;
    // Clip and path.
    std::uint16_t m_wClipDepth = 0, m_wClipKind = 0xFFFF, m_wArcFlags = 0, m_wLastSegType = 0;
    std::int32_t m_rcLastClip[4] = {-1, -1, -1, -1};
    std::int32_t m_nPathDepth = 0, m_nSegments = 0;
    std::int32_t m_nLastX = -1, m_nLastY = -1;
    bool m_bShrinkUnframed = false;
    // Working memory of the drawing entries, kept from record to record and band to band for its
    // capacity (it grows for a larger record or picture only): a primitive's points, a polygon's,
    // a span row's walls, the dash list sent, a hatch pattern's bits, an image's pixels in the
    // module's form and a pattern brush's picture and cells. The module takes its own copy of
    // what it is given during the call.
    std::vector<std::int32_t> m_points, m_polygon, m_spanWalls;
    std::vector<std::uint32_t> m_dashList;
    std::vector<std::uint8_t> m_hatchBits;
    JcImageBuffer m_image, m_patternImage, m_patternCells;
    RecordRect m_band;
};

}  // namespace kv::jobcontrol
