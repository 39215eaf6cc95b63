// Stand-in of the driver's rendering module (module key 27), bound by job control through its 65
// ordinals. A page's calls are kept per band segment (each opened by 1103); when the page ends
// (1101) they are played with GDI into a 64-line 32-bit DIB section band by band, every segment
// clipped to its own rows (or columns, by the page transform's placement), and each band's RGBx
// cells go to the band writer named at 1000, never earlier. Ordinals job control does not call
// answer nonzero. Control entries (by name) count the calls, fail an ordinal and install a band
// sink into the output context (the printing road's hook).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "driver/gd/bandout/selby.h"
#include "driver/gd/bandout/kit/real_job_blocks.h"
#include "driver/gd/jobcontrol/DsplContext.h"

using namespace kv::jobcontrol;

namespace {

// ---- control -------------------------------------------------------------------------------

struct Control {
    std::mutex lock;
    std::map<std::uint16_t, std::uint32_t> calls;
    std::map<std::uint16_t, std::uint16_t> fail;
    std::string log;   // ordinals in call order, space-separated
    DsplBandSinkFn sink = nullptr;
    void* sinkUser = nullptr;
    // The printing setting: band output's folder (empty: off), the KV470 job whose blocks the
    // driver's job-parameter builder makes (print mode and colour mode) and the print
    // processor's writer whose buffer receives the printer's stream.
    std::string printFolder;
    kvtest::Kv470Job printJob;
    JCOutputWriter* printWriter = nullptr;
    std::uint32_t printCapacity = 0;
};
Control& Ctl()
{
    static Control c;
    return c;
}

// Counts a call; the injected result of the ordinal, 0 when none.
std::uint16_t Enter(std::uint16_t ordinal)
{
    Control& c = Ctl();
    std::lock_guard<std::mutex> hold(c.lock);
    ++c.calls[ordinal];
    if (c.log.size() < 65536) c.log += std::to_string(ordinal) + " ";
    auto f = c.fail.find(ordinal);
    return f == c.fail.end() ? 0 : f->second;
}

// ---- recorded calls ------------------------------------------------------------------------

struct Op {
    std::uint16_t ordinal = 0;
    std::int32_t a[8] = {};
    float scale = 0;
    std::vector<std::uint8_t> data;   // points, lists, bitmap bits (copied: the caller keeps its buffers)
    DsplBitmapDesc desc{};
    bool hasDesc = false;
};

// The printing road of a render job: band output (Selby) driven band by band through the band
// sink this module installs in the output context; Selby's writer appends to the print
// processor's writer buffer, which job control flushes to the printer.
struct Printing {
    HMODULE selby = nullptr;
    SelbyInitJobFn initJob = nullptr;
    SelbyInitPageFn initPage = nullptr;
    SelbyBandOutFn bandOut = nullptr;
    SelbyTerminatePageFn terminatePage = nullptr;
    SelbyDestroyJobFn destroyJob = nullptr;
    std::unique_ptr<kvtest::RealJobBlocks> blocks;
    std::string halftone, raster, tables;
    const char* resources[1] = {};
    OUTMODSTRUCT modules{};   // the builder's, naming the modules beside Selby and this writer
    void* job = nullptr;
    JCOutputWriter* writer = nullptr;
    std::uint32_t capacity = 0;
    std::int32_t lines = 0;
    bool failed = false;
    ~Printing()
    {
        if (job && destroyJob) destroyJob(job);
        if (selby) FreeLibrary(selby);
    }
};

struct Job {
    std::unique_ptr<Printing> printing;
    DsplBandWriterFn writer = nullptr;
    void* user = nullptr;
    std::int32_t width = 0, height = 0;
    bool pageOpen = false;
    std::vector<Op> ops;   // the page's calls in order; 1103 opens a segment
};

Op& Record(Job* job, std::uint16_t ordinal)
{
    job->ops.emplace_back();
    job->ops.back().ordinal = ordinal;
    return job->ops.back();
}

template <class T>
void CopyData(Op& op, const T* data, std::size_t count)
{
    if (data == nullptr || count == 0) return;
    const auto* b = reinterpret_cast<const std::uint8_t*>(data);
    op.data.assign(b, b + count * sizeof(T));
}

void CopyBitmap(Op& op, const DsplBitmapDesc* desc)
{
    if (desc == nullptr) return;
    op.hasDesc = true;
    op.desc = *desc;
    if (desc->bits.value && desc->rowBytes > 0 && desc->height > 0)
        op.data.assign(desc->bits.value, desc->bits.value + static_cast<std::size_t>(desc->rowBytes) * desc->height);
    op.desc.bits.value = nullptr;
}

// ---- playing a page into one band ----------------------------------------------------------

COLORREF Ref(std::uint32_t rgb) { return RGB(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// Ternary raster-operation byte of a binary code (the inverse of 80*(q) + 5*(r)); 0 when none.
int BinaryRop(std::uint32_t ternary)
{
    for (int k = 1; k <= 16; ++k)
        if (80 * ((k - 1) / 4) + 5 * ((k - 1) % 4) == static_cast<int>(ternary)) return k;
    return 0;
}

struct Player {
    Player(HDC d, std::int32_t top, std::int32_t w, std::int32_t h) : dc(d), bandTop(top), width(w), height(h) {}
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    HDC dc;
    std::int32_t bandTop, width, height;
    int placement = 1;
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
    std::vector<const Op*> path;
    bool keepPath = false;
    HRGN base = nullptr;              // the segment's rows within the band
    HRGN pending = nullptr;           // the clip before the latest clip-to-path
    std::vector<HRGN> levels;

    ~Player()
    {
        for (HRGN r : levels) DeleteObject(r);
        if (pending) DeleteObject(pending);
        if (base) DeleteObject(base);
    }

    void ApplyTransform()
    {
        XFORM x{static_cast<FLOAT>(xf[0]) * scale, static_cast<FLOAT>(xf[1]) * scale, static_cast<FLOAT>(xf[2]) * scale,
                static_cast<FLOAT>(xf[3]) * scale, static_cast<FLOAT>(xf[4] + originX),
                static_cast<FLOAT>(xf[5] + originY - bandTop)};
        SetWorldTransform(dc, &x);
    }

    HRGN CurrentClip()
    {
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        if (GetClipRgn(dc, r) != 1) {
            DeleteObject(r);
            return nullptr;
        }
        return r;
    }
    void SetClip(HRGN r) { SelectClipRgn(dc, r); }

    // A segment of `units` band units: its rows (or columns) of the sheet, in band coordinates.
    void StartSegment(std::uint32_t units)
    {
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
        for (HRGN l : levels) DeleteObject(l);
        levels.clear();
        if (pending) DeleteObject(std::exchange(pending, nullptr));
        if (base) DeleteObject(base);
        base = CreateRectRgnIndirect(&r);
        SetClip(base);
        path.clear();
        keepPath = false;
    }

    bool BuildPath()
    {
        BeginPath(dc);
        for (const Op* op : path) {
            const std::int32_t* a = op->a;
            auto pts32 = [&](std::size_t n) {
                std::vector<POINT> p(n);
                const auto* v = reinterpret_cast<const std::int32_t*>(op->data.data());
                for (std::size_t i = 0; i < n && 2 * i + 1 < op->data.size() / 4; ++i) p[i] = {v[2 * i], v[2 * i + 1]};
                return p;
            };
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
                p.resize(p.size() - p.size() % 3);
                if (!p.empty()) PolyBezierTo(dc, p.data(), static_cast<DWORD>(p.size()));
                break;
            }
            case 1210: CloseFigure(dc); break;
            case 1211: {
                const POINT p[3] = {{a[0] + a[2], a[1]}, {a[0] + a[2], a[1] + a[3]}, {a[0], a[1] + a[3]}};
                MoveToEx(dc, a[0], a[1], nullptr);
                PolylineTo(dc, p, 3);
                CloseFigure(dc);
                break;
            }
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
        SetROP2(dc, r2 ? r2 : R2_COPYPEN);
    }

    // A packed DIB of the descriptor's pixels (rows aligned to 4 bytes) with its palette.
    struct PackedDib {
        std::vector<std::uint8_t> bytes;   // BITMAPINFO with colours, then the bits
        BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(bytes.data()); }
        std::uint8_t* bits = nullptr;
    };
    bool Pack(const Op& op, const std::vector<RGBQUAD>& colours, PackedDib* out) const
    {
        const DsplBitmapDesc& d = op.desc;
        if (d.width <= 0 || d.height <= 0 || d.rowBytes <= 0) return false;
        if (op.data.size() < static_cast<std::size_t>(d.rowBytes) * d.height) return false;
        const int bpp = d.bitsPerPixel == 255 ? 8 : d.bitsPerPixel == 24 ? 32 : d.bitsPerPixel;
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 32) return false;
        const std::size_t stride = ((static_cast<std::size_t>(d.width) * bpp + 31) / 32) * 4;
        const std::size_t head = sizeof(BITMAPINFOHEADER) + colours.size() * sizeof(RGBQUAD);
        out->bytes.assign(head + stride * d.height, 0);
        auto* h = &out->info()->bmiHeader;
        h->biSize = sizeof(BITMAPINFOHEADER);
        h->biWidth = d.width;
        h->biHeight = -d.height;
        h->biPlanes = 1;
        h->biBitCount = static_cast<WORD>(bpp);
        h->biCompression = BI_RGB;
        h->biClrUsed = static_cast<DWORD>(colours.size());
        std::memcpy(out->bytes.data() + sizeof(BITMAPINFOHEADER), colours.data(), colours.size() * sizeof(RGBQUAD));
        out->bits = out->bytes.data() + head;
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

    HPEN MakePen()
    {
        LOGBRUSH lb{BS_SOLID, Ref(fore), 0};
        const DWORD capStyle = cap == 1 ? PS_ENDCAP_SQUARE : cap == 2 ? PS_ENDCAP_FLAT : PS_ENDCAP_ROUND;
        const DWORD joinStyle = join == 1 ? PS_JOIN_BEVEL : join == 2 ? PS_JOIN_MITER : PS_JOIN_ROUND;
        std::vector<DWORD> d;
        for (DWORD v : dashes) d.push_back(std::max<DWORD>(v, 1));
        const bool dashed = !d.empty() && d.size() <= 16;
        if (width_ == 0)   // the thinnest line: one pixel
            return ExtCreatePen(PS_COSMETIC | (dashed ? PS_USERSTYLE : PS_SOLID), 1, &lb,
                                dashed ? static_cast<DWORD>(d.size()) : 0, dashed ? d.data() : nullptr);
        return ExtCreatePen(PS_GEOMETRIC | (dashed ? PS_USERSTYLE : PS_SOLID) | capStyle | joinStyle,
                            std::max<std::uint32_t>(width_, 1), &lb, dashed ? static_cast<DWORD>(d.size()) : 0,
                            dashed ? d.data() : nullptr);
    }

    void Paint(bool stroke, std::uint32_t rule)
    {
        if (!BuildPath()) {
            PathPainted();
            return;
        }
        SetRop();
        SetMiterLimit(dc, static_cast<FLOAT>(std::max<std::uint32_t>(miter, 1)), nullptr);
        if (stroke) {
            HPEN pen = MakePen();
            HGDIOBJ old = SelectObject(dc, pen);
            StrokePath(dc);
            SelectObject(dc, old);
            DeleteObject(pen);
        } else {
            SetPolyFillMode(dc, rule == 1 ? WINDING : ALTERNATE);
            HBRUSH b = MakeBrush();
            HGDIOBJ old = SelectObject(dc, b);
            FillPath(dc);
            SelectObject(dc, old);
            DeleteObject(b);
        }
        PathPainted();
    }

    void ClipToPath(std::uint32_t rule)
    {
        if (!pending) pending = CurrentClip();
        SetPolyFillMode(dc, rule == 1 ? WINDING : ALTERNATE);
        if (BuildPath()) SelectClipPath(dc, RGN_AND);
        PathPainted();
    }

    void OpenLevel()
    {
        levels.push_back(pending ? std::exchange(pending, nullptr) : CurrentClip());
    }

    void CloseLevel()
    {
        if (levels.empty()) return;
        HRGN r = levels.back();
        levels.pop_back();
        SetClip(r ? r : base);
        if (r) DeleteObject(r);
        if (pending) DeleteObject(std::exchange(pending, nullptr));
    }

    void Image(const Op& op)
    {
        PackedDib dib;
        if (!Pack(op, Colours(op, false), &dib)) return;
        const DWORD r = rop == 240 ? SRCCOPY : (static_cast<DWORD>(rop & 0xFF) << 16);
        StretchDIBits(dc, op.a[0], op.a[1], op.a[2], op.a[3], 0, 0, op.desc.width, op.desc.height, dib.bits, dib.info(),
                      DIB_RGB_COLORS, r == (0xCCu << 16) ? SRCCOPY : r);
    }

    void Mask(const Op& op)
    {
        // Set bits paint the foreground colour, clear bits leave the band: palette {white, black}
        // and "PSDPxax" (pattern where the source is black, destination where it is white).
        std::vector<RGBQUAD> colours = {RGBQUAD{255, 255, 255, 0}, RGBQUAD{0, 0, 0, 0}};
        Op one = op;
        one.desc.bitsPerPixel = 1;
        PackedDib dib;
        if (!Pack(one, colours, &dib)) return;
        HBRUSH b = CreateSolidBrush(Ref(fore));
        HGDIOBJ old = SelectObject(dc, b);
        StretchDIBits(dc, op.a[0], op.a[1], op.desc.width, op.desc.height, 0, 0, op.desc.width, op.desc.height, dib.bits,
                      dib.info(), DIB_RGB_COLORS, 0x00B8074A);
        SelectObject(dc, old);
        DeleteObject(b);
    }

    void Play(const std::vector<Op>& ops)
    {
        for (const Op& op : ops) {
            const std::int32_t* a = op.a;
            switch (op.ordinal) {
            case 1103: StartSegment(static_cast<std::uint32_t>(a[0])); break;
            case 1400:
                std::memcpy(xf, op.data.data(), sizeof xf);
                placement = xf[0] == -1 ? 2 : xf[1] == 1 ? 3 : xf[1] == -1 ? 4 : 1;
                ApplyTransform();
                break;
            case 1401:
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

// Plays the page band by band and hands every band to the writer: 0, or 1 when a band could
// not be made or the writer refused it.
std::uint16_t DeliverPage(Job* job)
{
    const std::int32_t w = job->width, h = job->height;
    if (w <= 0 || h <= 0) return 0;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -64;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP band = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !band) {
        if (band) DeleteObject(band);
        if (dc) DeleteDC(dc);
        return 1;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, band);
    SetGraphicsMode(dc, GM_ADVANCED);
    const std::size_t stride = ((4 * static_cast<std::size_t>(w) + 7) / 8) * 8;
    std::vector<std::uint8_t> cells(stride * 64);
    std::uint16_t result = 0;
    for (std::int32_t top = 0; top < h && result == 0; top += 64) {
        std::fill_n(static_cast<std::uint32_t*>(bits), static_cast<std::size_t>(w) * 64, 0x00FFFFFFu);
        {
            Player p(dc, top, w, h);
            p.Play(job->ops);
        }
        ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
        SelectClipRgn(dc, nullptr);
        GdiFlush();
        const auto* px = static_cast<const std::uint8_t*>(bits);
        for (int y = 0; y < 64; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                const std::uint8_t* s = px + (static_cast<std::size_t>(y) * w + x) * 4;
                std::uint8_t* d = cells.data() + y * stride + 4 * static_cast<std::size_t>(x);
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = 0;
            }
        const std::int32_t rect[4] = {0, top, w - 1, top + 63};
        if (job->writer(0, static_cast<std::uint16_t>(top / 64), cells.data(), 0, job->user, rect) == 0) result = 1;
    }
    SelectObject(dc, oldBitmap);
    DeleteObject(band);
    DeleteDC(dc);
    return result;
}

Job* J(void* job) { return static_cast<Job*>(job); }

// Selby's writer: the bytes go into the print processor's writer buffer.
int KV_BANDOUT_CALL AppendToWriter(void* user, const std::uint8_t* bytes, std::uint32_t length)
{
    auto* p = static_cast<Printing*>(user);
    JCOutputWriter* w = p->writer;
    if (w == nullptr || w->pBuffer.value == nullptr || length > p->capacity - std::min(p->capacity, w->nPending)) {
        p->failed = true;
        return 0;
    }
    std::memcpy(w->pBuffer.value + w->nPending, bytes, length);
    w->nPending += length;
    w->dwFlags |= 0x1;   // the buffer holds data
    return 1;
}

// The band sink: one band of 32-bit cells into Selby (rows beyond the page cut off).
std::int32_t JC_CALL PrintBand(void* user, const std::int32_t*, const DsplBandRows* rows, std::int32_t,
                               const std::int32_t* position, const DsplBandInfo* info, const std::int32_t*, std::int32_t)
{
    auto* p = static_cast<Printing*>(user);
    if (p == nullptr || rows == nullptr || position == nullptr || p->job == nullptr) return -1;
    const std::int32_t top = position[1], bottom = std::min(position[3], p->lines), width = position[2];
    if (bottom <= top) return 0;
    SelbyRect data{0, 0, width, bottom - top}, rect{0, top, width, bottom};
    SelbyBand band{rows->stride, rows->cells};
    SelbyBandExtra extra{};
    extra.margin = info ? info->margin : 0;
    return p->bandOut(p->job, &data, &band, nullptr, &rect, &extra) == 0 && !p->failed ? 0 : -1;
}

template <typename F>
F SelbyOrdinal(HMODULE m, int ordinal)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(ordinal))));
}

// Starts band output's job for a render job of the printing setting; null on failure.
std::unique_ptr<Printing> StartPrinting(const Control& c, std::int32_t width, std::int32_t height)
{
    auto p = std::make_unique<Printing>();
    const bool x64 = sizeof(void*) == 8;
    const std::string& f = c.printFolder;
    p->selby = LoadLibraryA((f + (x64 ? "Selby.dll" : "Selby32.dll")).c_str());
    if (!p->selby) return nullptr;
    p->initJob = SelbyOrdinal<SelbyInitJobFn>(p->selby, 10);
    p->initPage = SelbyOrdinal<SelbyInitPageFn>(p->selby, 11);
    p->bandOut = SelbyOrdinal<SelbyBandOutFn>(p->selby, 12);
    p->terminatePage = SelbyOrdinal<SelbyTerminatePageFn>(p->selby, 13);
    p->destroyJob = SelbyOrdinal<SelbyDestroyJobFn>(p->selby, 14);
    if (!p->initJob || !p->initPage || !p->bandOut || !p->terminatePage || !p->destroyJob) return nullptr;
    p->writer = c.printWriter;
    p->capacity = c.printCapacity;
    p->lines = height;
    // The blocks of the job as the driver makes them (print type 7: 4 bytes a pixel, the band's
    // cells as they are), fitted to the render job's page.
    kvtest::Kv470Job request = c.printJob;
    request.writer = AppendToWriter;
    request.writerUser = p.get();
    std::string error;
    p->blocks = kvtest::RealJobBlocks::Make(request, &error);
    if (!p->blocks || p->blocks->prt->printType != 7) return nullptr;
    p->blocks->FitPage(width, height);
    p->halftone = f + (x64 ? "Pembury.dll" : "Pembury32.dll");
    p->raster = f + (x64 ? "Radwell.dll" : "Radwell32.dll");
    p->tables = f + (x64 ? "Thornbury.dll" : "Thornbury32.dll");
    p->resources[0] = p->tables.c_str();
    p->modules = *p->blocks->modules;
    p->modules.halftoneModule = p->halftone.c_str();
    p->modules.rasterModule = p->raster.c_str();
    p->modules.resourceModules = p->resources;
    p->modules.resourceCount = 1;
    if (p->initJob(&p->job, p->blocks->prt, &p->modules) != 0) {
        p->job = nullptr;
        return nullptr;
    }
    return p;
}

// Records a drawing call on an open page: 0, 1 without a job or page.
template <class F>
std::uint16_t Keep(std::uint16_t ordinal, void* job, F fill)
{
    if (const std::uint16_t injected = Enter(ordinal)) return injected;
    if (job == nullptr || !J(job)->pageOpen) return 1;
    fill(Record(J(job), ordinal));
    return 0;
}

}  // namespace

