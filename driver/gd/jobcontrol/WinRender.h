// The rendering module and the UI module of an output context on Windows: both found by their
// module keys in the driver-information file and loaded (LoadRenderModules), the rendering
// module's 65 entries bound by ordinal into the context (BindRenderModule), and CRenderBinding,
// the hot-folder output's rendering module over those entries, whose band writer QYDataOut hands
// each band to the output (or to the band sink the module installed). Windows only.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <memory>
#include <string>

#include "driver/gd/jobcontrol/DsplContext.h"
#include "driver/gd/jobcontrol/HotFolderOutput.h"
#include "platform/handles.h"

namespace kv::jobcontrol {

// 1 when module key 27 (rendering) and key 35 (UI) were both found and loaded into the context
// (and the two owners); 0 otherwise, a rendering module loaded before the failure kept. The job
// flags are not used.
std::int32_t LoadRenderModules(std::uint32_t jobFlags, DsplContext* context, const std::u16string& driverInfoPath,
                               kv::platform::UniqueModule* render, kv::platform::UniqueModule* ui);
// Fills the 65 entries from hRenderModule by ordinal (a missing export leaves its entry null): 1.
std::int32_t BindRenderModule(DsplContext* context);

class CRenderBinding;
// The context with what its band writer needs to reach; the context comes first, so the user
// value the rendering module is given is both.
struct DsplContextHolder {
    DsplContext context;
    CHotFolderOutput* output;
};

class CRenderBinding : public JcRenderModule {
public:
    CRenderBinding();
    // Loads and binds the modules of the job's driver-information file; false with `why` set.
    bool Load(const std::u16string& driverInfoPath, const wchar_t** why);
    DsplContext& Context() { return m_holder->context; }
    HMODULE UiModule() const { return m_ui.get(); }

    // The entry of an ordinal, null when the module lacks it.
    template <class F>
    F Entry(std::uint16_t ordinal) const
    {
        const int i = RenderEntryIndex(ordinal);
        return i < 0 ? nullptr : reinterpret_cast<F>(m_holder->context.render[i].value);
    }

    // Loads and binds the rendering module alone (a preview's); false when it cannot be loaded.
    bool LoadRendering(const std::u16string& driverInfoPath);
    void* CreateJob(CHotFolderOutput* sink, std::uint32_t flags, std::uint16_t res, std::int32_t width,
                    std::int32_t height, std::int32_t bandLines) override;
    void* CreatePreviewJob(const JcPreviewBand* target, std::uint32_t flags, std::uint16_t res, std::int32_t width,
                           std::int32_t height, std::int32_t bandLines) override;
    std::int32_t SetScale(void* job, float scale) override;
    std::int32_t EndJob(void* job) override;
    std::int32_t StartPage(void* job, std::uint16_t colourMode) override;
    std::int32_t EndPage(void* job) override;
    std::int32_t AbortPage(void* job) override;
    std::int32_t PageOption(void* job, std::int32_t value) override;
    std::int32_t SetTransform(void* job, const std::int32_t xf[6]) override;
    std::int32_t StartBand(void* job, std::uint32_t units) override;
    std::int32_t ShiftOrigin(void* job, std::int32_t dx, std::int32_t dy) override;
    std::int32_t SetColour(void* job, std::uint32_t rgb, std::uint32_t which) override;
    std::int32_t SetBrush(void* job, const void* desc, std::uint32_t mode) override;
    std::int32_t SetRop(void* job, std::uint32_t rop) override { return Call(1308, rop, job); }
    std::int32_t Rectangle(void* job, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override;
    std::int32_t Fill(void* job, std::uint32_t rule) override { return Call(1601, rule, job); }
    std::int32_t RoundRect(void* job, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t rx,
                           std::int32_t ry) override;
    std::int32_t Call(void* job, std::uint16_t ordinal) override { return Call(ordinal, job); }
    std::int32_t CallValue(void* job, std::uint16_t ordinal, std::uint32_t v) override { return Call(ordinal, v, job); }
    std::int32_t CallXY(void* job, std::uint16_t ordinal, std::int32_t x, std::int32_t y) override;
    std::int32_t Points(void* job, std::uint16_t ordinal, const std::int32_t* points, std::uint32_t n) override;
    std::int32_t Dashes(void* job, const std::uint32_t* list, std::uint32_t n) override;
    std::int32_t Mask(void* job, const void* desc, std::int32_t x, std::int32_t y) override;
    std::int32_t Image(void* job, const void* desc, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override;
    std::int32_t Palette(void* job, const std::uint8_t* entries, std::uint32_t n) override;
    std::int32_t Span(void* job, const std::int32_t* xs, std::int32_t y, std::uint32_t n) override;

private:
    std::int32_t Call(std::uint16_t ordinal, void* job);
    std::int32_t Call(std::uint16_t ordinal, std::uint32_t value, void* job);

    std::unique_ptr<DsplContextHolder> m_holder;
    kv::platform::UniqueModule m_render, m_ui;
};

// The hot-folder band writer handed to the rendering module (1000): user value = the context.
std::int32_t JC_CALL QYDataOut(std::uint16_t kind, std::uint16_t band, std::uint8_t* cells, std::uint32_t value,
                               void* user, const std::int32_t* rect);

}  // namespace kv::jobcontrol
#endif
