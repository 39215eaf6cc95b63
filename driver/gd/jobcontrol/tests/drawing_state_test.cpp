// The drawing state against a rendering module that records its calls: the raster-operation
// table, the style patterns, pen, brush and mix reaching the module once, clip rectangles and
// path clips with their levels, and the path segments and shapes of the primitive records.
#include "driver/gd/jobcontrol/DrawingState.h"
#include "driver/gd/jobcontrol/DsplContext.h"
#include "driver/gd/jobcontrol/HotFolderOutput.h"
#include "driver/gd/jobcontrol/kit/quiet_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kv::jobcontrol {
namespace {

// Each override turns its call into one text token, the ordinal followed by its arguments, and
// appends it to one list, so a test can compare a whole sequence of calls, order included, with a
// single string. Changing a token's format changes the expected strings throughout the tests
// below.
class Recorder : public JcQuietRender {
public:
    std::vector<std::string> calls;
    std::int32_t SetColour(void*, std::uint32_t rgb, std::uint32_t which) override
    {
        // The colour comes out as one hex number with the first record byte lowest: pen bytes 11
        // 22 33 appear as 332211.
        return Add("1305(" + Hex(rgb) + "," + std::to_string(which) + ")");
    }
    std::int32_t SetBrush(void*, const void* desc, std::uint32_t mode) override
    {
        std::string d = "null";
        // A null descriptor is what arrives for a solid brush. For a pattern only size and depth
        // are recorded, so the expected strings say nothing about the pattern's bits.
        if (desc) {
            const auto* b = static_cast<const DsplBitmapDesc*>(desc);
            d = std::to_string(b->width) + "x" + std::to_string(b->height) + "/" + std::to_string(b->bitsPerPixel);
        }
        return Add("1306(" + d + "," + std::to_string(mode) + ")");
    }
    std::int32_t SetRop(void*, std::uint32_t rop) override { return Add("1308(" + std::to_string(rop) + ")"); }
    std::int32_t Rectangle(void*, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override
    {
        return Add("1211(" + List({x, y, w, h}) + ")");
    }
    std::int32_t RoundRect(void*, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t rx,
                           std::int32_t ry) override
    {
        return Add("1212(" + List({x, y, w, h, rx, ry}) + ")");
    }
    std::int32_t Fill(void*, std::uint32_t rule) override { return Add("1601(" + std::to_string(rule) + ")"); }
    std::int32_t Call(void*, std::uint16_t ordinal) override { return Add(std::to_string(ordinal)); }
    std::int32_t CallValue(void*, std::uint16_t ordinal, std::uint32_t v) override
    {
        // Both routes give the same text, for example 1601(1), so the expected strings do not
        // depend on which of the two entries the drawing state uses.
        if (ordinal == 1601) return Fill(nullptr, v);
        if (ordinal == 1308) return SetRop(nullptr, v);
        return Add(std::to_string(ordinal) + "(" + std::to_string(v) + ")");
    }
    std::int32_t CallXY(void*, std::uint16_t ordinal, std::int32_t x, std::int32_t y) override
    {
        return Add(std::to_string(ordinal) + "(" + List({x, y}) + ")");
    }
    std::int32_t Points(void*, std::uint16_t ordinal, const std::int32_t* p, std::uint32_t n) override
    {
        // Here n counts points, so 2 * n integers are read from p: 1203[50,10,50,40] is a call
        // with n = 2.
        return Add(std::to_string(ordinal) + "[" + List(std::vector<std::int32_t>(p, p + 2 * n)) + "]");
    }
    std::int32_t Dashes(void*, const std::uint32_t* list, std::uint32_t n) override
    {
        // The lengths are converted to signed values only to share List. An empty dash list is
        // recorded as 1301[], which keeps the call itself visible.
        std::vector<std::int32_t> v;
        for (std::uint32_t i = 0; i < n; ++i) v.push_back(static_cast<std::int32_t>(list[i]));
        return Add("1301[" + List(v) + "]");
    }
    std::int32_t Mask(void*, const void* desc, std::int32_t x, std::int32_t y) override
    {
        const auto* b = static_cast<const DsplBitmapDesc*>(desc);
        return Add("1701(" + List({b->width, b->height, b->rowBytes, b->bitsPerPixel, x, y}) + ")");
    }
    std::int32_t Image(void*, const void* desc, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override
    {
        const auto* b = static_cast<const DsplBitmapDesc*>(desc);
        // The pixels are copied during the call, so a test can inspect the converted rows after
        // DrawImage has returned. A later image replaces them, while Take leaves them alone.
        lastImage.assign(b->bits.value, b->bits.value + b->rowBytes * b->height);
        return Add("1700(" + List({b->width, b->height, b->rowBytes, b->bitsPerPixel, x, y, w, h}) + ")");
    }
    std::int32_t Palette(void*, const std::uint8_t* e, std::uint32_t n) override
    {
        // Only the entry count and the four bytes of the first entry are recorded, so the palette
        // must hold at least one entry.
        return Add("1702(" + std::to_string(n) + ":" + List({e[0], e[1], e[2], e[3]}) + ")");
    }
    std::vector<std::uint8_t> lastImage;
    std::int32_t Span(void*, const std::int32_t* xs, std::int32_t y, std::uint32_t n) override
    {
        // Unlike in Points, n counts single x values, and the one row they share follows the
        // semicolon: 1216(2,8,11,12;40) has n = 4.
        return Add("1216(" + List(std::vector<std::int32_t>(xs, xs + n)) + ";" + std::to_string(y) + ")");
    }
    // Returns the calls since the last Take, joined by spaces, and empties the list. Each
    // expectation therefore covers only the steps after the previous one, and an empty string
    // proves that nothing was sent.
    std::string Take()
    {
        std::string s;
        for (const auto& c : calls) s += (s.empty() ? "" : " ") + c;
        calls.clear();
        return s;
    }

private:
    std::int32_t Add(const std::string& c)
    {
        calls.push_back(c);
        // Every recorded entry answers 0, and with that answer the drawing methods below reach
        // their success results.
        return 0;
    }
    static std::string Hex(std::uint32_t v)
    {
        // Six digits is a minimum width, so black prints as 000000. A full 32-bit value needs
        // eight digits and the terminator, which fits in 16 bytes.
        char t[16];
        std::snprintf(t, sizeof t, "%06X", v);
        return t;
    }
    static std::string List(const std::vector<std::int32_t>& v)
    {
        std::string s;
        for (std::int32_t x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
        return s;
    }
};

// A fresh module and drawing state for one test. The members are initialised in the order of
// declaration, and d takes both module and job, so it has to stay last.
struct Drawing {
    Recorder module;
    void* job = &module;
    CDsplDrawing d{module, job};
    Drawing()
    {
        // 720 dpi on both axes determines the scaled numbers in the tests: a length in points is
        // multiplied by 10, and a hatch cell becomes 32 x 32.
        d.SetResolution(720, 720);
        d.ResetPage();
    }
};

// A 32-bit path-segment record.
std::vector<std::uint8_t> Segment(std::uint8_t flags, std::uint16_t type, const std::vector<std::int32_t>& pts)
{
    // Bit 0x80 of the flags marks 32-bit coordinates; the 16-bit record in the span test leaves it
    // clear. Segment(0x08, 72, ...) with three points starts 32 88 48 00 and is 4 + 4 + 24 = 32
    // bytes long.
    std::vector<std::uint8_t> r = {0x32, static_cast<std::uint8_t>(flags | 0x80), static_cast<std::uint8_t>(type),
                                   static_cast<std::uint8_t>(type >> 8)};
    // Shifting writes the low byte first whatever the byte order of the host.
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) r.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The count is in points, so pts must hold complete x, y pairs. An empty list gives a count of
    // 0, as the records that open and close a span group use.
    put(static_cast<std::uint32_t>(pts.size() / 2));
    for (std::int32_t v : pts) put(static_cast<std::uint32_t>(v));
    return r;
}

TEST(DrawingState, RasterOperationsAndStylePatterns)
{
    // Indexed by mix code: 6 gives 85 and 13 gives 240. Code 0 and the out-of-range 17 also give
    // 240, the same result as code 13.
    const std::uint16_t table[17] = {240, 0, 5, 10, 15, 80, 85, 90, 95, 160, 165, 170, 175, 240, 245, 250, 255};
    for (std::uint32_t k = 0; k <= 16; ++k) EXPECT_EQ(DsplTernaryRop(k), table[k]) << k;
    EXPECT_EQ(DsplTernaryRop(17), 240);

    DsplStyleRequest q;
    q.type = 1;
    q.style = 0;
    q.xdpi = q.ydpi = 360;
    // Room for 32 rows of 4 bytes, more than the largest cell requested here needs: 24 rows of 3
    // bytes make 72.
    std::vector<std::uint8_t> bits(32 * 4);
    q.output = bits.data();
    // The result packs the cell's width in the high half and its height in the low half, here 16
    // and 16. Rows are then 2 bytes long, so bits[7 * 2] is the start of row 7, the line of this
    // horizontal pattern.
    EXPECT_EQ(DsplMakeStylePattern(q), 0x100010u);
    EXPECT_EQ(bits[7 * 2], 0xFF);
    EXPECT_EQ(bits[6 * 2], 0x00);
    q.xdpi = 720;   // every bit twice as wide
    q.style = 1;
    // Only xdpi was doubled, so the width grows to 32 while the height stays 16, and a row now
    // takes 4 bytes.
    EXPECT_EQ(DsplMakeStylePattern(q), 0x200010u);
    EXPECT_EQ(bits[0], 0x00);
    EXPECT_EQ(bits[1], 0x03) << "0180 widened: bits 14-17 of 32";
    EXPECT_EQ(bits[2], 0xC0);
    q.xdpi = q.ydpi = 540;
    q.style = 0;
    // At 540 dpi the 16-pixel cell grows by one and a half to 24 x 24 with 3-byte rows, and the
    // line moves from row 7 to row 10.
    EXPECT_EQ(DsplMakeStylePattern(q), 0x180018u);
    EXPECT_EQ(bits[10 * 3], 0xFF);
    EXPECT_EQ(bits[9 * 3], 0x00);
    q.style = 6;
    // A style outside the table gives 0, which cannot be confused with a packed size.
    EXPECT_EQ(DsplMakeStylePattern(q), 0u);

    std::uint32_t dashes[8] = {};
    DsplStyleRequest d;
    // Type 2 writes 32-bit dash lengths to the output instead of pattern bits, and the result is a
    // small number rather than a packed size.
    d.type = 2;
    d.xdpi = 720;
    d.adjustment = 3;
    d.output = dashes;
    d.style = 3;
    EXPECT_EQ(DsplMakeStylePattern(d), 4u);
    EXPECT_EQ(dashes[0], 93u);
    EXPECT_EQ(dashes[1], 33u);
    d.xdpi = 300;
    d.style = 1;
    EXPECT_EQ(DsplMakeStylePattern(d), 2u);
    // The 45 in the message plus the adjustment of 3 makes 48, so the adjustment is added after
    // the length has been chosen.
    EXPECT_EQ(dashes[0], 48u) << "45 below 360 dpi";
    d.style = 9;
    EXPECT_EQ(DsplMakeStylePattern(d), 0u);
    d.type = 3;
    EXPECT_EQ(DsplMakeStylePattern(d), 0u);
}

TEST(DrawingState, AStrokedLineRunSendsThePenOnceAndSkipsTheRepeatedPoint)
{
    Drawing t;
    const std::uint8_t begin[4] = {0x31, 0, 0, 0};
    ASSERT_EQ(t.d.BeginPath(begin), 1);
    auto a = Segment(0, 18, {10, 10, 50, 10, 50, 40});
    // This run starts at (50,40), where the first one ended. The start therefore needs no new move
    // and is not sent as a line point, which leaves only (10,40).
    auto b = Segment(0, 18, {50, 40, 10, 40});
    ASSERT_EQ(t.d.DrawPrimitive(a.data(), a.size()), 1);
    ASSERT_EQ(t.d.DrawPrimitive(b.data(), b.size()), 1);
    EXPECT_EQ(t.module.Take(), "1201(10,10) 1203[50,10,50,40] 1203[10,40]");
    // Flag 0x04 ends the path with a stroke. The pen attributes and raster operation go out only
    // now, after the path's points, and 1600 comes last. No pen record was given, so these are the
    // values in force after ResetPage.
    const std::uint8_t end[4] = {0x33, 0x04, 0, 0};
    ASSERT_EQ(t.d.EndPath(end), 1);
    EXPECT_EQ(t.module.Take(), "1301[] 1306(null,1) 1300(0) 1302(1) 1303(0) 1305(000000,0) 1308(240) 1600");
    // The same pen again: nothing is sent twice.
    ASSERT_EQ(t.d.BeginPath(begin), 1);
    ASSERT_EQ(t.d.DrawPrimitive(a.data(), a.size()), 1);
    ASSERT_EQ(t.d.EndPath(end), 1);
    // The path has to be sent again in full, but pen and raster operation are remembered from one
    // path to the next.
    EXPECT_EQ(t.module.Take(), "1201(10,10) 1203[50,10,50,40] 1600");
}

TEST(DrawingState, BezierRunsShapesAndRadii)
{
    Drawing t;
    const std::uint8_t begin[4] = {0x31, 0, 0, 0};
    ASSERT_EQ(t.d.BeginPath(begin), 1);
    auto move = Segment(0, 18, {0, 0});
    // The first point differs from the current position (0,0), so it becomes a line. The other six
    // are sent in one 1207 call, three points to a curve.
    auto curves = Segment(0, 1, {5, 5, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6});
    ASSERT_EQ(t.d.DrawPrimitive(move.data(), move.size()), 1);
    ASSERT_EQ(t.d.DrawPrimitive(curves.data(), curves.size()), 1);
    EXPECT_EQ(t.module.Take(), "1201(0,0) 1203[5,5] 1207[1,1,2,2,3,3,4,4,5,5,6,6]")
        << "seven points after a move: one line and two curves";

    Drawing u;
    // Outside a path a shape paints at once; a radius above the side is cut to half the side.
    const std::uint8_t fillMix[4] = {0x64, 0, 0x0D, 0x0D};
    // Mix code 13 selects raster operation 240, which appears as 1308(240) in the next
    // expectation.
    ASSERT_EQ(u.d.SetMapping(fillMix), 1);
    // The third pair holds full corner sizes, which are halved before sending. The 500 exceeds the
    // width of 100 and becomes 50, while 10 fits the height of 40 and becomes 5.
    auto round = Segment(0x08, 72, {0, 0, 100, 40, 500, 10});
    ASSERT_EQ(u.d.DrawPrimitive(round.data(), round.size()), 1);
    EXPECT_EQ(u.module.Take(), "1212(0,0,100,40,50,5) 1306(null,1) 1305(000000,0) 1305(FFFFFF,1) 1308(240) 1601(0)");
    // A corner width of 1 halves to 0 in integer arithmetic. Brush, colours and raster operation
    // are unchanged since the previous shape, so only the rectangle and its fill are sent.
    auto square = Segment(0x08, 72, {0, 0, 100, 40, 1, 10});
    ASSERT_EQ(u.d.DrawPrimitive(square.data(), square.size()), 1);
    EXPECT_EQ(u.module.Take(), "1211(0,0,100,40) 1601(0)") << "a zero half-radius: a plain rectangle";
    // A polygon is sent as a move, its remaining points and 1210, and is filled with 1601(1),
    // whereas the rectangles use 1601(0).
    auto polygon = Segment(0x08, 20, {0, 0, 10, 0, 10, 10});
    ASSERT_EQ(u.d.DrawPrimitive(polygon.data(), polygon.size()), 1);
    EXPECT_EQ(u.module.Take(), "1201(0,0) 1203[10,0,10,10] 1210 1601(1)");
    auto shortRecord = Segment(0x08, 7, {1, 2});
    EXPECT_EQ(u.d.DrawPrimitive(shortRecord.data(), shortRecord.size()), 0) << "an ellipse needs two points";
}

TEST(DrawingState, PenBrushAndMixRecords)
{
    Drawing t;
    // Pen: dash style 7 with two entries in points (720 dpi: x10), cap 0x100, join 0x2000.
    std::vector<std::uint8_t> pen = {0x61, 0, 0x07, 0x21, 4, 0, 3, 0, 0x11, 0x22, 0x33, 0, 0, 0, 0, 0, 2, 0, 0, 0,
                                     6, 0, 0, 0, 2, 0, 0, 0};
    // The record is 28 bytes: a 20-byte head whose last four bytes hold the dash count, then two
    // 4-byte entries. The entries 6 and 2 become 60 and 20 at 720 dpi.
    ASSERT_EQ(t.d.SetPen(pen.data(), pen.size()), 1);
    EXPECT_EQ(t.d.Dashes(), (std::vector<std::uint32_t>{60, 20}));
    // The result is the dash style from byte 2 of the record.
    EXPECT_EQ(t.d.ApplyPen(0), 7);
    EXPECT_EQ(t.module.Take(), "1301[60,20] 1306(null,1) 1300(3) 1302(2) 1303(2) 1304(4) 1305(332211,0)");
    pen[17] = 1;   // a count beyond the record
    // Byte 17 is the second byte of the count, so 2 becomes 258. That would need 20 + 258 * 4 =
    // 1052 bytes, and the record has 28.
    EXPECT_EQ(t.d.SetPen(pen.data(), pen.size()), 0);

    // Hatched brush: a 1-bit pattern of 32 x 32 at 720 dpi, both colours in mode 1.
    const std::uint8_t brush[12] = {0x62, 0, 2, 4, 0x10, 0x20, 0x30, 0, 0xFF, 0xFF, 0xFF, 0};
    ASSERT_EQ(t.d.SetPattern(brush, sizeof brush), 1);
    // The result is the brush style from byte 2 of the record. It reports the style in force, not
    // whether anything was sent, so the repeated call below returns 2 as well.
    EXPECT_EQ(t.d.ApplyBrush(1), 2);
    EXPECT_EQ(t.module.Take(), "1306(32x32/1,1) 1305(302010,0) 1305(FFFFFF,1)");
    EXPECT_EQ(t.d.ApplyBrush(1), 2);
    EXPECT_EQ(t.module.Take(), "") << "the same brush and colours are not sent again";

    const std::uint8_t mix[4] = {0x64, 0, 0x06, 0x02};
    ASSERT_EQ(t.d.SetMapping(mix), 1);
    // Byte 2 is the foreground mix and byte 3 the background mix. Codes 6 and 2 are looked up in
    // the table checked above, giving 85 and 5.
    EXPECT_EQ(t.d.wRopFore(), 85);
    EXPECT_EQ(t.d.wRopBack(), 5);
    const std::uint8_t colour[4] = {0x63, 1, 2, 3};
    ASSERT_EQ(t.d.SetColor(colour), 1);
    EXPECT_EQ(t.d.crText(), 0x030201u);
}

TEST(DrawingState, ClipRectanglesAndPathClipsWithTheirLevels)
{
    Drawing t;
    // The record holds 16-bit edges from byte 4 on: left 10, top 20, right 110, bottom 70. The
    // module receives a width and height instead, 110 - 10 = 100 and 70 - 20 = 50.
    const std::uint8_t rect[12] = {0x51, 0x01, 0, 0, 10, 0, 20, 0, 110, 0, 70, 0};
    ASSERT_EQ(t.d.SetArea(rect, sizeof rect), 1);
    EXPECT_EQ(t.module.Take(), "1211(10,20,100,50) 1500(0,0)");
    ASSERT_EQ(t.d.SetArea(rect, sizeof rect), 1);
    EXPECT_EQ(t.module.Take(), "") << "the same clip again changes nothing";
    // The remaining bytes are zero, which makes an empty rectangle. The record is accepted and no
    // call is made for it.
    const std::uint8_t zero[12] = {0x51, 0x01};
    ASSERT_EQ(t.d.SetArea(zero, sizeof zero), 1);
    EXPECT_EQ(t.module.Take(), "");

    // Flag 0x01 ends the path as a clip instead of painting it. After 1500, 1502 opens a level,
    // which raises the depth to 1; the clip rectangle above sent no 1502.
    const std::uint8_t begin[4] = {0x31, 0, 0, 0}, end[4] = {0x33, 0x01, 0, 0};
    auto poly = Segment(0, 22, {0, 0, 5, 0, 5, 5});
    ASSERT_EQ(t.d.BeginPath(begin), 1);
    ASSERT_EQ(t.d.DrawPrimitive(poly.data(), poly.size()), 1);
    ASSERT_EQ(t.d.EndPath(end), 1);
    EXPECT_EQ(t.module.Take(), "1201(0,0) 1203[5,0,5,5] 1210 1500(0,0) 1502");
    EXPECT_EQ(t.d.wClipDepth(), 1);
    EXPECT_EQ(t.d.wClipKind(), 2);
    // SetArea takes this record type as well. 1503 closes the level and 1502 opens a new one, so
    // one level is still open for CloseClipLevels to close.
    const std::uint8_t reset[4] = {0x52, 0, 0, 0};
    ASSERT_EQ(t.d.SetArea(reset, sizeof reset), 1);
    EXPECT_EQ(t.module.Take(), "1503 1502") << "the reset reopens the level";
    ASSERT_TRUE(t.d.CloseClipLevels());
    EXPECT_EQ(t.module.Take(), "1503");
    EXPECT_EQ(t.d.wClipDepth(), 0);
}

TEST(DrawingState, SpanGroupsAreStrokedRowByRow)
{
    Drawing t;
    // A 16-bit span-fill record of type 5: one entry of 4 walls over rows 10 and 11, then an entry
    // of 0 walls, which is skipped (8 bytes, as the record format measures it), then one of 2
    // walls on row 20.
    std::vector<std::uint8_t> scans = {0x32, 0x00, 5, 0, 3, 0, 0, 0};
    // An entry is wall count, first row, end row, the walls, and the wall count again. The end row
    // is excluded: 10 and 12 cover rows 10 and 11. The empty entry 0, 30, 31, 0 is just its four
    // words, and skipping a different length would misread the entry after it.
    for (std::int16_t v : {4, 10, 12, 1, 3, 7, 9, 4, 0, 30, 31, 0, 2, 20, 21, 5, 6, 2})
        scans.insert(scans.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    // Types 80 and 81 bracket a span group. Spans go to the module as their records arrive, and
    // painting waits for the closing record.
    auto open = Segment(0x08, 80, {});
    auto close = Segment(0, 81, {});
    ASSERT_EQ(t.d.DrawPrimitive(open.data(), open.size()), 1);
    ASSERT_EQ(t.d.DrawPrimitive(scans.data(), scans.size()), 1);
    EXPECT_EQ(t.module.Take(), "1216(1,3,7,9;10) 1216(1,3,7,9;11) 1216(5,6;20)");
    ASSERT_EQ(t.d.DrawPrimitive(close.data(), close.size()), 1);
    EXPECT_EQ(t.module.Take(), "1306(null,1) 1305(000000,0) 1305(FFFFFF,1) 1301[] 1300(0) 1308(240) 1600")
        << "filled with the brush colour by a one-pixel stroke";
    // One span row of type 4: the first point gives the row, the later ones pairs of x.
    auto row = Segment(0, 4, {0, 40, 2, 8, 11, 12});
    ASSERT_EQ(t.d.DrawPrimitive(open.data(), open.size()), 1);
    ASSERT_EQ(t.d.DrawPrimitive(row.data(), row.size()), 1);
    // The first point (0,40) supplies only its y as the row. The pairs (2,8) and (11,12) are then
    // passed on as four x values.
    EXPECT_EQ(t.module.Take(), "1216(2,8,11,12;40)");
    ASSERT_EQ(t.d.DrawPrimitive(close.data(), close.size()), 1);
    // The dash list and the width of 0 go out at this close too, although both repeat the previous
    // group's values.
    EXPECT_EQ(t.module.Take(), "1301[] 1300(0) 1600") << "brush, colours and raster operation already sent";
    // A group that added nothing paints nothing.
    ASSERT_EQ(t.d.DrawPrimitive(open.data(), open.size()), 1);
    ASSERT_EQ(t.d.DrawPrimitive(close.data(), close.size()), 1);
    EXPECT_EQ(t.module.Take(), "");
    // A scan entry reaching past the record fails it.
    scans.resize(scans.size() - 2);
    // The two bytes cut off are the repeated wall count of the last entry. That entry needs 12
    // bytes and 10 remain, so it fails even though its walls are complete.
    EXPECT_EQ(t.d.DrawPrimitive(scans.data(), scans.size()), 0);
}

TEST(DrawingState, GlyphMasksInTheTextColour)
{
    Drawing t;
    const std::uint8_t colour[4] = {0x63, 0x10, 0x20, 0x30};
    ASSERT_EQ(t.d.SetColor(colour), 1);
    // Short form: 16 data bytes, 12 x 8 pixels (rows of 2 bytes).
    std::vector<std::uint8_t> glyph = {0, 0, 16, 0, 12, 0, 8, 0};
    glyph.resize(8 + 16, 0xAA);
    // Bytes per row are derived by division: 16 data bytes over 8 rows give 2, enough for 12
    // one-bit pixels.
    ASSERT_EQ(t.d.AreaOp(glyph.data(), glyph.size(), 40, 30), 1);
    EXPECT_EQ(t.module.Take(), "1306(null,1) 1305(302010,0) 1701(12,8,2,1,40,30)");
    ASSERT_EQ(t.d.AreaOp(glyph.data(), glyph.size(), 41, 30), 1);
    EXPECT_EQ(t.module.Take(), "1701(12,8,2,1,41,30)") << "brush and colour already sent";
    // Long form.
    std::vector<std::uint8_t> wide = {0, 0, 0, 0, 8, 0, 0, 0, 20, 0, 0, 0, 2, 0, 0, 0};
    // With bytes 2 and 3 zero, the 32-bit fields after them give 8 data bytes, width 20 and height
    // 2. Rows are 4 bytes although 20 pixels need only 3, so padding is accepted, and the negative
    // x is passed on unchanged.
    wide.resize(16 + 8, 0xFF);
    ASSERT_EQ(t.d.AreaOp(wide.data(), wide.size(), -5, 7), 1);
    EXPECT_EQ(t.module.Take(), "1701(20,2,4,1,-5,7)");
    // Refused: data beyond the block, rows narrower than the width, no size.
    glyph[2] = 17;
    // The header now claims 17 data bytes and 16 follow it.
    EXPECT_EQ(t.d.AreaOp(glyph.data(), glyph.size(), 0, 0), 0);
    glyph[2] = 8;   // 1 byte a row for 12 pixels
    EXPECT_EQ(t.d.AreaOp(glyph.data(), glyph.size(), 0, 0), 0);
    EXPECT_EQ(t.d.AreaOp(glyph.data(), 4, 0, 0), 0);
    // None of the three refusals left a call behind, so a block is checked before brush or colour
    // is sent.
    EXPECT_EQ(t.module.Take(), "");
    // An object the output side already holds is not sent again.
    glyph[2] = 16;
    glyph[1] = 0x80;
    // Bit 0x8000 of the first word marks such an object. The result is still success.
    EXPECT_EQ(t.d.AreaOp(glyph.data(), glyph.size(), 0, 0), 1);
    EXPECT_EQ(t.module.Take(), "");
}

// An image block: header (kind, compression, width, height, stride, palette bytes, pixel bytes,
// identity), palette, pixels.
std::vector<std::uint8_t> ImageBlock(std::uint16_t kind, std::uint16_t coding, std::uint32_t w, std::uint32_t h,
                                     std::uint32_t stride, const std::vector<std::uint8_t>& palette,
                                     const std::vector<std::uint8_t>& pixels)
{
    // The header is 28 bytes: two 16-bit fields, of which only the low bytes are filled here, and
    // six 32-bit fields.
    std::vector<std::uint8_t> b = {static_cast<std::uint8_t>(kind), 0, static_cast<std::uint8_t>(coding), 0};
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Both sizes are in bytes and come from the vectors, so they match the content. The closing 0
    // is the identity.
    for (std::uint32_t v : {w, h, stride, static_cast<std::uint32_t>(palette.size()), static_cast<std::uint32_t>(pixels.size()), 0u})
        put(v);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

TEST(DrawingState, ImagesByKindWithTheirPalettes)
{
    Drawing t;
    // A 16-bit image record: destination (10, 20)-(30, 40), source (0, 0)-(2, 1) of a 24-bit image.
    const std::uint8_t record16[12] = {0x41, 0x01, 0xCC, 0xAA, 10, 0, 20, 0, 30, 0, 40, 0};
    const std::uint8_t source16[8] = {0, 0, 0, 0, 2, 0, 1, 0};
    const auto bgr = ImageBlock(5, 0, 2, 1, 8, {}, {1, 2, 3, 4, 5, 6, 0, 0});
    ASSERT_EQ(t.d.DrawImage(record16, sizeof record16, bgr.data(), bgr.size(), source16), 1);
    // Destination edges become sizes, 30 - 10 = 20 and 40 - 20 = 20. Record byte 2, 0xCC, is sent
    // as raster operation 204.
    EXPECT_EQ(t.module.Take(), "1306(null,0) 1305(000000,0) 1308(204) 1700(2,1,8,24,10,20,20,20)")
        << "byte 3 0xAA: brush mode 0";
    // Each 3-byte pixel is reversed and padded to 4 bytes: 1, 2, 3 becomes 3, 2, 1, 0. That is why
    // the row length is 8 for two pixels of a 24-bit image.
    EXPECT_EQ(t.module.lastImage, (std::vector<std::uint8_t>{3, 2, 1, 0, 6, 5, 4, 0}));
    // An 8-bit RLE image: the palette first (256 entries), then the expanded rows.
    std::uint8_t record32[20] = {0x42, 0x01, 0xCC, 0x00};
    const std::int32_t dst[4] = {0, 0, 4, 2};
    std::memcpy(record32 + 4, dst, sizeof dst);
    // Pairs of count and value: four pixels of 1, end of line (0, 0), four pixels of 2, end of
    // bitmap (0, 1).
    const std::uint8_t codes[] = {4, 1, 0, 0, 4, 2, 0, 1};
    const auto rle = ImageBlock(2, 1, 4, 2, 4, {9, 8, 7, 0, 1, 2, 3, 0, 4, 5, 6, 0},
                                std::vector<std::uint8_t>(codes, codes + sizeof codes));
    const std::uint8_t all[16] = {0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_EQ(t.d.DrawImage(record32, sizeof record32, rle.data(), rle.size(), all), 1);
    // The three palette entries given are sent as a table of 256, with the first and third byte of
    // each swapped: 9, 8, 7 becomes 7, 8, 9. Raster operation 204 is still in force, so 1308 does
    // not appear.
    EXPECT_EQ(t.module.Take(), "1306(null,1) 1305(FFFFFF,1) 1702(256:7,8,9,0) 1700(4,2,4,8,0,0,4,2)");
    EXPECT_EQ(t.module.lastImage, (std::vector<std::uint8_t>{2, 2, 2, 2, 1, 1, 1, 1})) << "the first encoded row is the bottom";
    // Without image data: a filled rectangle in the raster operation; a hollow brush draws nothing.
    ASSERT_EQ(t.d.DrawImage(record32, sizeof record32, nullptr, 0, nullptr), 1);
    EXPECT_EQ(t.module.Take(), "1211(0,0,4,2) 1601(0)");
    const std::uint8_t hollow[12] = {0x62, 0, 1, 0};
    ASSERT_EQ(t.d.SetPattern(hollow, sizeof hollow), 1);
    // Drops whatever the brush record may have sent, so the search below sees only the calls made
    // by DrawImage.
    t.module.Take();
    ASSERT_EQ(t.d.DrawImage(record32, sizeof record32, nullptr, 0, nullptr), 1);
    EXPECT_EQ(t.module.Take().find("1211"), std::string::npos);
    // 16- and 32-bit kinds make the record fail.
    const auto sixteen = ImageBlock(4, 0, 1, 1, 4, {}, {0, 0, 0, 0});
    EXPECT_EQ(t.d.DrawImage(record32, sizeof record32, sixteen.data(), sixteen.size(), all), 0);
}

TEST(DrawingState, PatternImageBrushes)
{
    Drawing t;
    // A 2 x 2 one-bit pattern: the brush colour from palette entry 1, the background from entry 0.
    const auto oneBit = ImageBlock(0, 0, 2, 2, 1, {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}, {0x80, 0x40});
    // A pattern brush is the 12-byte brush head with style 3, a 32-bit length, and the image block
    // of that length.
    std::vector<std::uint8_t> brush = {0x62, 0, 3, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    const std::uint32_t L = static_cast<std::uint32_t>(oneBit.size());
    for (int i = 0; i < 4; ++i) brush.push_back(static_cast<std::uint8_t>(L >> (8 * i)));
    brush.insert(brush.end(), oneBit.begin(), oneBit.end());
    ASSERT_EQ(t.d.SetPattern(brush.data(), brush.size()), 1);
    EXPECT_EQ(t.d.ApplyBrush(0), 3);
    // The colours come from the palette, not from the FFFFFF in the record. A palette entry's
    // first byte ends up highest, so 40 50 60 is sent as 405060. The mode is 1 although ApplyBrush
    // was given 0.
    EXPECT_EQ(t.module.Take(), "1306(2x2/1,1) 1305(405060,0) 1305(102030,1)");
    EXPECT_EQ(t.d.ApplyBrush(0), 3);
    EXPECT_EQ(t.module.Take(), "1306(2x2/1,1)") << "a pattern is sent every time; its colours are kept";
    // An 8-bit palette pattern goes as 24-bit cells.
    const auto eight = ImageBlock(2, 0, 2, 1, 4, {1, 2, 3, 0, 4, 5, 6, 0}, {1, 0, 0, 0});
    // Keeps the 12-byte head and drops the old length and block, so the next pattern can be
    // appended.
    brush.resize(12);
    const std::uint32_t L8 = static_cast<std::uint32_t>(eight.size());
    for (int i = 0; i < 4; ++i) brush.push_back(static_cast<std::uint8_t>(L8 >> (8 * i)));
    brush.insert(brush.end(), eight.begin(), eight.end());
    ASSERT_EQ(t.d.SetPattern(brush.data(), brush.size()), 1);
    EXPECT_EQ(t.d.ApplyBrush(0), 3);
    // Fourteen characters cover just the brush call, and here the mode stays 0.
    EXPECT_EQ(t.module.Take().substr(0, 14), "1306(2x1/24,0)");
    // A pattern of a kind the module cannot take (16 bits) fails; a solid brush is sent again after.
    const auto sixteen = ImageBlock(4, 0, 1, 1, 4, {}, {0, 0, 0, 0});
    brush.resize(12);
    const std::uint32_t L16 = static_cast<std::uint32_t>(sixteen.size());
    for (int i = 0; i < 4; ++i) brush.push_back(static_cast<std::uint8_t>(L16 >> (8 * i)));
    brush.insert(brush.end(), sixteen.begin(), sixteen.end());
    // The record itself is accepted; the unsupported kind shows only when the brush is applied, as
    // -1.
    ASSERT_EQ(t.d.SetPattern(brush.data(), brush.size()), 1);
    EXPECT_EQ(t.d.ApplyBrush(0), -1);
    const std::uint8_t solid[12] = {0x62, 0, 0, 0, 0x11, 0x22, 0x33, 0};
    ASSERT_EQ(t.d.SetPattern(solid, sizeof solid), 1);
    t.module.Take();
    EXPECT_EQ(t.d.ApplyBrush(0), 0);
    // The trailing 1 is the start of a further call, so the solid brush is followed by more than
    // the 1306 itself.
    EXPECT_EQ(t.module.Take().substr(0, 14), "1306(null,0) 1");
}

}  // namespace
}  // namespace kv::jobcontrol