extern "C" {

// ---- document and page ----

__declspec(dllexport) void* JC_CALL RmCreateJob(const DsplBandWriterDesc* writer, const DsplPageSize* size)
{
    if (Enter(1000) != 0 || writer == nullptr || size == nullptr || writer->writer.value == nullptr) return nullptr;
    if (size->width <= 0 || size->height <= 0) return nullptr;
    auto job = std::make_unique<Job>();
    job->writer = writer->writer.value;
    job->user = writer->user.value;
    job->width = size->width;
    job->height = size->height;
    Control& c = Ctl();
    {
        std::lock_guard<std::mutex> hold(c.lock);
        auto* context = static_cast<DsplContext*>(job->user);
        if (!c.printFolder.empty()) {
            job->printing = StartPrinting(c, size->width, size->height);
            if (!job->printing || context == nullptr) return nullptr;
            context->pfnBandSink.value = &PrintBand;
            context->pBandSinkUser.value = job->printing.get();
        } else if (c.sink && context) {
            context->pfnBandSink.value = c.sink;
            context->pBandSinkUser.value = c.sinkUser;
        }
    }
    return job.release();
}

__declspec(dllexport) std::uint16_t JC_CALL RmEndJob(void* job)
{
    std::uint16_t r = Enter(1001);
    if (job == nullptr) return 1;
    if (Printing* p = J(job)->printing.get()) {
        // Band output's job trailer goes into the writer buffer before the job ends.
        if (p->destroyJob(std::exchange(p->job, nullptr)) != 0 || p->failed) r = r ? r : 1;
    }
    delete J(job);
    return r;
}

__declspec(dllexport) std::uint16_t JC_CALL RmStartPage(std::uint32_t colourMode, void* job)
{
    if (const std::uint16_t r = Enter(1100)) return r;
    if (job == nullptr || J(job)->pageOpen || (colourMode != 2 && colourMode != 3)) return 1;
    if (Printing* p = J(job)->printing.get())
        if (p->initPage(p->job, p->blocks->page) != 0) return 1;
    J(job)->pageOpen = true;
    J(job)->ops.clear();
    return 0;
}

__declspec(dllexport) std::uint16_t JC_CALL RmEndPage(void* job)
{
    if (const std::uint16_t r = Enter(1101)) return r;
    if (job == nullptr || !J(job)->pageOpen) return 1;
    std::uint16_t r = DeliverPage(J(job));
    if (Printing* p = J(job)->printing.get())
        if (p->terminatePage(p->job) != 0 || p->failed) r = 1;
    J(job)->pageOpen = false;
    J(job)->ops.clear();
    return r;
}

__declspec(dllexport) std::uint16_t JC_CALL RmAbortPage(void* job)
{
    const std::uint16_t r = Enter(1102);
    if (job == nullptr) return 1;
    J(job)->pageOpen = false;
    J(job)->ops.clear();
    return r;
}

__declspec(dllexport) std::uint16_t JC_CALL RmStartBand(std::uint32_t units, void* job)
{
    return Keep(1103, job, [&](Op& op) { op.a[0] = static_cast<std::int32_t>(units); });
}

__declspec(dllexport) std::uint16_t JC_CALL RmPageOption(std::uint32_t, void* job)
{
    const std::uint16_t r = Enter(1104);
    return job ? r : 1;
}

// ---- transforms ----

__declspec(dllexport) std::uint16_t JC_CALL RmPageTransform(const std::int32_t* xf, void* job)
{
    if (xf == nullptr) return 1;
    return Keep(1400, job, [&](Op& op) { CopyData(op, xf, 6); });
}

__declspec(dllexport) std::uint16_t JC_CALL RmShiftOrigin(std::int32_t dx, std::int32_t dy, void* job)
{
    return Keep(1401, job, [&](Op& op) {
        op.a[0] = dx;
        op.a[1] = dy;
    });
}

__declspec(dllexport) std::uint16_t JC_CALL RmScale(float s, void* job)
{
    return Keep(1402, job, [&](Op& op) { op.scale = s; });
}

// ---- path ----

__declspec(dllexport) std::uint16_t JC_CALL RmNewPath(void* job) { return Keep(1200, job, [](Op&) {}); }
__declspec(dllexport) std::uint16_t JC_CALL RmCloseFigure(void* job) { return Keep(1210, job, [](Op&) {}); }
__declspec(dllexport) std::uint16_t JC_CALL RmKeepPath(void* job) { return Keep(1218, job, [](Op&) {}); }

__declspec(dllexport) std::uint16_t JC_CALL RmMoveTo32(std::int32_t x, std::int32_t y, void* job)
{
    return Keep(1201, job, [&](Op& op) {
        op.a[0] = x;
        op.a[1] = y;
    });
}
__declspec(dllexport) std::uint16_t JC_CALL RmMoveTo16(std::int32_t x, std::int32_t y, void* job)
{
    return Keep(1202, job, [&](Op& op) {
        op.a[0] = static_cast<std::int16_t>(x);
        op.a[1] = static_cast<std::int16_t>(y);
    });
}

__declspec(dllexport) std::uint16_t JC_CALL RmLinesTo32(const std::int32_t* p, std::uint32_t n, void* job)
{
    return Keep(1203, job, [&](Op& op) { op.a[0] = static_cast<std::int32_t>(n); CopyData(op, p, 2 * std::size_t(n)); });
}
__declspec(dllexport) std::uint16_t JC_CALL RmLinesTo16(const std::int16_t* p, std::uint32_t n, void* job)
{
    return Keep(1204, job, [&](Op& op) { op.a[0] = static_cast<std::int32_t>(n); CopyData(op, p, 2 * std::size_t(n)); });
}
__declspec(dllexport) std::uint16_t JC_CALL RmBeziersTo32(const std::int32_t* p, std::uint32_t n, void* job)
{
    return Keep(1207, job, [&](Op& op) { op.a[0] = static_cast<std::int32_t>(n); CopyData(op, p, 2 * std::size_t(n)); });
}
__declspec(dllexport) std::uint16_t JC_CALL RmBeziersTo16(const std::int16_t* p, std::uint32_t n, void* job)
{
    return Keep(1208, job, [&](Op& op) { op.a[0] = static_cast<std::int32_t>(n); CopyData(op, p, 2 * std::size_t(n)); });
}
__declspec(dllexport) std::uint16_t JC_CALL RmArc32(const std::int32_t* p, void* job)
{
    return Keep(1209, job, [&](Op& op) { CopyData(op, p, 10); });
}
__declspec(dllexport) std::uint16_t JC_CALL RmPie32(const std::int32_t* p, void* job)
{
    return Keep(1214, job, [&](Op& op) { CopyData(op, p, 10); });
}
__declspec(dllexport) std::uint16_t JC_CALL RmFigure16(const std::int16_t* p, void* job)
{
    return Keep(1215, job, [&](Op& op) { CopyData(op, p, 10); });
}
__declspec(dllexport) std::uint16_t JC_CALL RmEllipse(const std::int32_t* p, void* job)
{
    return Keep(1213, job, [&](Op& op) { CopyData(op, p, 4); });
}
__declspec(dllexport) std::uint16_t JC_CALL RmRectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                                        void* job)
{
    return Keep(1211, job, [&](Op& op) {
        op.a[0] = x;
        op.a[1] = y;
        op.a[2] = w;
        op.a[3] = h;
    });
}
__declspec(dllexport) std::uint16_t JC_CALL RmRoundRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                                        std::int32_t rx, std::int32_t ry, void* job)
{
    return Keep(1212, job, [&](Op& op) {
        const std::int32_t v[6] = {x, y, w, h, rx, ry};
        std::copy(v, v + 6, op.a);
    });
}
__declspec(dllexport) std::uint16_t JC_CALL RmSpan32(const std::int32_t* xs, std::int32_t y, std::uint32_t n, void* job)
{
    return Keep(1216, job, [&](Op& op) {
        op.a[0] = y;
        op.a[1] = static_cast<std::int32_t>(n);
        CopyData(op, xs, n);
    });
}
__declspec(dllexport) std::uint16_t JC_CALL RmSpan16(const std::int16_t* xs, std::int32_t y, std::uint32_t n, void* job)
{
    return Keep(1217, job, [&](Op& op) {
        op.a[0] = y;
        op.a[1] = static_cast<std::int32_t>(n);
        CopyData(op, xs, n);
    });
}

