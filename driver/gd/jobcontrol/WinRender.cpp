/*
 * Finds the rendering and UI modules through a driver-information file, keeps the rendering
 * module's exports in a context table, and forwards job, page and drawing calls through that
 * table. Loading must come first, because CreateJob and CreatePreviewJob return null while entry
 * 1000 is unbound; the job pointer they return is then passed to the later calls. Finished bands
 * travel the other way, through QYDataOut or PreviewWriter, which reach their target through the
 * user value given at creation. A missing export does not fail the load; it shows up as -1 from
 * the call that needs it.
 */
#include "driver/gd/jobcontrol/WinRender.h"

#include <algorithm>

#include "driver/gd/jobcontrol/ModuleKeys.h"

namespace kv::jobcontrol {

namespace {

// Null means either that no path was found for the key or that Windows could not load the file;
// callers can't tell the two apart.
HMODULE LoadByKey(std::uint16_t key, const std::u16string& driverInfoPath)
{
    std::u16string path;
    if (GetModuleFilePath(key, driverInfoPath, &path, SystemProfileReader()) == 0) return nullptr;
    // The cast relies on wchar_t being 16 bits wide, as it is on Windows.
    return LoadLibraryW(reinterpret_cast<const wchar_t*>(path.c_str()));
}

}  // namespace

std::int32_t LoadRenderModules(std::uint32_t, DsplContext* context, const std::u16string& driverInfoPath,
                               kv::platform::UniqueModule* render, kv::platform::UniqueModule* ui)
{
    // The handle goes into the context even when it is null, so a failed load overwrites the
    // earlier value. In that case the UI owner and hUIModule are left untouched.
    render->reset(LoadByKey(kModuleRendering, driverInfoPath));
    context->hRenderModule.value = render->get();
    if (!*render) return 0;
    ui->reset(LoadByKey(kModuleUi, driverInfoPath));
    context->hUIModule.value = ui->get();
    return *ui ? 1 : 0;
}

std::int32_t BindRenderModule(DsplContext* context)
{
    auto* module = static_cast<HMODULE>(context->hRenderModule.value);
    // The index ties kRenderOrdinals to render[], and Entry reads the same slots through
    // RenderEntryIndex, so the order of both must agree. With a null module the loop clears the
    // whole table.
    for (int i = 0; i < 65; ++i)
        context->render[i].value =
            module ? reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(kRenderOrdinals[i]))) : nullptr;
    return 1;
}

CRenderBinding::CRenderBinding() : m_holder(std::make_unique<DsplContextHolder>())
{
    // Zero-filled as made, with the cache sizes of the layout.
    DsplContext& c = m_holder->context;
    c.nCacheSlots = 500;
    c.nCacheBytes = 0x500000;
    c.nCacheMaxWidth = c.nCacheMaxHeight = 248;
    c.nSpareCount = 500;
    c.wBandLines = 64;
    m_holder->output = nullptr;
}

bool CRenderBinding::Load(const std::u16string& driverInfoPath, const wchar_t** why)
{
    // A null m_render tells which of the two loads failed, as the UI module is tried only after
    // the rendering module has loaded.
    if (LoadRenderModules(0, &Context(), driverInfoPath, &m_render, &m_ui) == 0) {
        *why = m_render ? L"#ExDriver# Error @ Load UI module." : L"#ExDriver# Error @ Load rendering module.";
        return false;
    }
    return BindRenderModule(&Context()) == 1;
}

std::int32_t CRenderBinding::Call(std::uint16_t ordinal, void* job)
{
    auto f = Entry<RenderJobFn>(ordinal);
    return f ? f(job) : -1;   // an entry the module lacks fails the step instead of being called
}

std::int32_t CRenderBinding::Call(std::uint16_t ordinal, std::uint32_t value, void* job)
{
    auto f = Entry<RenderU32Fn>(ordinal);
    return f ? f(value, job) : -1;
}

void* CRenderBinding::CreateJob(CHotFolderOutput* sink, std::uint32_t flags, std::uint16_t res, std::int32_t width,
                                std::int32_t height, std::int32_t bandLines)
{
    auto create = Entry<RenderCreateFn>(1000);
    if (!create) return nullptr;
    // QYDataOut refuses bands while output is null, so the sink is stored before the module is
    // given the writer.
    m_holder->output = sink;
    DsplContext& c = Context();
    c.dwRenderFlags = flags;
    // Without a sink, the page fields keep their previous values and QYDataOut returns 0 for each
    // band.
    if (sink) {
        c.nPageWidth = static_cast<std::uint32_t>(sink->m_page.nPageWidth);
        c.nPageHeight = static_cast<std::uint32_t>(sink->m_page.nPageHeight);
        c.nMargin = sink->m_nMargin;
        c.wResX = sink->m_page.wResX;
        c.wResY = sink->m_page.wResY;
        c.bSkipTop = sink->m_page.bSkipTop;
        c.wOrientation = static_cast<std::int16_t>(sink->m_wOrientation);
    }
    DsplBandWriterDesc writer{};
    writer.writer.value = &QYDataOut;
    writer.user.value = &c;
    writer.four = 4;
    writer.flags = flags;
    writer.resolution = res;
    const DsplPageSize size{width, height, bandLines};
    void* job = create(&writer, &size);
    // A failed creation stores 0 here, the same value EndJob leaves.
    c.hRenderJob = reinterpret_cast<std::uintptr_t>(job);
    return job;
}

