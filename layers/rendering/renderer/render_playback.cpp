// The rendering stand-in's playback: a page's recorded calls played with GDI into a 64-line
// 32-bit DIB section band by band (paths, pens and brushes, clips, images and masks, the page
// transform), every band segment clipped to its own rows or columns, and each band's RGBx
// cells handed to the band writer.
#include "layers/rendering/renderer/render_records.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kvrender {

namespace {

// Red sits in the low byte, so 0x0000FF is pure red; the top byte is dropped.
COLORREF Ref(std::uint32_t rgb) { return RGB(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// Ternary raster-operation byte of a binary code (the inverse of 80*(q) + 5*(r)); 0 when none.
int BinaryRop(std::uint32_t ternary)
{
    // Code 240 is 80 * 3 + 5 * 0, so k = 13, which is R2_COPYPEN; 90 gives k = 7, R2_XORPEN.
    for (int k = 1; k <= 16; ++k)
        if (80 * ((k - 1) / 4) + 5 * ((k - 1) % 4) == static_cast<int>(ternary)) return k;
    return 0;
}

// Replays a page's calls for one band. DeliverPage makes a new one per band, so drawing state
// starts from these defaults and is built up again by the whole list. It borrows the DC and keeps
// pointers into the list of calls, which must stay unchanged while it plays.
struct Player {
    Player(HDC d, std::int32_t top, std::int32_t w, std::int32_t h) : dc(d), bandTop(top), width(w), height(h) {}
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    HDC dc;
    std::int32_t bandTop, width, height;
    // The edge from which segments advance: 1 top, 2 bottom, 3 left, 4 right. Set from the matrix
    // of 1400.
    int placement = 1;
    // In the order of XFORM: eM11, eM12, eM21, eM22, eDx, eDy.
    std::int32_t xf[6] = {1, 0, 0, 1, 0, 0};
    std::int32_t originX = 0, originY = 0;
    float scale = 1.0f;               // 1402: the page's coordinates scaled, the origin shifts not
    std::int32_t segmentStart = 0;   // lines of the feed already covered by earlier segments
    // drawing state
    std::uint32_t fore = 0, back = 0xFFFFFF, width_ = 0, cap = 0, join = 0, miter = 10, rop = 240;
    std::vector<DWORD> dashes;
    const Op* brush = nullptr;        // 1306's descriptor, null for a solid brush
    std::uint32_t brushMode = 1;
    std::vector<std::uint8_t> palette;   // 1702's entries (red, green, blue, 0)
    // Path calls are collected, not drawn at once, so that one path can be built again for a
    // second painting.
    std::vector<const Op*> path;
    // Set by 1218; spares the path from being cleared by the next painting or clip.
    bool keepPath = false;
    kv::platform::UniqueRegion base;      // the segment's rows within the band
    // Null means no clip-to-path has been made since the level or segment began.
    kv::platform::UniqueRegion pending;   // the clip before the latest clip-to-path
    // The clips to go back to, one for each open level, innermost last.
    std::vector<kv::platform::UniqueRegion> levels;

    void ApplyTransform()
    {
        XFORM x{static_cast<FLOAT>(xf[0]) * scale, static_cast<FLOAT>(xf[1]) * scale, static_cast<FLOAT>(xf[2]) * scale,
                static_cast<FLOAT>(xf[3]) * scale, static_cast<FLOAT>(xf[4] + originX),
                static_cast<FLOAT>(xf[5] + originY - bandTop)};
        SetWorldTransform(dc, &x);
    }

    // A copy of the DC's clip region; empty when the DC has none.
    kv::platform::UniqueRegion CurrentClip()
    {
        // GetClipRgn copies into a region that must already exist, hence the empty one; a result
        // of 1 means the DC had a clip.
        kv::platform::UniqueRegion r(CreateRectRgn(0, 0, 0, 0));
        if (GetClipRgn(dc, r.get()) != 1) r.reset();
        return r;
    }
    // GDI selects a copy, so the caller still owns its region; null removes the clip.
    void SetClip(HRGN r) { SelectClipRgn(dc, r); }

    // A segment of `units` band units: its rows (or columns) of the sheet, in band coordinates.
    void StartSegment(std::uint32_t units)
    {
        // Two units are 128 lines. In placement 1 with 64 lines already covered, the segment is
        // rows 64 to 192 of the sheet; in the band that starts at 128 this becomes -64 to 64, and
        // the bitmap cuts off the negative rows.
        const std::int32_t step = static_cast<std::int32_t>(units) * 64, s = segmentStart;
        segmentStart += step;
        RECT r{};
        switch (placement) {
        case 2: r = {0, height - s - step, width, height - s}; break;
        case 3: r = {s, 0, s + step, height}; break;
        case 4: r = {width - s - step, 0, width - s, height}; break;
        default: r = {0, s, width, s + step}; break;
        }
        OffsetRect(&r, 0, -bandTop);
        // Open levels and the unfinished path end with the old segment; colours, pen, brush and
        // transform carry on.
        levels.clear();
        pending.reset();
        base.reset(CreateRectRgnIndirect(&r));
        SetClip(base.get());
        path.clear();
        keepPath = false;
    }

    // Turns the collected calls into the DC's current path, under the transform in force now, not
    // the one when they were recorded. False when GDI cannot finish the path.
    bool BuildPath()
    {
        BeginPath(dc);
        for (const Op* op : path) {
            const std::int32_t* a = op->a;
            auto pts32 = [&](std::size_t n) {
                std::vector<POINT> p(n);
                const auto* v = reinterpret_cast<const std::int32_t*>(op->data.data());
                // Stops at the end of the data, and points it does not cover stay 0, 0. Twelve
                // bytes hold three values, so just one point is read.
                for (std::size_t i = 0; i < n && 2 * i + 1 < op->data.size() / 4; ++i) p[i] = {v[2 * i], v[2 * i + 1]};
                return p;
            };
            // The same for 16-bit coordinates, widened to POINT.
            auto pts16 = [&](std::size_t n) {
                std::vector<POINT> p(n);
                const auto* v = reinterpret_cast<const std::int16_t*>(op->data.data());
                for (std::size_t i = 0; i < n && 2 * i + 1 < op->data.size() / 2; ++i) p[i] = {v[2 * i], v[2 * i + 1]};
                return p;
            };
            switch (op->ordinal) {
            case 1201:
            case 1202: MoveToEx(dc, a[0], a[1], nullptr); break;
            case 1203:
            case 1204: {
                auto p = op->ordinal == 1203 ? pts32(a[0]) : pts16(a[0]);
                if (!p.empty()) PolylineTo(dc, p.data(), static_cast<DWORD>(p.size()));
                break;
            }
            case 1207:
            case 1208: {
                auto p = op->ordinal == 1207 ? pts32(a[0]) : pts16(a[0]);
                // PolyBezierTo takes points in threes (two controls and an end), so a remainder is
                // dropped: 7 points become 6.
                p.resize(p.size() - p.size() % 3);
                if (!p.empty()) PolyBezierTo(dc, p.data(), static_cast<DWORD>(p.size()));
                break;
            }
            case 1210: CloseFigure(dc); break;
            case 1211: {
                // Arguments are x, y, width and height. Three corners follow the start point, and
                // closing the figure draws the fourth side.
                const POINT p[3] = {{a[0] + a[2], a[1]}, {a[0] + a[2], a[1] + a[3]}, {a[0], a[1] + a[3]}};
                MoveToEx(dc, a[0], a[1], nullptr);
                PolylineTo(dc, p, 3);
                CloseFigure(dc);
                break;
            }
            // The last two arguments are corner radii, while RoundRect wants the full width and
            // height of the corner ellipse, hence the doubling.
            case 1212: RoundRect(dc, a[0], a[1], a[0] + a[2], a[1] + a[3], 2 * a[4], 2 * a[5]); break;
            case 1213: {
                auto p = pts32(2);
                Ellipse(dc, p[0].x, p[0].y, p[1].x, p[1].y);
                break;
            }
            case 1209:
            case 1214:
            case 1215: {
                // Box corners, start and end of the arc.
                auto p = op->ordinal == 1215 ? pts16(5) : pts32(5);
                // ArcTo first draws a line from the current point to the start of the arc, so the
                // arc stays joined to the figure before it. The fifth point is not used.
                ArcTo(dc, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
                break;
            }
            case 1216:
            case 1217: {
                // Span row: x pairs [x0, x1) on row y, each an open line that a one-pixel pen
                // strokes into exactly the span's pixels.
                const std::size_t n = static_cast<std::size_t>(a[1]);
                std::vector<std::int32_t> xs(n);
                for (std::size_t i = 0; i < n; ++i)
                    xs[i] = op->ordinal == 1216 ? reinterpret_cast<const std::int32_t*>(op->data.data())[i]
                                                : reinterpret_cast<const std::int16_t*>(op->data.data())[i];
                // Values 10, 14, 20, 25 give two lines, 10 to 14 and 20 to 25; an odd last value
                // has no partner and is left out.
                for (std::size_t i = 0; i + 1 < n; i += 2) {
                    const POINT end{xs[i + 1], a[0]};
                    MoveToEx(dc, xs[i], a[0], nullptr);
                    PolylineTo(dc, &end, 1);
                }
                break;
            }
            default: break;
            }
        }
        return EndPath(dc) != FALSE;
    }

    // Ends the use of a path after a painting or clip. With 1218 before it, a fill leaves the path
    // for a following stroke, which then clears it, because the flag holds for one use.
    void PathPainted()
    {
        if (keepPath)
            keepPath = false;
        else
            path.clear();
    }

    void SetRop()
    {
        const int r2 = BinaryRop(rop);
        // Codes without a binary equivalent fall back to plain copying.
        SetROP2(dc, r2 ? r2 : R2_COPYPEN);
    }

    // A packed DIB of the descriptor's pixels (rows aligned to 4 bytes) with its palette.
    struct PackedDib {
        // Header, colours and bits lie in one buffer because a DIB pattern brush expects them
        // packed. The bits pointer leads into it, so the vector must not be resized after Pack.
        std::vector<std::uint8_t> bytes;   // BITMAPINFO with colours, then the bits
        BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(bytes.data()); }
        std::uint8_t* bits = nullptr;
    };
    // False for empty sizes, too little data or an unsupported depth. MakeBrush then falls back to
    // a solid brush, while Image and Mask draw nothing.
    bool Pack(const Op& op, const std::vector<RGBQUAD>& colours, PackedDib* out) const
    {
        const DsplBitmapDesc& d = op.desc;
        if (d.width <= 0 || d.height <= 0 || d.rowBytes <= 0) return false;
        if (op.data.size() < static_cast<std::size_t>(d.rowBytes) * d.height) return false;
        // Depth 255 is 8-bit grey, for which Colours makes a ramp; depth 24 has four-byte cells
        // and so becomes 32.
        const int bpp = d.bitsPerPixel == 255 ? 8 : d.bitsPerPixel == 24 ? 32 : d.bitsPerPixel;
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 32) return false;
        // Rows are rounded up to whole 32-bit words: 33 pixels of 1 bit take 8 bytes.
        const std::size_t stride = ((static_cast<std::size_t>(d.width) * bpp + 31) / 32) * 4;
        const std::size_t head = sizeof(BITMAPINFOHEADER) + colours.size() * sizeof(RGBQUAD);
        out->bytes.assign(head + stride * d.height, 0);
        auto* h = &out->info()->bmiHeader;
        h->biSize = sizeof(BITMAPINFOHEADER);
        h->biWidth = d.width;
        // A negative height marks the rows as running from the top down, as the source has them.
        h->biHeight = -d.height;
        h->biPlanes = 1;
        h->biBitCount = static_cast<WORD>(bpp);
        h->biCompression = BI_RGB;
        h->biClrUsed = static_cast<DWORD>(colours.size());
        std::memcpy(out->bytes.data() + sizeof(BITMAPINFOHEADER), colours.data(), colours.size() * sizeof(RGBQUAD));
        out->bits = out->bytes.data() + head;
        // The shorter of the two row lengths is copied, so neither buffer is overrun; the rest of
        // a longer target row stays zero.
        const std::size_t rowIn = std::min<std::size_t>(static_cast<std::size_t>(d.rowBytes), stride);
        for (std::int32_t y = 0; y < d.height; ++y) {
            const std::uint8_t* src = op.data.data() + static_cast<std::size_t>(y) * d.rowBytes;
            std::uint8_t* dst = out->bits + y * stride;
            if (bpp == 32) {
                // Cells red, green, blue, 0 become blue, green, red, 0.
                for (std::int32_t x = 0; x < d.width && 4 * x + 3 < d.rowBytes; ++x) {
                    dst[4 * x] = src[4 * x + 2];
                    dst[4 * x + 1] = src[4 * x + 1];
                    dst[4 * x + 2] = src[4 * x];
                }
            } else {
                std::memcpy(dst, src, rowIn);
            }
        }
        return true;
    }
    // The colour table for Pack, empty for cells that carry their own colours. A 1-bit brush takes
    // the background for clear bits and the foreground for set bits, as they are when painting,
    // not when 1306 was played.
    std::vector<RGBQUAD> Colours(const Op& op, bool forBrush) const
    {
        std::vector<RGBQUAD> c;
        const int bpp = op.desc.bitsPerPixel;
        auto quad = [](COLORREF r) { return RGBQUAD{GetBValue(r), GetGValue(r), GetRValue(r), 0}; };
        if (bpp == 1 && forBrush) {
            c = {quad(Ref(back)), quad(Ref(fore))};
        } else if (bpp == 255) {
            for (int i = 0; i < 256; ++i) c.push_back(RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0});
        } else if (bpp == 1 || bpp == 4 || bpp == 8) {
            const std::size_t n = std::size_t(1) << bpp;
            for (std::size_t i = 0; i < n; ++i) {
                // Entries the palette does not reach become black: 8 bytes fill entries 0 and 1
                // only.
                if (4 * i + 2 < palette.size())
                    c.push_back(RGBQUAD{palette[4 * i + 2], palette[4 * i + 1], palette[4 * i], 0});
                else
                    c.push_back(RGBQUAD{0, 0, 0, 0});
            }
        }
        return c;
    }

    HBRUSH MakeBrush()
    {
        if (brush == nullptr || !brush->hasDesc) return CreateSolidBrush(Ref(fore));
        PackedDib dib;
        if (!Pack(*brush, Colours(*brush, true), &dib)) return CreateSolidBrush(Ref(fore));
        return CreateDIBPatternBrushPt(dib.bytes.data(), DIB_RGB_COLORS);
    }

    // Builds the pen from the state at painting time; the caller owns it.
    HPEN MakePen()
    {
        LOGBRUSH lb{BS_SOLID, Ref(fore), 0};
        const DWORD capStyle = cap == 1 ? PS_ENDCAP_SQUARE : cap == 2 ? PS_ENDCAP_FLAT : PS_ENDCAP_ROUND;
        const DWORD joinStyle = join == 1 ? PS_JOIN_BEVEL : join == 2 ? PS_JOIN_MITER : PS_JOIN_ROUND;
        std::vector<DWORD> d;
        for (DWORD v : dashes) d.push_back(std::max<DWORD>(v, 1));
        // GDI accepts at most 16 dash entries, so a longer list is drawn solid.
        const bool dashed = !d.empty() && d.size() <= 16;
        // A cosmetic pen must have width 1 and is not widened by the transform, while the
        // geometric pen below scales with the page. Caps and joins apply to geometric pens only.
        if (width_ == 0)   // the thinnest line: one pixel
            return ExtCreatePen(PS_COSMETIC | (dashed ? PS_USERSTYLE : PS_SOLID), 1, &lb,
                                dashed ? static_cast<DWORD>(d.size()) : 0, dashed ? d.data() : nullptr);
        return ExtCreatePen(PS_GEOMETRIC | (dashed ? PS_USERSTYLE : PS_SOLID) | capStyle | joinStyle,
                            std::max<std::uint32_t>(width_, 1), &lb, dashed ? static_cast<DWORD>(d.size()) : 0,
                            dashed ? d.data() : nullptr);
    }

    void Paint(bool stroke, std::uint32_t rule)
    {
        // A path that cannot be built still counts as painted, so it does not leak into the next
        // one.
        if (!BuildPath()) {
            PathPainted();
            return;
        }
        SetRop();
        SetMiterLimit(dc, static_cast<FLOAT>(std::max<std::uint32_t>(miter, 1)), nullptr);
        if (stroke) {
            const kv::platform::UniquePen pen(MakePen());
            // Declared after the pen and so destroyed before it; GDI needs a pen out of the DC
            // before it is deleted. The brush below follows the same order.
            const kv::platform::SelectedObject selected(dc, pen.get());
            StrokePath(dc);
        } else {
            // Rule 1 fills by winding number, other values by even and odd crossings.
            SetPolyFillMode(dc, rule == 1 ? WINDING : ALTERNATE);
            const kv::platform::UniqueBrush b(MakeBrush());
            const kv::platform::SelectedObject selected(dc, b.get());
            FillPath(dc);
        }
        PathPainted();
    }

    // The path becomes the clip of the current level: within the clip the level had before its
    // first clip-to-path, so a later clip-to-path of the same level replaces the earlier one (job
    // control sets each page's area, and each pass's, this way without a level of its own).
    void ClipToPath(std::uint32_t rule)
    {
        // The first clip of a level saves the clip it starts from; a later one goes back to that
        // first, since intersecting with the narrowed clip could only shrink it further.
        if (!pending) pending = CurrentClip();
        else SetClip(pending.get());
        SetPolyFillMode(dc, rule == 1 ? WINDING : ALTERNATE);
        // The fill mode set above decides which areas of the path count as inside. If the path
        // fails, the clip stays at the level's starting one.
        if (BuildPath()) SelectClipPath(dc, RGN_AND);
        PathPainted();
    }

    void OpenLevel()
    {
        // After a clip-to-path, the clip stored is the one from before it. The DC's own clip is
        // not touched, so the new level still begins inside the narrowed area.
        levels.push_back(pending ? std::move(pending) : CurrentClip());
    }

    void CloseLevel()
    {
        // A close without an open level is ignored.
        if (levels.empty()) return;
        const kv::platform::UniqueRegion r = std::move(levels.back());
        levels.pop_back();
        SetClip(r ? r.get() : base.get());
        // The next clip-to-path must start from the clip just restored, not from one saved in the
        // closed level.
        pending.reset();
    }

    void Image(const Op& op)
    {
        PackedDib dib;
        if (!Pack(op, Colours(op, false), &dib)) return;
        // GDI keeps the operation byte in bits 16 to 23. Code 240, the default, means copying the
        // image, and 204 becomes 0xCC0000, which is exchanged for the full SRCCOPY code below.
        const DWORD r = rop == 240 ? SRCCOPY : (static_cast<DWORD>(rop & 0xFF) << 16);
        StretchDIBits(dc, op.a[0], op.a[1], op.a[2], op.a[3], 0, 0, op.desc.width, op.desc.height, dib.bits, dib.info(),
                      DIB_RGB_COLORS, r == (0xCCu << 16) ? SRCCOPY : r);
    }

    void Mask(const Op& op)
    {
        // Set bits paint the foreground colour, clear bits leave the band: palette {white, black}
        // and "PSDPxax" (pattern where the source is black, destination where it is white).
        std::vector<RGBQUAD> colours = {RGBQUAD{255, 255, 255, 0}, RGBQUAD{0, 0, 0, 0}};
        // Pack takes the depth from the descriptor, so a copy of the call is forced to 1 bit and
        // the recorded one stays as it was.
        Op one = op;
        one.desc.bitsPerPixel = 1;
        PackedDib dib;
        if (!Pack(one, colours, &dib)) return;
        const kv::platform::UniqueBrush b(CreateSolidBrush(Ref(fore)));
        const kv::platform::SelectedObject selected(dc, b.get());
        StretchDIBits(dc, op.a[0], op.a[1], op.desc.width, op.desc.height, 0, 0, op.desc.width, op.desc.height, dib.bits,
                      dib.info(), DIB_RGB_COLORS, 0x00B8074A);
    }

    // Carries out the calls in recorded order. State calls only store values, path calls only
    // collect, and the painting calls use what has been set up to then; unlisted ordinals do
    // nothing.
    void Play(const std::vector<Op>& ops)
    {
        for (const Op& op : ops) {
            const std::int32_t* a = op.a;
            switch (op.ordinal) {
            case 1103: StartSegment(static_cast<std::uint32_t>(a[0])); break;
            case 1400:
                // Needs 24 bytes of data, six 32-bit values.
                std::memcpy(xf, op.data.data(), sizeof xf);
                // The signs of the matrix tell the page's turn: -1 first is upside down (2), and a
                // second value of 1 or -1 is a quarter turn (3 or 4). StartSegment reads this, so
                // 1400 has to come before the 1103 it should affect.
                placement = xf[0] == -1 ? 2 : xf[1] == 1 ? 3 : xf[1] == -1 ? 4 : 1;
                ApplyTransform();
                break;
            case 1401:
                // Origin shifts add up over the page, whereas the scale of 1402 replaces the one
                // before.
                originX += a[0];
                originY += a[1];
                ApplyTransform();
                break;
            case 1402:
                scale = op.scale;
                ApplyTransform();
                break;
            case 1200: path.clear(); keepPath = false; break;
            case 1218: keepPath = true; break;
            case 1201: case 1202: case 1203: case 1204: case 1207: case 1208: case 1209: case 1210: case 1211:
            case 1212: case 1213: case 1214: case 1215: case 1216: case 1217: path.push_back(&op); break;
            case 1300: width_ = static_cast<std::uint32_t>(a[0]); break;
            case 1301: {
                dashes.clear();
                const auto* v = reinterpret_cast<const std::uint32_t*>(op.data.data());
                for (std::size_t i = 0; i < op.data.size() / 4; ++i)
                    if (v[i] != 0) dashes.push_back(v[i]);   // the framing zero entries carry no length
                break;
            }
            case 1302: cap = static_cast<std::uint32_t>(a[0]); break;
            case 1303: join = static_cast<std::uint32_t>(a[0]); break;
            case 1304: miter = static_cast<std::uint32_t>(a[0]); break;
            case 1305: (a[1] == 1 ? back : fore) = static_cast<std::uint32_t>(a[0]); break;
            // Only the pointer is kept; the pattern is packed when something is filled, with the
            // colours and palette of that moment.
            case 1306: brush = op.hasDesc ? &op : nullptr; brushMode = static_cast<std::uint32_t>(a[0]); break;
            case 1308: rop = static_cast<std::uint32_t>(a[0]); break;
            case 1500: ClipToPath(static_cast<std::uint32_t>(a[0])); break;
            case 1502: OpenLevel(); break;
            case 1503: CloseLevel(); break;
            case 1600: Paint(true, 0); break;
            case 1601: Paint(false, static_cast<std::uint32_t>(a[0])); break;
            case 1602: SetPixelV(dc, a[0], a[1], Ref(fore)); break;
            case 1700: Image(op); break;
            case 1701: Mask(op); break;
            case 1702: palette = op.data; break;
            default: break;
            }
        }
    }
};

}  // namespace