// ---- attributes ----

#define KV_RENDER_U32(name, ordinal) \
    __declspec(dllexport) std::uint16_t JC_CALL name(std::uint32_t v, void* job) \
    { \
        return Keep(ordinal, job, [&](Op& op) { op.a[0] = static_cast<std::int32_t>(v); }); \
    }
KV_RENDER_U32(RmLineWidth, 1300)
KV_RENDER_U32(RmLineCap, 1302)
KV_RENDER_U32(RmLineJoin, 1303)
KV_RENDER_U32(RmMiterLimit, 1304)
KV_RENDER_U32(RmRop, 1308)
KV_RENDER_U32(RmFill, 1601)
#undef KV_RENDER_U32

__declspec(dllexport) std::uint16_t JC_CALL RmDashes(const std::uint32_t* list, std::uint32_t n, std::uint32_t, void* job)
{
    return Keep(1301, job, [&](Op& op) { CopyData(op, list, n); });
}

__declspec(dllexport) std::uint16_t JC_CALL RmColour(std::uint32_t rgb, std::uint32_t which, void* job)
{
    return Keep(1305, job, [&](Op& op) {
        op.a[0] = static_cast<std::int32_t>(rgb & 0xFFFFFF);
        op.a[1] = static_cast<std::int32_t>(which);
    });
}

