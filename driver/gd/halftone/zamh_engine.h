// The halftone engine's records: what crosses from the band-output module (init block, plane
// descriptors, ink record, option list), the engine handle, the plane list, the build-time
// records shared by both engine builders, and the stage records of the two engines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/halftone/zamh_noise.h"
#include "driver/gd/halftone/zamh_param.h"
#include "driver/gd/halftone/zamh_pool.h"
#include "driver/gd/halftone/zamh_result.h"
#include "driver/gd/halftone/zamh_tables.h"

// ---- Records of the caller (natural alignment, little-endian) ----------------------------

struct ZamhOption {
    std::int32_t tag;
    const void* value;
};

// count, then count entries. Entries are read through ZamhOptionAt.
struct ZamhOptionList {
    std::int32_t count;
    ZamhOption entries[1];
};

inline constexpr std::int32_t kZamhOptionGamma = 1;            // u32: gamma of the colour adjustment
inline constexpr std::int32_t kZamhOptionDotCorrections = 514; // byte list of the dot-set step
inline constexpr std::int32_t kZamhOptionCurveFile = 560;      // curve file of version 400
inline constexpr std::int32_t kZamhOptionDuty = 768;           // u32: duty in 1/1024

struct ZamhPlaneDescriptor {
    std::uint32_t reserved0;        // must be 0
    std::int32_t adjust[6];         // brightness, contrast, saturation, three channel offsets (-50..50)
    std::uint32_t subtype;          // search key of the parameter table
    std::uint32_t media;            // index into the parameter table's media names
    std::uint32_t conversion_mode;  // 1 and 4 change the document key
    std::uint32_t document_type;    // index into the document-type names; 7: method-7 engine
    std::uint32_t reserved1;        // must be 0
    std::uint32_t unread[4];
    const ZamhOptionList* options;  // may be null
    const std::uint32_t* gray_block;   // nine u32, may be null (required by the method-7 engine)
};

struct ZamhInkRecord {
    std::uint32_t input_kind;   // halftone method: NO-HT 0, ED 1, DA 2, DB 3
    std::uint32_t unread0;
    std::uint32_t method;       // ink-data method of the colour and gray stages
    std::uint32_t ink_set;      // 0..28
    std::uint32_t horizontal;   // H-RES
    std::uint32_t vertical;     // V-RES
    std::uint32_t bit_form;     // 1, 2, 34, 66
    std::int32_t scale_code;    // -1: two input pixels per output column
    std::uint32_t unread1;
    std::uint32_t width;        // line width in pixels, a multiple of 8
    std::uint32_t edge_pass;    // 3 enables the black edge pass
    std::uint32_t further[11];
};

// The caller's tone-curve request (built for every call of the callback).
struct ZamhToneRequest {
    std::int32_t plane_count;           // only on the first call, else 0
    const std::int32_t* plane_codes;    // only on the first call, else null
    std::int32_t line;                  // always even
    std::int32_t** maps;                // plane count pointers the callback fills (or leaves null)
};

// Tone-curve callback: (user value, request, the even line number) -> 0 on success. The user
// value is 64 bits in both builds (the caller's calibration handle).
using ZamhToneCurveFn = std::int32_t (*)(std::uint64_t user, ZamhToneRequest* request, std::int32_t line);

struct ZamhToneCallback {
    ZamhToneCurveFn callback;
    std::uint64_t user;
};

struct ZamhInitParam {
    std::uint32_t mode;                       // 0: one plane descriptor; 1: two
    const ZamhPlaneDescriptor* plane;
    std::uint32_t plane_value;
    const ZamhPlaneDescriptor* plane2;
    std::uint32_t plane2_value;
    const ZamhInkRecord* ink;
    ZamhToneCurveFn tone_callback;
    std::uint64_t tone_user;
    void* tables;                             // module handle of the resource module (HMODULE)
};

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(ZamhPlaneDescriptor) == 80 && offsetof(ZamhPlaneDescriptor, options) == 64, "x64 descriptor");
static_assert(sizeof(ZamhInitParam) == 72 && offsetof(ZamhInitParam, tone_user) == 56 &&
              offsetof(ZamhInitParam, tables) == 64, "x64 init block");
static_assert(sizeof(ZamhOption) == 16 && offsetof(ZamhOptionList, entries) == 8, "x64 option list");
#else
// x86 (fixed once here): pointers of 4 bytes; the 64-bit user value 8-aligned.
static_assert(sizeof(ZamhPlaneDescriptor) == 72 && offsetof(ZamhPlaneDescriptor, options) == 64, "x86 descriptor");
static_assert(sizeof(ZamhInitParam) == 48 && offsetof(ZamhInitParam, tone_user) == 32 &&
              offsetof(ZamhInitParam, tables) == 40, "x86 init block");
static_assert(sizeof(ZamhOption) == 8 && offsetof(ZamhOptionList, entries) == 4, "x86 option list");
#endif
static_assert(sizeof(ZamhInkRecord) == 88, "ink record");
static_assert(offsetof(ZamhPlaneDescriptor, document_type) == 40, "descriptor");