// Leaves the UI module and hUIModule as they were.
bool CRenderBinding::LoadRendering(const std::u16string& driverInfoPath)
{
    m_render.reset(LoadByKey(kModuleRendering, driverInfoPath));
    Context().hRenderModule.value = m_render.get();
    if (!m_render) return false;
    return BindRenderModule(&Context()) == 1;
}

namespace {

// The preview's band writer: the band into the preview image the user value describes.
std::int32_t JC_CALL PreviewWriter(std::uint16_t, std::uint16_t band, std::uint8_t* cells, std::uint32_t, void* user,
                                   const std::int32_t*)
{
    // A null user value drops the band but still reports success.
    if (user != nullptr) JCPPreviewBandOut(*static_cast<const JcPreviewBand*>(user), band, cells);
    return 1;
}

}  // namespace

// The target's address becomes the writer's user value and is read again for each band, so the
// target must outlive the job. The holder's output and page fields are not changed.
void* CRenderBinding::CreatePreviewJob(const JcPreviewBand* target, std::uint32_t flags, std::uint16_t res,
                                       std::int32_t width, std::int32_t height, std::int32_t bandLines)
{
    auto create = Entry<RenderCreateFn>(1000);
    if (!create || target == nullptr) return nullptr;
    DsplBandWriterDesc writer{};
    writer.writer.value = &PreviewWriter;
    writer.user.value = const_cast<JcPreviewBand*>(target);
    writer.four = 4;
    writer.flags = flags;
    writer.resolution = res;
    const DsplPageSize size{width, height, bandLines};
    void* job = create(&writer, &size);
    Context().hRenderJob = reinterpret_cast<std::uintptr_t>(job);
    return job;
}

// The entry returns an unsigned 16-bit result, so -1 can come only from a missing entry.
std::int32_t CRenderBinding::SetScale(void* job, float scale)
{
    using ScaleFn = std::uint16_t(JC_CALL*)(float, DsplRenderJob);
    auto f = Entry<ScaleFn>(1402);
    return f ? f(scale, job) : -1;
}

std::int32_t CRenderBinding::EndJob(void* job)
{
    const std::int32_t r = Call(1001, job);
    // Cleared whatever the module answered, so a failed end still leaves no job recorded in the
    // context.
    Context().hRenderJob = 0;
    return r;
}

std::int32_t CRenderBinding::StartPage(void* job, std::uint16_t colourMode)
{
    Context().wColourMode = colourMode;
    const std::int32_t r = Call(1100, colourMode, job);
    // Bit 0 of dwState marks an open page. It is set only on result 0, while EndPage and AbortPage
    // clear it even when their call fails.
    if (r == 0) Context().dwState |= 1;
    return r;
}

std::int32_t CRenderBinding::EndPage(void* job)
{
    const std::int32_t r = Call(1101, job);
    Context().dwState &= ~1u;
    return r;
}

std::int32_t CRenderBinding::AbortPage(void* job)
{
    const std::int32_t r = Call(1102, job);
    Context().dwState &= ~1u;
    return r;
}

std::int32_t CRenderBinding::PageOption(void* job, std::int32_t value)
{
    return Call(1104, static_cast<std::uint32_t>(value), job);
}

std::int32_t CRenderBinding::SetTransform(void* job, const std::int32_t xf[6])
{
    auto f = Entry<RenderTransformFn>(1400);
    if (!f) return -1;
    // Copied before the call, so the context holds the new transform even if the module rejects
    // it; a missing entry returns earlier and leaves the old one.
    std::copy(xf, xf + 6, Context().xfPage);
    return f(xf, job);
}

std::int32_t CRenderBinding::StartBand(void* job, std::uint32_t units) { return Call(1103, units, job); }

std::int32_t CRenderBinding::ShiftOrigin(void* job, std::int32_t dx, std::int32_t dy)
{
    auto f = Entry<RenderXYFn>(1401);
    return f ? f(dx, dy, job) : -1;
}

std::int32_t CRenderBinding::SetColour(void* job, std::uint32_t rgb, std::uint32_t which)
{
    auto f = Entry<RenderColourFn>(1305);
    return f ? f(rgb, which, job) : -1;
}

std::int32_t CRenderBinding::SetBrush(void* job, const void* desc, std::uint32_t mode)
{
    auto f = Entry<RenderBrushFn>(1306);
    return f ? f(static_cast<const DsplBitmapDesc*>(desc), mode, job) : -1;
}

std::int32_t CRenderBinding::Rectangle(void* job, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    auto f = Entry<RenderRectFn>(1211);
    return f ? f(x, y, w, h, job) : -1;
}