__declspec(dllexport) std::uint16_t JC_CALL RmBrush(const DsplBitmapDesc* desc, std::uint32_t mode, void* job)
{
    return Keep(1306, job, [&](Op& op) {
        op.a[0] = static_cast<std::int32_t>(mode);
        CopyBitmap(op, desc);
    });
}

// ---- clip and paint ----

__declspec(dllexport) std::uint16_t JC_CALL RmClipToPath(std::int32_t rule, std::int32_t, void* job)
{
    return Keep(1500, job, [&](Op& op) { op.a[0] = rule; });
}
__declspec(dllexport) std::uint16_t JC_CALL RmOpenClip(void* job) { return Keep(1502, job, [](Op&) {}); }
__declspec(dllexport) std::uint16_t JC_CALL RmCloseClip(void* job) { return Keep(1503, job, [](Op&) {}); }
__declspec(dllexport) std::uint16_t JC_CALL RmStroke(void* job) { return Keep(1600, job, [](Op&) {}); }
__declspec(dllexport) std::uint16_t JC_CALL RmPixel(std::int32_t x, std::int32_t y, void* job)
{
    return Keep(1602, job, [&](Op& op) {
        op.a[0] = x;
        op.a[1] = y;
    });
}

// ---- images ----

__declspec(dllexport) std::uint16_t JC_CALL RmImage(const DsplBitmapDesc* desc, std::int32_t x, std::int32_t y,
                                                    std::int32_t w, std::int32_t h, void* job)
{
    if (desc == nullptr) return 1;
    return Keep(1700, job, [&](Op& op) {
        const std::int32_t v[4] = {x, y, w, h};
        std::copy(v, v + 4, op.a);
        CopyBitmap(op, desc);
    });
}