inline const ZamhOption* ZamhOptionAt(const ZamhOptionList* list, std::int32_t i) { return &list->entries[0] + i; }
// The value of the first entry with the tag, or null (null list, or no such entry).
const void* ZamhFindOption(const ZamhOptionList* list, std::int32_t tag);
// Option 1's gamma (-1 when absent or 0) and option 768's duty (-1 when absent).
std::int32_t ZamhOptionGamma(const ZamhOptionList* list);
std::int32_t ZamhOptionDuty(const ZamhOptionList* list);

// ---- Engine ----------------------------------------------------------------------------

// Holds the pointer to the stage record (ZamhStdStages or ZamhMode7Stages).
struct ZamhStageCell {
    void* stages;
};

inline constexpr std::uint32_t kZamhKindStandard = 0;
inline constexpr std::uint32_t kZamhKindMode7 = 1;

struct ZamhEngine {
    ZamhPool* pool;
    std::uint32_t kind;
    ZamhStageCell* stage_cell;
};

// Plane list: count, ten codes (255 past the count), index of the free plane (-1: none).
struct ZamhPlaneList {
    std::int32_t count;
    std::int32_t codes[10];
    std::int32_t free_index;
};

inline constexpr int kZamhInkSets = 29;
inline constexpr std::int32_t kZamhFreePlane = -1;   // marks the free plane in an ink-set row

struct ZamhInkSetRow {
    std::int32_t count;
    std::int32_t codes[10];   // kZamhFreePlane for the free plane
};
// Row s of the built-in ink-set table (overrides: the output-order row when s has one), or
// null for s outside 0..28.
const ZamhInkSetRow* ZamhInkSetRowOf(std::int32_t ink_set, bool overrides);
// 0; 6 for an ink set outside 0..28; 19 for a negative free code.
std::int32_t ZamhInkSetInfo(ZamhPlaneList* list, std::int32_t ink_set, std::int32_t free_code, bool overrides);

// The parameter-table key of a descriptor and ink record.
ZamhParamKey ZamhMakeParamKey(const ZamhPlaneDescriptor* plane, const ZamhInkRecord* ink);
// The free plane code of a parameter row: the leading decimal number of its ink-set text.
std::int32_t ZamhFreePlaneCode(const ZamhParamRow* row);

// ---- Build-time records shared by both builders ----------------------------------------

struct ZamhBuildInfo {
    std::int32_t cmm_id, ink_id, smb_id, csmat_id, srcprof_id;
    char ink_set_text[16];
    char micro_text[16];
};

// In this order: ubec dither id, ubec vinfo id, ubec extbl id, HT id.
struct ZamhScreenerIds {
    std::int32_t dither;
    std::int32_t vinfo;
    std::int32_t extbl;
    std::int32_t ht;
};

void ZamhFillBuildInfo(ZamhBuildInfo* info, ZamhScreenerIds* ids, const ZamhParamRow* row);

struct ZamhAdjustRecord;
struct ZamhColorGrid;
struct ZamhCurveTable;

struct ZamhPlaneContext {
    std::int32_t adjust[6];
    std::int32_t gamma;              // option 1, -1 when absent or 0
    std::int32_t document_key;       // 0 for ink set 0 or conversion mode 4, else the document type
    std::int32_t conversion_mode;
    ZamhAdjustRecord* adjust_record; // document key 2 only (filled by ZamhOpenColorTable)
    std::int32_t plane_value;
    std::int32_t duty;               // option 768, -1 when absent
    const std::uint8_t* dot_corrections;   // option 514
    const std::uint8_t* curve_file;        // option 560
    ZamhColorGrid* color;
    ZamhCurveTable* curves;
};

// 19 for null arguments; 6 when a reserved descriptor field is not 0.
ZamhPlaneContext* ZamhCreatePlaneContext(ZamhPool* pool, const ZamhPlaneDescriptor* plane, const ZamhInkRecord* ink,
                                         std::uint32_t plane_value, std::int32_t* status);

struct ZamhCurveOptions {
    const std::uint8_t* dot_corrections;   // option 514
    const std::uint8_t* curve_file;        // option 560
};
void ZamhGetCurveOptions(ZamhCurveOptions* out, const ZamhOptionList* list);

// ---- Stage records (their parts belong to the engine builders) ---------------------------

struct ZamhPlaneBlocks;
struct ZamhColorStage;
struct ZamhScreenStage;
struct ZamhEdgeRecord;
struct ZamhGrayStage;
struct ZamhMode7Screener;

struct ZamhStdStages {
    ZamhPlaneBlocks* blocks;
    ZamhNoiseState* noise;
    ZamhColorStage* color;
    ZamhScreenStage* screen;
    std::uint32_t width;
    ZamhEdgeRecord* edge;
};

struct ZamhMode7Stages {
    std::uint8_t* buffers[10];
    std::int32_t plane_count;
    ZamhNoiseState* noise;
    ZamhGrayStage* gray;
    ZamhMode7Screener* screener;
    std::uint32_t width;
};