std::int32_t CRenderBinding::RoundRect(void* job, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                      std::int32_t rx, std::int32_t ry)
{
    auto f = Entry<RenderRoundFn>(1212);
    return f ? f(x, y, w, h, rx, ry, job) : -1;
}

std::int32_t CRenderBinding::CallXY(void* job, std::uint16_t ordinal, std::int32_t x, std::int32_t y)
{
    auto f = Entry<RenderXYFn>(ordinal);
    return f ? f(x, y, job) : -1;
}

// The ordinal selects the argument layout. Only 1203 and 1207 receive n; for the others, points
// must hold as many values as the figure needs.
std::int32_t CRenderBinding::Points(void* job, std::uint16_t ordinal, const std::int32_t* points, std::uint32_t n)
{
    switch (ordinal) {
    case 1203:
    case 1207: {
        auto f = Entry<RenderPoints32Fn>(ordinal);
        return f ? f(points, n, job) : -1;
    }
    case 1215: {
        // The 16-bit form of the five-point figure.
        std::int16_t narrow[10];
        // Reads ten values, five x/y pairs, whatever n says. Coordinates must fit in -32768 to
        // 32767, since the cast keeps only the low 16 bits: 40000 would become -25536.
        for (int i = 0; i < 10; ++i) narrow[i] = static_cast<std::int16_t>(points[i]);
        auto f = Entry<RenderFigure16Fn>(ordinal);
        return f ? f(narrow, job) : -1;
    }
    default: {
        auto f = Entry<RenderFigure32Fn>(ordinal);
        return f ? f(points, job) : -1;
    }
    }
}

std::int32_t CRenderBinding::Dashes(void* job, const std::uint32_t* list, std::uint32_t n)
{
    auto f = Entry<RenderDashFn>(1301);
    return f ? f(list, n, 0, job) : -1;
}

std::int32_t CRenderBinding::Mask(void* job, const void* desc, std::int32_t x, std::int32_t y)
{
    auto f = Entry<RenderMaskFn>(1701);
    return f ? f(static_cast<const DsplBitmapDesc*>(desc), x, y, 0, job) : -1;
}

std::int32_t CRenderBinding::Image(void* job, const void* desc, std::int32_t x, std::int32_t y, std::int32_t w,
                                   std::int32_t h)
{
    auto f = Entry<RenderImageFn>(1700);
    return f ? f(static_cast<const DsplBitmapDesc*>(desc), x, y, w, h, job) : -1;
}

std::int32_t CRenderBinding::Palette(void* job, const std::uint8_t* entries, std::uint32_t n)
{
    auto f = Entry<RenderPaletteFn>(1702);
    // Gives the entry somewhere to write its count; the value is then discarded.
    std::uint32_t taken = 0;
    return f ? f(entries, n, &taken, job) : -1;
}

std::int32_t CRenderBinding::Span(void* job, const std::int32_t* xs, std::int32_t y, std::uint32_t n)
{
    auto f = Entry<RenderSpan32Fn>(1216);
    return f ? f(xs, y, n, job) : -1;
}

std::int32_t JC_CALL QYDataOut(std::uint16_t kind, std::uint16_t band, std::uint8_t* cells, std::uint32_t value,
                               void* user, const std::int32_t* rect)
{
    // Works only while context is the holder's first member, because CreateJob passes the
    // context's address.
    auto* holder = static_cast<DsplContextHolder*>(user);
    // The output is needed even when a band sink is installed, since its options are read below.
    if (holder == nullptr || holder->output == nullptr) return 0;
    DsplContext& c = holder->context;
    if (c.pfnBandSink.value != nullptr) {
        // The module's band sink takes the band in place of the page file.
        const std::int32_t l = static_cast<std::int32_t>(c.nPageWidth) + 2 * c.nMargin;
        const std::int32_t top = band * 64, bottom = top + 64;
        // Four bytes per cell, rounded up to a multiple of 8: a width of 100 with margins of 2
        // gives l = 104 and 416 bytes, while l = 101 gives 404, rounded to 408.
        const DsplBandRows rows{((4 * l + 7) / 8) * 8, cells};
        const std::int32_t position[4] = {0, top, l, bottom};
        std::int32_t received[4] = {0, top, l, bottom};
        if (rect) {
            std::copy(rect, rect + 4, received);
            // The incoming rectangle includes its last column and line, while the sink gets
            // exclusive ends: {0, 0, 99, 63} becomes {0, 0, 100, 64}. Without a rectangle the full
            // band is reported.
            received[2] += 1;
            received[3] += 1;
        }
        const DsplBandInfo info{band, kind, value, c.nMargin};
        // Kind 0x2200 or option bit 0 turns the second position argument into null; the first is
        // passed regardless.
        const bool noPosition = kind == 0x2200 || (holder->output->m_wOptions & 1);
        // Any non-negative sink result becomes 1 and a negative one becomes 0.
        return c.pfnBandSink.value(c.pBandSinkUser.value, received, &rows, 0, position, &info,
                                   noPosition ? nullptr : position, 0) >= 0
                   ? 1
                   : 0;
    }
    return holder->output->DeliverBand(band, cells);
}

}  // namespace kv::jobcontrol