__declspec(dllexport) std::uint16_t JC_CALL RmMask(const DsplBitmapDesc* desc, std::int32_t x, std::int32_t y,
                                                   std::int32_t, void* job)
{
    if (desc == nullptr) return 1;
    return Keep(1701, job, [&](Op& op) {
        op.a[0] = x;
        op.a[1] = y;
        CopyBitmap(op, desc);
    });
}

__declspec(dllexport) std::uint16_t JC_CALL RmPalette(const std::uint8_t* entries, std::uint32_t n, std::uint32_t* out,
                                                      void* job)
{
    if (entries == nullptr || (n != 2 && n != 16 && n != 256)) return 1;
    const std::uint16_t r = Keep(1702, job, [&](Op& op) { CopyData(op, entries, 4 * std::size_t(n)); });
    if (r == 0 && out) *out = n;
    return r;
}

// ---- ordinals job control does not call: they answer nonzero ----

#define KV_RENDER_UNUSED(n) \
    __declspec(dllexport) std::uint16_t JC_CALL RmUnused##n(void*) \
    { \
        Enter(n); \
        return 1; \
    }
KV_RENDER_UNUSED(1105) KV_RENDER_UNUSED(1106) KV_RENDER_UNUSED(1107) KV_RENDER_UNUSED(1108)
KV_RENDER_UNUSED(1205) KV_RENDER_UNUSED(1206) KV_RENDER_UNUSED(1307) KV_RENDER_UNUSED(1309)
KV_RENDER_UNUSED(1310) KV_RENDER_UNUSED(1311) KV_RENDER_UNUSED(1312) KV_RENDER_UNUSED(1313)
KV_RENDER_UNUSED(1501) KV_RENDER_UNUSED(1504) KV_RENDER_UNUSED(1703) KV_RENDER_UNUSED(1704)
KV_RENDER_UNUSED(1800) KV_RENDER_UNUSED(1801) KV_RENDER_UNUSED(1802) KV_RENDER_UNUSED(1803)
KV_RENDER_UNUSED(1804)
#undef KV_RENDER_UNUSED

