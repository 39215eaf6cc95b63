// The output context record DsplContext, shared byte for byte with the rendering module (it gets
// a pointer to it as the user value of its band writer), and the rendering module's entries bound
// by ordinal into it: their calling forms, the band-writer descriptor, the page size and the
// bitmap descriptor. x64 offsets pinned; on x86 every pointer keeps its 8-byte slot (JcSlot).
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/jobcontrol/JobControlRecords.h"

namespace kv::jobcontrol {

// The 65 ordinals of the rendering module, in the order of the context's entries (entry i at
// offset 480 + 8i).
inline constexpr std::uint16_t kRenderOrdinals[65] = {
    1000, 1001, 1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108,                          // 0-10
    1200, 1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1211, 1212, 1213, 1214,  // 11-25
    1215, 1216, 1217, 1218,                                                                     // 26-29
    1300, 1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308, 1309, 1310, 1311, 1312, 1313,        // 30-43
    1400, 1401, 1402, 1500, 1501, 1502, 1503, 1504, 1600, 1601, 1602,                          // 44-54
    1700, 1701, 1702, 1703, 1704, 1800, 1801, 1802, 1803, 1804};                               // 55-64
// The entry index of an ordinal, -1 for one outside the table.
constexpr int RenderEntryIndex(std::uint16_t ordinal)
{
    for (int i = 0; i < 65; ++i)
        if (kRenderOrdinals[i] == ordinal) return i;
    return -1;
}

// The band writer named at 1000 (QYDataOut, JCPPreviewBandOut): kind, band index, the band's
// 32-bit cells (red, green, blue, unused), a value, the user value, the band rectangle or null.
using DsplBandWriterFn = std::int32_t(JC_CALL*)(std::uint16_t kind, std::uint16_t band, std::uint8_t* cells,
                                                std::uint32_t value, void* user, const std::int32_t* rect);

// The band sink a rendering module may install (pfnBandSink): user value, the band rectangle
// (right and bottom exclusive), {stride, cells}, 0, {0, top, width, bottom}, {band, kind, value,
// margin}, the same position block or null, 0. A result >= 0 is success.
struct DsplBandRows {
    std::int32_t stride;
    std::uint8_t* cells;
};
struct DsplBandInfo {
    std::uint32_t band, kind, value;
    std::int32_t margin;
};
using DsplBandSinkFn = std::int32_t(JC_CALL*)(void* user, const std::int32_t* rect, const DsplBandRows* rows,
                                              std::int32_t zero, const std::int32_t* position,
                                              const DsplBandInfo* info, const std::int32_t* position2,
                                              std::int32_t zero2);

#pragma pack(push, 8)
// 1000's first argument.
struct DsplBandWriterDesc {
    JcSlot<DsplBandWriterFn> writer;
    JcSlot<void*> user;
    std::uint32_t four;            // 4
    std::uint32_t flags;           // the render flags (0x4203F, 0x243F, ...)
    std::uint32_t resolution;      // horizontal dpi
    std::uint32_t reserved;
};
static_assert(sizeof(DsplBandWriterDesc) == 32);
// 1000's second argument.
struct DsplPageSize {
    std::int32_t width, height, bandLines;
};
// A bitmap handed to 1306, 1700 and 1701: rows from the top, `rowBytes` apart; bits per pixel
// 1, 4, 8, 24 (in 32-bit cells red, green, blue, 0) or 255 (8 bits without palette).
struct DsplBitmapDesc {
    JcSlot<const std::uint8_t*> bits;
    std::int32_t width, height, rowBytes, bitsPerPixel;
};
static_assert(sizeof(DsplBitmapDesc) == 24);
#pragma pack(pop)

using DsplRenderJob = void*;
// The calling forms of the entries job control calls (the render job comes last; 0 = success).
using RenderCreateFn = DsplRenderJob(JC_CALL*)(const DsplBandWriterDesc*, const DsplPageSize*);    // 1000
using RenderJobFn = std::uint16_t(JC_CALL*)(DsplRenderJob);                                         // 1001 1101 1102 1200 1210 1218 1502 1503 1600
using RenderU32Fn = std::uint16_t(JC_CALL*)(std::uint32_t, DsplRenderJob);                          // 1100 1103 1104 1300 1302-1304 1308 1601
using RenderXYFn = std::uint16_t(JC_CALL*)(std::int32_t, std::int32_t, DsplRenderJob);              // 1201 1202 1401 1602 1500
using RenderPoints32Fn = std::uint16_t(JC_CALL*)(const std::int32_t*, std::uint32_t, DsplRenderJob); // 1203 1207 (x, y pairs)
using RenderPoints16Fn = std::uint16_t(JC_CALL*)(const std::int16_t*, std::uint32_t, DsplRenderJob); // 1204 1208
using RenderFigure32Fn = std::uint16_t(JC_CALL*)(const std::int32_t*, DsplRenderJob);                // 1209 1213 1214 (5 or 2 points)
using RenderFigure16Fn = std::uint16_t(JC_CALL*)(const std::int16_t*, DsplRenderJob);                // 1215
using RenderRectFn = std::uint16_t(JC_CALL*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, DsplRenderJob);   // 1211
using RenderRoundFn = std::uint16_t(JC_CALL*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                              std::int32_t, DsplRenderJob);                          // 1212
using RenderSpan32Fn = std::uint16_t(JC_CALL*)(const std::int32_t*, std::int32_t, std::uint32_t, DsplRenderJob);  // 1216
using RenderSpan16Fn = std::uint16_t(JC_CALL*)(const std::int16_t*, std::int32_t, std::uint32_t, DsplRenderJob);  // 1217
using RenderDashFn = std::uint16_t(JC_CALL*)(const std::uint32_t*, std::uint32_t, std::uint32_t, DsplRenderJob);  // 1301
using RenderColourFn = std::uint16_t(JC_CALL*)(std::uint32_t rgb, std::uint32_t which, DsplRenderJob);            // 1305: 0x00BBGGRR
using RenderBrushFn = std::uint16_t(JC_CALL*)(const DsplBitmapDesc*, std::uint32_t mode, DsplRenderJob);         // 1306
using RenderTransformFn = std::uint16_t(JC_CALL*)(const std::int32_t*, DsplRenderJob);              // 1400 (a, b, c, d, tx, ty)
using RenderScaleFn = std::uint16_t(JC_CALL*)(float, DsplRenderJob);                                 // 1402
using RenderImageFn = std::uint16_t(JC_CALL*)(const DsplBitmapDesc*, std::int32_t, std::int32_t, std::int32_t,
                                              std::int32_t, DsplRenderJob);                          // 1700
using RenderMaskFn = std::uint16_t(JC_CALL*)(const DsplBitmapDesc*, std::int32_t, std::int32_t, std::int32_t,
                                             DsplRenderJob);                                         // 1701
using RenderPaletteFn = std::uint16_t(JC_CALL*)(const std::uint8_t*, std::uint32_t, std::uint32_t*, DsplRenderJob);   // 1702

// The output context: 5552 bytes, zero-filled when made. Fields this module keeps elsewhere (the
// hot-folder paths and page state live in CHotFolderOutput) stay reserved bytes here; the
// rendering module reads and writes only what the layout gives it.
struct DsplContext {
    JcSlot<void*> entries[23];                 // 0: the entry table (DsplStartDoc ... JCPGetObject)
    JcSlot<void*> pObjectCache;                // 184
    std::uint32_t nCacheSlots;                 // 192: 500
    std::uint32_t nCacheBytes;                 // 196: 0x500000
    std::uint32_t reserved200;
    std::uint32_t nCacheMaxWidth;              // 204: 248
    std::uint32_t nCacheMaxHeight;             // 208: 248
    std::uint8_t pad212[4];
    JcSlot<void*> pPreviewRequest;             // 216
    float fPreviewScale;                       // 224
    std::uint8_t pad228[4];
    std::uint32_t bSwapAxes;                   // 232
    std::uint32_t nPageWidth;                  // 236
    std::uint32_t nPageHeight;                 // 240
    std::int32_t nMargin;                      // 244
    std::uint16_t wResX, wResY;                // 248
    std::uint16_t reserved252[2];
    std::int16_t wOrientation, wFlip;          // 256
    std::uint16_t wFeedDir;                    // 260
    std::uint8_t pad262[2];
    std::uint32_t reserved264;
    std::int16_t wOrientationAtStart, wFlipAtStart;   // 268
    std::uint16_t wBandLines;                  // 272: 64
    std::uint16_t wPlacement;                  // 274
    std::uint16_t wBandCount;                  // 276
    std::uint16_t wBandState;                  // 278
    std::int32_t rcBand[4];                    // 280
    std::int32_t nBandStep;                    // 296
    std::int32_t bShrinkUnframed;              // 300
    std::int32_t bSkipTop;                     // 304
    std::uint8_t pad308[4];
    JcSlot<void*> hRenderModule;               // 312
    std::uint64_t reserved320;
    JcSlot<void*> hUIModule;                   // 328
    std::uint8_t penBrushMix[480 - 336];       // 336: pen, brush, text colour and mix (Part of the drawing state)
    JcSlot<void*> render[65];                  // 480: the rendering module's entries
    std::uint32_t dwRenderFlags;               // 1000
    std::uint16_t wColourMode;                 // 1004
    std::uint8_t pad1006[2];
    std::uint64_t hRenderJob;                  // 1008
    std::uint32_t nSpareCount;                 // 1016: 500
    std::uint32_t dwState;                     // 1020
    std::int32_t xfPage[6];                    // 1024
    std::int32_t nOriginX, nOriginY;           // 1048
    std::uint8_t drawingCaches[1128 - 1056];   // 1056: path, caches, clip (Part of the drawing state)
    JcSlot<void*> pfnMakeStylePattern;         // 1128
    std::uint8_t moduleArea0[8];               // 1136: the rendering module's area (104 bytes) ...
    JcSlot<void*> pfnAbortHook;                // 1144
    std::uint8_t moduleArea1[32];
    JcSlot<DsplBandSinkFn> pfnBandSink;        // 1184
    std::uint8_t moduleArea2[40];
    JcSlot<void*> pBandSinkUser;               // 1232 ... to 1239
    std::int32_t ptScratch[10];                // 1240
    JcSlot<void*> pfnWriteDevmode;             // 1280
    std::uint8_t hotFolder[5544 - 1288];       // 1288: paths, files and page state of the hot-folder output
    JcSlot<void*> pWhiteRow;                   // 5544
};
static_assert(offsetof(DsplContext, pObjectCache) == 184);
static_assert(offsetof(DsplContext, nCacheMaxWidth) == 204);
static_assert(offsetof(DsplContext, pPreviewRequest) == 216);
static_assert(offsetof(DsplContext, bSwapAxes) == 232);
static_assert(offsetof(DsplContext, wResX) == 248);
static_assert(offsetof(DsplContext, wOrientation) == 256);
static_assert(offsetof(DsplContext, wOrientationAtStart) == 268);
static_assert(offsetof(DsplContext, wBandLines) == 272);
static_assert(offsetof(DsplContext, rcBand) == 280);
static_assert(offsetof(DsplContext, bSkipTop) == 304);
static_assert(offsetof(DsplContext, hRenderModule) == 312);
static_assert(offsetof(DsplContext, hUIModule) == 328);
static_assert(offsetof(DsplContext, render) == 480);
static_assert(offsetof(DsplContext, dwRenderFlags) == 1000);
static_assert(offsetof(DsplContext, hRenderJob) == 1008);
static_assert(offsetof(DsplContext, xfPage) == 1024);
static_assert(offsetof(DsplContext, nOriginX) == 1048);
static_assert(offsetof(DsplContext, pfnMakeStylePattern) == 1128);
static_assert(offsetof(DsplContext, pfnAbortHook) == 1144);
static_assert(offsetof(DsplContext, pfnBandSink) == 1184);
static_assert(offsetof(DsplContext, pBandSinkUser) == 1232);
static_assert(offsetof(DsplContext, ptScratch) == 1240);
static_assert(offsetof(DsplContext, pfnWriteDevmode) == 1280);
static_assert(offsetof(DsplContext, pWhiteRow) == 5544);
static_assert(sizeof(DsplContext) == 5552);

}  // namespace kv::jobcontrol
