// Stand-in of the driver's rendering module (module key 27), bound by job control through its 65
// ordinals. A page's calls are kept per band segment (each opened by 1103); when the page ends
// (1101) they are played with GDI into a 64-line 32-bit DIB section band by band, every segment
// clipped to its own rows (or columns, by the page transform's placement), and each band's RGBx
// cells go to the band writer named at 1000, never earlier. Ordinals job control does not call
// answer nonzero. Control entries (by name) count the calls, fail an ordinal and install a band
// sink into the output context (the printing road's hook).
// The records are in render_records.h, the playback in render_playback.cpp, the printing road in
// render_printing.cpp.
#include "layers/rendering/renderer/render_records.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace kvrender;

namespace kvrender {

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

}  // namespace kvrender

namespace {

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

Job* J(void* job) { return static_cast<Job*>(job); }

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