// ---- control (tests) ----

__declspec(dllexport) void KvRenderReset()
{
    Control& c = Ctl();
    std::lock_guard<std::mutex> hold(c.lock);
    c.calls.clear();
    c.fail.clear();
    c.log.clear();
    c.sink = nullptr;
    c.sinkUser = nullptr;
    c.printFolder.clear();
    c.printWriter = nullptr;
}

__declspec(dllexport) std::uint32_t KvRenderCalls(std::uint16_t ordinal)
{
    Control& c = Ctl();
    std::lock_guard<std::mutex> hold(c.lock);
    auto f = c.calls.find(ordinal);
    return f == c.calls.end() ? 0 : f->second;
}

// Every later call of the ordinal answers `result` (0 stops the failure).
__declspec(dllexport) void KvRenderFail(std::uint16_t ordinal, std::uint16_t result)
{
    Control& c = Ctl();
    std::lock_guard<std::mutex> hold(c.lock);
    if (result == 0)
        c.fail.erase(ordinal);
    else
        c.fail[ordinal] = result;
}

// Render jobs created from now on install this band sink into their output context.
__declspec(dllexport) void KvRenderSetBandSink(DsplBandSinkFn sink, void* user)
{
    Control& c = Ctl();
    std::lock_guard<std::mutex> hold(c.lock);
    c.sink = sink;
    c.sinkUser = user;
}

