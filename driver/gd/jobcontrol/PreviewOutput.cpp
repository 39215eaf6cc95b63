/*
 * Runs one preview render from context to finished image: a context is created in the job's slot
 * 1, a page is begun on it, page objects are drawn after SetOrigin has moved the render origin,
 * and the end call flushes and frees everything. The context carries the state between these
 * steps, above all the render job handle, the band descriptor and the unscaled origin. Begin must
 * succeed before anything is drawn, because it sets the page transform and scale that SetOrigin
 * uses.
 */
#include "driver/gd/jobcontrol/PreviewOutput.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace kv::jobcontrol {

constexpr std::uint32_t kPreviewRenderFlags = 0x4203F;
constexpr std::uint32_t kSettingSkipTop = 0x400000, kSettingSkipTopOff = 0x4;
constexpr std::uint16_t kLayoutMirror = 0x2000;
constexpr std::uint32_t kOutputGrey = 0x20;

CPreviewOutput* JcPreviewContext(CJobCon* job)
{
    // The cast yields null for an empty slot and for a context of another kind, so callers need
    // just one test.
    return job ? dynamic_cast<CPreviewOutput*>(job->m_pOutputKind[1].get()) : nullptr;
}

std::uint32_t CPreviewOutput::StartPage(CJobCon*, JcBandPlan* plan)
{
    // One band: the whole preview image.
    if (plan) {
        plan->bandHeight = static_cast<std::int32_t>(m_nPageHeight);
        plan->band = {0, 0, static_cast<std::int32_t>(m_nPageWidth), static_cast<std::int32_t>(m_nPageHeight)};
    }
    return 1;
}

std::int32_t CPreviewOutput::SetOrigin(CJobCon*, JcPoint offset)
{
    // Open clip levels are closed before the origin moves; if that fails, the origin stays as it
    // was.
    if (!m_drawing.CloseClipLevels()) return 0;
    const std::int32_t dx = m_xfPage[0] * offset.x + m_xfPage[2] * offset.y - m_nOriginX;
    const std::int32_t dy = m_xfPage[1] * offset.x + m_xfPage[3] * offset.y - m_nOriginY;
    std::int32_t sx = dx, sy = dy;
    if (m_fPreviewScale != 0.0f) {
        // ShiftOrigin takes a relative, scaled shift. At scale 0.5, offset 100 shifts by 50 and is
        // kept as 100; a following offset of 160 then gives 60 unscaled and shifts by 30.
        sx = static_cast<std::int32_t>(static_cast<float>(dx) * m_fPreviewScale);
        sy = static_cast<std::int32_t>(static_cast<float>(dy) * m_fPreviewScale);
    }
    if (m_render.ShiftOrigin(m_hRenderJob, sx, sy) != 0) return 0;
    // The unscaled shift is kept: the next page object's shift is taken against it.
    m_nOriginX += dx;
    m_nOriginY += dy;
    m_drawing.ResetObject();
    return 1;
}

std::int32_t JCPCreateRenderContext(CJobCon* job, JcRenderModule* render)
{
    if (job == nullptr || render == nullptr) return 0;
    auto context = std::make_unique<CPreviewOutput>(*render);
    const JCJobBlock& b = job->m_block;
    // Geometry without any exchange of axes.
    context->m_bSwapAxes = b.m_wRotateSel;
    context->m_nPageWidth = b.m_nPrintWidth;
    context->m_nPageHeight = b.m_nPrintHeight;
    context->m_wResX = b.m_wResX;
    context->m_wResY = b.m_wResY;
    context->m_wBandLines = 64;
    context->m_drawing.SetResolution(b.m_wResX, b.m_wResY);
    context->m_bSkipTop = (b.m_dwSettingFlags & kSettingSkipTop) && !(b.m_dwSettingFlags & kSettingSkipTopOff);
    // Assigning to the slot destroys whatever context it held before.
    job->m_pOutputKind[1] = std::move(context);
    return 1;
}

std::int32_t JCPFreeRenderContext(CJobCon* job)
{
    if (JcPreviewContext(job) == nullptr) return 0;
    job->m_pOutputKind[1].reset();
    return 1;
}

