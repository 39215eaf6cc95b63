// The rendering stand-in's printing road: band output (Selby) loaded from the printing
// setting's folder, its job made of the blocks the driver's job-parameter builder makes for the
// KV470, driven band by band through the band sink, its writer appending to the print
// processor's writer buffer.
#include "layers/rendering/renderer/render_records.h"

#include <algorithm>
#include <cstring>

namespace kvrender {

namespace {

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

template <typename F>
F SelbyOrdinal(HMODULE m, int ordinal)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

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

// Starts band output's job for a render job of the printing setting; null on failure.
std::unique_ptr<Printing> StartPrinting(const Control& c, std::int32_t width, std::int32_t height)
{
    auto p = std::make_unique<Printing>();
    const bool x64 = sizeof(void*) == 8;
    const std::string& f = c.printFolder;
    p->selby.reset(LoadLibraryA((f + (x64 ? "Selby.dll" : "Selby32.dll")).c_str()));
    if (!p->selby) return nullptr;
    p->initJob = SelbyOrdinal<SelbyInitJobFn>(p->selby.get(), 10);
    p->initPage = SelbyOrdinal<SelbyInitPageFn>(p->selby.get(), 11);
    p->bandOut = SelbyOrdinal<SelbyBandOutFn>(p->selby.get(), 12);
    p->terminatePage = SelbyOrdinal<SelbyTerminatePageFn>(p->selby.get(), 13);
    p->destroyJob = SelbyOrdinal<SelbyDestroyJobFn>(p->selby.get(), 14);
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

}  // namespace kvrender
