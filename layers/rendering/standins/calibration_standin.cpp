// Stand-in for the calibration module band output loads by ordinals 501 to 504: it records
// every call, asks the pass layout for its facts (IRAC_GetValue through the entry band output
// hands it) from inside the halftone engine's band, gives the engine tone maps that lighten every
// plane (so the effect shows on the printed page) and returns the results a test injected.
//   501 (job handle out, data, paper lines, raster handle, scratch, value entry, callbacks)
//   504 (handle)                                 page start
//   503 (handle, tone request, line)             the engine's tone-curve callback, per line pair
//   502 (handle)                                 job end
//   500 (expansion record, 0)                    a compressed BRS file expanded (below)
//
// The compressed BRS form (our own): "KVBZ", the expanded length (32 bits), the run count (32
// bits), then runs of (count 1-255, byte). Ordinal 500's record: source, destination (null asks
// the size), size (in: the capacity; out: the bytes produced or needed); 0 on success, 1 for a
// source that is not of this form or whose runs do not give the length, 2 for a destination
// too small.
#include <cstdint>
#include <string>

#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/raster/irac.h"
#include "layers/rendering/standins/standin_record.h"

using kvrender::standin::Record;

namespace {

typedef int (*GetValueFn)(IracJob* job, std::int32_t selector, IracPassFacts* out);

IracJob* g_raster = nullptr;
GetValueFn g_getValue = nullptr;
int g_planes = 0;
std::int32_t g_lighter[256];
std::int32_t* g_maps[16];

}  // namespace

extern "C" {

int CalibrationStart(std::uint64_t* handle, const void** data, std::int32_t* paperLines, IracJob* raster,
                     void* scratch, void* valueEntry, const void* callbacks)
{
    const unsigned char* bytes = data ? static_cast<const unsigned char*>(*data) : nullptr;
    const int rc = Record().Call(501, std::to_string(paperLines ? *paperLines : -1) + " " +
                                          std::to_string(bytes ? bytes[0] : -1) + (raster ? "" : " no raster") +
                                          (scratch && callbacks ? "" : " no scratch or callbacks"));
    if (rc != 0) return rc;
    g_raster = raster;
    g_getValue = reinterpret_cast<GetValueFn>(valueEntry);
    for (int j = 0; j < 256; ++j) g_lighter[j] = 12 * j;   // three quarters of each level (16 = one)
    if (handle) *handle = 0xCA11;
    return 0;
}

struct BrsExpansionRecord {
    const void* source;
    void* destination;
    std::int32_t size;
};

int BrsExpandModuleData(BrsExpansionRecord* record, int)
{
    if (!record || !record->source) return 1;
    const auto* src = static_cast<const unsigned char*>(record->source);
    auto word = [&](int at) {
        return static_cast<std::uint32_t>(src[at]) | static_cast<std::uint32_t>(src[at + 1]) << 8 |
               static_cast<std::uint32_t>(src[at + 2]) << 16 | static_cast<std::uint32_t>(src[at + 3]) << 24;
    };
    if (src[0] != 'K' || src[1] != 'V' || src[2] != 'B' || src[3] != 'Z') return 1;
    const std::uint32_t length = word(4), runs = word(8);
    if (length > 0x1000000 || runs > length) return 1;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < runs; ++i) total += src[12 + 2 * i];
    if (total != length) return 1;
    const int rc = Record().Call(500, std::to_string(length) + (record->destination ? "" : " size"));
    if (rc != 0) return rc;
    if (!record->destination) {
        record->size = static_cast<std::int32_t>(length);
        return 0;
    }
    if (record->size < static_cast<std::int32_t>(length)) {
        record->size = static_cast<std::int32_t>(length);
        return 2;
    }
    auto* out = static_cast<unsigned char*>(record->destination);
    for (std::uint32_t i = 0; i < runs; ++i)
        for (int n = 0; n < src[12 + 2 * i]; ++n) *out++ = src[13 + 2 * i];
    record->size = static_cast<std::int32_t>(length);
    return 0;
}

int CalibrationEnd(std::uint64_t) { return Record().Call(502); }

int CalibrationStartPage(std::uint64_t) { return Record().Call(504); }

std::int32_t CalibrationBand(std::uint64_t handle, ZamhToneRequest* request, std::int32_t line)
{
    if (request && request->plane_count > 0) g_planes = request->plane_count < 16 ? request->plane_count : 16;
    IracPassFacts facts{};
    const int value = g_getValue && g_raster ? g_getValue(g_raster, 0, &facts) : -1;
    const int rc = Record().Call(503, std::to_string(line) + " " + std::to_string(value) +
                                          (handle == 0xCA11 ? "" : " foreign handle"));
    if (rc != 0) return rc;
    if (request && request->maps) {
        for (int i = 0; i < g_planes; ++i) g_maps[i] = g_lighter;
        for (int i = 0; i < g_planes; ++i) request->maps[i] = g_maps[i];
    }
    return 0;
}

}  // extern "C"
