// The preview output context: one render of the preview interface into the host's image. It
// borrows the rendering module the preview loaded, sits in the job's output-context slot 1
// while the render lasts, starts the render job on first use with the preview's band writer
// (JCPPreviewBandOut into the request's image), and draws through the same drawing entries as
// the hot-folder context; the page transform and every page object's origin are scaled by the
// render's scale. Plain C++ over the rendering module's interface.
#pragma once

#include <cstdint>

#include "driver/gd/jobcontrol/HotFolderOutput.h"
#include "driver/gd/jobcontrol/PreviewBandOut.h"

namespace kv::jobcontrol {

// The current render request: the host's preview image (width i32 at 4, height at 8, rows of
// 4-byte cells from byte 52), its size, the origin of the rendered area and the scale.
struct JcPreviewRequest {
    std::uint8_t* image = nullptr;
    std::uint64_t imageSize = 0;
    std::int32_t x = 0, y = 0;
    float scale = 1.0f;
};

class CPreviewOutput : public JcOutputKind, public JcDrawEntries {
public:
    explicit CPreviewOutput(JcRenderModule& render) : m_drawing(render, m_hRenderJob), m_render(render) {}

    // JcOutputKind: the preview's render drives page and band itself (JCPBeginRenderPage,
    // JCPEndRender); the document entries have nothing to end.
    std::int32_t EndDoc(CJobCon*) override { return 1; }
    std::int32_t AbortDoc(CJobCon*) override { return 1; }
    std::uint32_t StartPage(CJobCon*, JcBandPlan* plan) override;
    std::int32_t EndPage(CJobCon*, std::int32_t) override { return 1; }
    std::int32_t FeedLines(CJobCon*, RecordRect*, std::int32_t) override { return 2; }
    // DsplSetOrigin with the render's scale.
    std::int32_t SetOrigin(CJobCon* job, JcPoint offset) override;
    std::uint32_t SlotCount() const override { return 500; }
    std::uint32_t ByteBudget() const override { return 0x500000; }
    std::uint32_t CacheMaxWidth() const override { return 248; }
    std::uint32_t CacheMaxHeight() const override { return 248; }
    JcDrawEntries* Drawing() override { return this; }
    std::int32_t DrawBoxCore(const std::int32_t box[4], std::uint32_t colour) override
    {
        return m_drawing.DrawBoxCore(box, colour);
    }
    std::int32_t SetPen(const std::uint8_t* r, std::size_t size) override { return m_drawing.SetPen(r, size); }
    std::int32_t SetPattern(const std::uint8_t* r, std::size_t size) override { return m_drawing.SetPattern(r, size); }
    std::int32_t SetColor(const std::uint8_t* r) override { return m_drawing.SetColor(r); }
    std::int32_t SetMapping(const std::uint8_t* r) override { return m_drawing.SetMapping(r); }
    std::int32_t BeginPath(const std::uint8_t* r) override { return m_drawing.BeginPath(r); }
    std::int32_t EndPath(const std::uint8_t* r) override { return m_drawing.EndPath(r); }
    std::int32_t SetArea(const std::uint8_t* r, std::size_t size) override { return m_drawing.SetArea(r, size); }
    std::int32_t DrawPrimitive(const std::uint8_t* r, std::size_t size) override
    {
        return m_drawing.DrawPrimitive(r, size);
    }
    std::int32_t DrawImage(const std::uint8_t* record, std::size_t size, const std::uint8_t* block, std::size_t blockSize,
                           const std::uint8_t* source) override
    {
        return m_drawing.DrawImage(record, size, block, blockSize, source);
    }
    std::int32_t AreaOp(const std::uint8_t* block, std::size_t size, std::int32_t x, std::int32_t y) override
    {
        return m_drawing.AreaOp(block, size, x, y);
    }

    // The context's fields (as DsplContext names them).
    std::uint32_t m_bSwapAxes = 0;
    std::uint32_t m_nPageWidth = 0, m_nPageHeight = 0;
    std::uint16_t m_wResX = 0, m_wResY = 0, m_wBandLines = 64;
    void* m_hRenderJob = nullptr;
    std::uint32_t m_dwState = 0;
    std::uint16_t m_wColourMode = 3;
    std::uint32_t m_dwRenderFlags = 0x203F;
    std::uint16_t m_wBandCount = 1;
    std::int32_t m_nMargin = 1;
    std::uint16_t m_wPlacement = 0;
    bool m_bSkipTop = false;
    const JcPreviewRequest* m_pPreviewRequest = nullptr;
    float m_fPreviewScale = 0.0f;
    std::int32_t m_xfPage[6] = {};
    std::int32_t m_nOriginX = 0, m_nOriginY = 0;
    JcPreviewBand m_band;   // what the preview's band writer is given
    CDsplDrawing m_drawing;

    JcRenderModule& Render() { return m_render; }

private:
    JcRenderModule& m_render;
};

// JCPCreateRenderContext: a preview context over the preview's rendering module (`render`, null:
// the preview holds none) into the job's output-context slot 1; 0 when the job is null or there
// is no module.
std::int32_t JCPCreateRenderContext(CJobCon* job, JcRenderModule* render);
// JCPFreeRenderContext: frees the preview context in slot 1; 0 when there is none.
std::int32_t JCPFreeRenderContext(CJobCon* job);
// JCPBeginRenderPage: the render job on first use (an image of even width at scale 1.0 renders
// one column less), then one preview page with the scaled page transform; 1 or 0. A render job
// that cannot be made frees the context (the caller then releases its rendering module).
std::int32_t JCPBeginRenderPage(CJobCon* job, const JcPreviewRequest* request);
// The end of a preview render: every clip level closed, the image's pixels white, the page and
// the render job ended (the remaining bands arrive in the image), the context freed; 1 or 0.
std::int32_t JCPEndRender(CJobCon* job);
// The context in slot 1 when it is a preview context.
CPreviewOutput* JcPreviewContext(CJobCon* job);

}  // namespace kv::jobcontrol