// The printing setting for render jobs created from now on: band output from `folder` (with a
// trailing backslash; null or empty: off), the job's resolution and colour mode (0 or 3), and the print
// processor's writer whose buffer (`capacity` bytes) receives the printer's stream.
__declspec(dllexport) void KvRenderSetPrinting(const char* folder, std::int32_t dpiX, std::int32_t dpiY,
                                               std::int32_t colourMode, JCOutputWriter* writer,
                                               std::uint32_t capacity)
{
    Control& c = Ctl();
    std::lock_guard<std::mutex> hold(c.lock);
    c.printFolder = folder ? folder : "";
    // The KV470's print modes: 64 (720 x 360), 80 (720 x 720), 112 (1440 x 720); another
    // resolution has none, and its render jobs fail to start.
    const int mode = dpiY != 360 && dpiY != 720 ? 0
                     : dpiX == 720              ? (dpiY == 360 ? 64 : 80)
                     : dpiX == 1440 && dpiY == 720 ? 112
                                                   : 0;
    c.printJob = kvtest::Kv470Job{mode, 1, colourMode};
    c.printWriter = writer;
    c.printCapacity = capacity;
}

// The ordinals called so far, in order, into `out` (at most `size` bytes with the terminator):
// the length of the whole log.
__declspec(dllexport) std::uint32_t KvRenderCallLog(char* out, std::uint32_t size)
{
    Control& c = Ctl();
    std::lock_guard<std::mutex> hold(c.lock);
    if (out && size) {
        const std::size_t n = std::min<std::size_t>(c.log.size(), size - 1);
        std::memcpy(out, c.log.data(), n);
        out[n] = '\0';
    }
    return static_cast<std::uint32_t>(c.log.size());
}

}  // extern "C"