// Draws the page once per 64 lines into the same bitmap and stops at the first band the writer
// refuses. An empty page succeeds without a call to the writer.
std::uint16_t DeliverPage(Job* job)
{
    const std::int32_t w = job->width, h = job->height;
    if (w <= 0 || h <= 0) return 0;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // Negative, so the first bytes of the section are the band's top row.
    bi.bmiHeader.biHeight = -64;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const kv::platform::UniqueDC owner(CreateCompatibleDC(nullptr));
    HDC dc = owner.get();
    const kv::platform::UniqueBitmap band(CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !band) return 1;
    const kv::platform::SelectedObject selected(dc, band.get());
    SetGraphicsMode(dc, GM_ADVANCED);
    // Rows handed to the writer are rounded up to 8 bytes: 3 pixels are 12 bytes and take 16.
    const std::size_t stride = ((4 * static_cast<std::size_t>(w) + 7) / 8) * 8;
    std::vector<std::uint8_t> cells(stride * 64);
    std::uint16_t result = 0;
    for (std::int32_t top = 0; top < h && result == 0; top += 64) {
        // Back to white before each band, or the previous band's drawing would show through. Rows
        // of 32-bit pixels have no padding, so one run covers all 64.
        std::fill_n(static_cast<std::uint32_t*>(bits), static_cast<std::size_t>(w) * 64, 0x00FFFFFFu);
        {
            Player p(dc, top, w, h);
            p.Play(job->ops);
        }
        // The DC outlives the player, so its transform and clip are reset here; otherwise they
        // would carry over into the next band.
        ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
        SelectClipRgn(dc, nullptr);
        // GDI may still hold drawing calls in its batch; they must be finished before the bits are
        // read directly.
        GdiFlush();
        const auto* px = static_cast<const std::uint8_t*>(bits);
        for (int y = 0; y < 64; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                const std::uint8_t* s = px + (static_cast<std::size_t>(y) * w + x) * 4;
                std::uint8_t* d = cells.data() + y * stride + 4 * static_cast<std::size_t>(x);
                // GDI stores blue first, while the writer gets red first.
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = 0;
            }
        // Both corners are inclusive, and the last band keeps its full 64 lines: a page of 100
        // lines ends with a band from 64 to 127.
        const std::int32_t rect[4] = {0, top, w - 1, top + 63};
        if (job->writer(0, static_cast<std::uint16_t>(top / 64), cells.data(), 0, job->user, rect) == 0) result = 1;
    }
    return result;
}

}  // namespace kvrender
