// The exports of the band-output module (Selby.dll / Selby32.dll), by name and by ordinal:
//   10 InitJob, 11 InitPage, 12 BandOut, 13 TerminatePage, 14 DestroyJob, 15 ResetJob,
//   16 TerminatePageEx. Calling convention: __cdecl in the x86 build.
#pragma once

#include <cstdint>

#include "driver/gd/bandout/job_blocks.h"

extern "C" {
// The band arguments of BandOut: rectangles of four ints (x0, y0, x1, y1), band data as the
// row length in bytes and the pixels, the band extra's int at bytes 8..11 the band margin.
struct SelbyRect {
    std::int32_t x0, y0, x1, y1;
};
struct SelbyBand {
    std::int32_t stride;
    std::uint8_t* pixels;
};
struct SelbyBandExtra {
    std::int32_t reserved[2];
    std::int32_t margin;
};

typedef int(KV_BANDOUT_CALL* SelbyInitJobFn)(void** job, const PRTSTRUCT* prt, const OUTMODSTRUCT* modules);
typedef int(KV_BANDOUT_CALL* SelbyInitPageFn)(void* job, const HTSTRUCT* page);
typedef int(KV_BANDOUT_CALL* SelbyBandOutFn)(void* job, const SelbyRect* dataRect, SelbyBand* band, SelbyBand* band2,
                                             SelbyRect* bandRect, SelbyBandExtra* extra);
typedef int(KV_BANDOUT_CALL* SelbyTerminatePageFn)(void* job);
typedef int(KV_BANDOUT_CALL* SelbyDestroyJobFn)(void* job);
typedef int(KV_BANDOUT_CALL* SelbyResetJobFn)(void** job, const PRTSTRUCT* prt, const OUTMODSTRUCT* modules);
typedef int(KV_BANDOUT_CALL* SelbyTerminatePageExFn)(void* job, const PageEndBlock* block);
}
