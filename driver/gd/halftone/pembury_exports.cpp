// The exports of Pembury: the engine frame with the resource module of the init block as the
// table source and the roads linked into the module.
#include <windows.h>

#include "driver/gd/halftone/pembury.h"
#include "driver/gd/halftone/zamh_api.h"
#include "driver/gd/halftone/zamh_module_tables.h"

extern "C" {

// Passes each exported call to the engine function that does the work and returns its result
// unchanged. The engine that ZamhInit hands out is what the halftone, page-end, work-size and end
// calls take back, while the two colour queries run without one. Nothing is kept here between
// calls.
std::int32_t ZAMH_CALL ZamhInit(ZamhEngine** engine_out, std::int32_t version, const ZamhInitParam* param) {
    // A null param gives a null module and is still passed on. The table source is a local that
    // ends with this call, so its address must not outlive it.
    const ZamhModuleTables tables(param ? static_cast<HMODULE>(param->tables) : nullptr);
    return ZamhInitEngine(engine_out, version, param, &tables, ZamhLinkedRoads());
}

std::int32_t ZAMH_CALL ZamhEnd(ZamhEngine* engine) { return ZamhEndEngine(engine); }

// The two unnamed parameters are ignored, but must stay for the signature to match HalftoneFn.
std::int32_t ZAMH_CALL Halftone(ZamhEngine* engine, const std::uint8_t* const* input, std::uint8_t* const* output,
                                std::int64_t plane_stride, std::int32_t start, std::int32_t count,
                                std::int32_t column, std::int32_t line_kind, std::int32_t line, std::int32_t,
                                std::int64_t) {
    return ZamhHalftoneEngine(engine, ZamhLinkedRoads(), input, output, plane_stride, start, count, column, line_kind,
                              line);
}

std::int32_t ZAMH_CALL HalftonePageEnd(ZamhEngine* engine) { return ZamhPageEnd(engine); }

std::int64_t ZAMH_CALL ZamhWorkSize(ZamhEngine* engine) { return ZamhEngineWorkSize(engine); }

std::int32_t ZAMH_CALL HalftoneOutColorOrder(std::uint8_t* buffer, std::int32_t capacity, std::int32_t version,
                                             const ZamhInitParam* param) {
    // Built from param again, as this query receives no engine.
    const ZamhModuleTables tables(param ? static_cast<HMODULE>(param->tables) : nullptr);
    return ZamhOutColorOrder(buffer, capacity, version, param, &tables);
}

std::int32_t ZAMH_CALL HalftoneOutColorNum(std::int32_t ink_set) { return ZamhOutColorNum(ink_set); }

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