std::int32_t JCPBeginRenderPage(CJobCon* job, const JcPreviewRequest* request)
{
    CPreviewOutput* c = JcPreviewContext(job);
    if (c == nullptr || request == nullptr || request->image == nullptr || request->imageSize < 52) return 0;
    std::int32_t width = 0, height = 0;
    std::memcpy(&width, request->image + 4, 4);
    std::memcpy(&height, request->image + 8, 4);
    if (width <= 0 || height <= 0) return 0;
    const float s = request->scale;
    const JCJobBlock& b = job->m_block;
    JcRenderModule& render = c->Render();
    if (c->m_hRenderJob == nullptr) {
        // At scale 1.0 the render job is the largest odd width not above the image's.
        std::int32_t w = width;
        // Integer division does the rounding: 800 becomes 799, while 801 stays 801.
        if (s == 1.0f) w = (w + 1) / 2 * 2 - 1;
        JcPreviewBand& band = c->m_band;
        band.image = request->image;
        band.imageSize = request->imageSize;
        band.colour = c->m_wColourMode == 2 && !(b.m_dwOutputFlags & kOutputGrey);
        band.mirror = (b.m_wLayoutFlags & kLayoutMirror) != 0;
        band.skipTop = c->m_bSkipTop;
        band.portrait = b.m_wOrientation == 1;
        band.resX = b.m_wResX;
        band.resY = b.m_wResY;
        band.scale = s;
        band.bandCells = w;
        // Band rows are padded to a multiple of 8 bytes: 799 cells take 3196 bytes, so the stride
        // is 3200.
        band.stride = static_cast<std::int32_t>(((4 * static_cast<std::int64_t>(w) + 7) / 8) * 8);
        // The render job is given the address of the context's own band descriptor, so the context
        // must outlive the job.
        c->m_hRenderJob = render.CreatePreviewJob(&band, kPreviewRenderFlags, b.m_wResX, w, height, 64);
        if (c->m_hRenderJob == nullptr) {
            JCPFreeRenderContext(job);
            return 0;
        }
    }
    // A later request of the same render job writes into its own image.
    c->m_band.image = request->image;
    c->m_band.imageSize = request->imageSize;
    c->m_band.scale = s;
    if (render.StartPage(c->m_hRenderJob, c->m_wColourMode) != 0) return 0;
    c->m_dwState |= 1;
    // The rendered area's corner moves to the image's origin: x = 200 at scale 0.5 gives a
    // translation of -100.
    const std::int32_t xf[6] = {1, 0, 0, 1, static_cast<std::int32_t>(static_cast<float>(request->x) * -1.0f * s),
                                static_cast<std::int32_t>(static_cast<float>(request->y) * -1.0f * s)};
    c->m_wPlacement = 1;
    if (render.SetTransform(c->m_hRenderJob, xf) != 0) return 0;
    if (render.SetScale(c->m_hRenderJob, s) != 0) return 0;
    std::copy(xf, xf + 6, c->m_xfPage);
    c->m_nOriginX = c->m_nOriginY = 0;
    c->m_drawing.ResetPage();
    // Just the pointer is kept, so the caller's request has to stay alive until the render has
    // ended.
    c->m_pPreviewRequest = request;
    c->m_fPreviewScale = s;
    return 1;
}

std::int32_t JCPEndRender(CJobCon* job)
{
    CPreviewOutput* c = JcPreviewContext(job);
    if (c == nullptr) return 0;
    std::int32_t result = 1;
    if (c->m_hRenderJob != nullptr) {
        // A failure from here on turns the result to 0 but does not stop the teardown, so the
        // page, the job and the context are still ended.
        if (!c->m_drawing.CloseClipLevels()) result = 0;
        // The image starts white; the bands of the page arrive in it as the page ends.
        if (c->m_band.image != nullptr && c->m_band.imageSize > 52) {
            std::int32_t width = 0, height = 0;
            std::memcpy(&width, c->m_band.image + 4, 4);
            std::memcpy(&height, c->m_band.image + 8, 4);
            // The cell count is capped by the bytes behind the 52-byte header, so a width and
            // height too large for the buffer cannot push the fill past its end.
            const std::uint64_t cells = std::min(std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0)),
                                                 (c->m_band.imageSize - 52) / 4);
            static const std::uint8_t kWhite[4] = {0xFF, 0xFF, 0xFF, 0};
            for (std::uint64_t i = 0; i < cells; ++i) std::memcpy(c->m_band.image + 52 + 4 * i, kWhite, 4);
        }
        JcRenderModule& render = c->Render();
        // Bit 0 is set once StartPage has succeeded, so EndPage is not called for a page that
        // never started.
        if (c->m_dwState & 1) {
            if (render.EndPage(c->m_hRenderJob) != 0) result = 0;
            c->m_dwState &= ~1u;
        }
        if (render.EndJob(c->m_hRenderJob) != 0) result = 0;
        c->m_hRenderJob = nullptr;
    }
    JCPFreeRenderContext(job);
    return result;
}

}  // namespace kv::jobcontrol
