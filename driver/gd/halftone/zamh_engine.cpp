/*
 * Builds, runs and ends a halftone engine and answers queries about the plane order of an ink set.
 * Initialisation creates one pool, opens the tables on it, finds the parameter row for the job and
 * lets a builder from the roads table make the stages. The pool owns the engine and what is built
 * with it, so a failed step or the end of the engine destroys the pool. The engine's kind, fixed
 * by the document type, decides which road later halftone and page-end calls take. The plane-order
 * query works on a short-lived pool of its own.
 */
#include <cstring>

#include "driver/gd/halftone/zamh_api.h"

// The first option with the tag wins if it occurs more than once. Callers cast the returned
// pointer to the type that belongs to the tag.
const void* ZamhFindOption(const ZamhOptionList* list, std::int32_t tag) {
    if (!list) return nullptr;
    for (std::int32_t i = 0; i < list->count; ++i) {
        const ZamhOption* option = ZamhOptionAt(list, i);
        if (option->tag == tag) return option->value;
    }
    return nullptr;
}

// A gamma of 0 counts as not given and yields -1, as a missing option does. The duty option below
// differs: there a 0 is passed on.
std::int32_t ZamhOptionGamma(const ZamhOptionList* list) {
    const auto* value = static_cast<const std::uint32_t*>(ZamhFindOption(list, kZamhOptionGamma));
    if (!value || *value == 0) return -1;
    return static_cast<std::int32_t>(*value);
}

std::int32_t ZamhOptionDuty(const ZamhOptionList* list) {
    const auto* value = static_cast<const std::uint32_t*>(ZamhFindOption(list, kZamhOptionDuty));
    return value ? static_cast<std::int32_t>(*value) : -1;
}

// Only pointers are taken, here and in ZamhCreatePlaneContext, so the option data must stay valid
// for as long as the context's pointers are used.
void ZamhGetCurveOptions(ZamhCurveOptions* out, const ZamhOptionList* list) {
    if (!out) return;
    out->dot_corrections = static_cast<const std::uint8_t*>(ZamhFindOption(list, kZamhOptionDotCorrections));
    out->curve_file = static_cast<const std::uint8_t*>(ZamhFindOption(list, kZamhOptionCurveFile));
}

// Builds the key for the parameter row lookup. Plane and ink must not be null. The document key is
// 0 for ink set 0 or conversion mode 4, document type 2 shares key 4, and conversion mode 1 forces
// 4 even for ink set 0.
ZamhParamKey ZamhMakeParamKey(const ZamhPlaneDescriptor* plane, const ZamhInkRecord* ink) {
    ZamhParamKey key{};
    key.subtype = plane->subtype;
    key.media = plane->media;
    std::uint32_t doc = 0;
    if (ink->ink_set != 0) doc = plane->conversion_mode == 4 ? 0 : plane->document_type;
    if (doc == 2) doc = 4;
    if (plane->conversion_mode == 1) doc = 4;
    key.document_key = doc;
    key.input_kind = ink->input_kind;
    key.ink_set = ink->ink_set;
    key.horizontal = ink->horizontal;
    key.vertical = ink->vertical;
    key.bit_form = ink->bit_form;
    return key;
}

// Reads the leading digits of the ink set text, so "12A3" gives 12 and a text without a leading
// digit gives 0. The sum is unsigned and its top bit is cleared, which keeps the result from being
// negative.
std::int32_t ZamhFreePlaneCode(const ZamhParamRow* row) {
    if (!row) return 0;
    std::uint32_t code = 0;
    for (int i = 0; i < 16 && row->ink_set_text[i] >= '0' && row->ink_set_text[i] <= '9'; ++i) {
        code = code * 10u + static_cast<std::uint32_t>(row->ink_set_text[i] - '0');
    }
    return static_cast<std::int32_t>(code & 0x7FFFFFFF);
}

void ZamhFillBuildInfo(ZamhBuildInfo* info, ZamhScreenerIds* ids, const ZamhParamRow* row) {
    if (!row) return;
    if (info) {
        info->cmm_id = row->cmm_id;
        info->ink_id = row->ink_id;
        info->smb_id = row->smb_id;
        info->csmat_id = row->csmat_id;
        info->srcprof_id = row->srcprof_id;
        std::memcpy(info->ink_set_text, row->ink_set_text, 16);
        std::memcpy(info->micro_text, row->micro_text, 16);
        // The last byte is overwritten so that the copied texts end even if the row fills all 16
        // bytes.
        info->ink_set_text[15] = 0;
        info->micro_text[15] = 0;
    }
    // The values are assigned by position, so their order must follow the members of
    // ZamhScreenerIds.
    if (ids) *ids = {row->ubec_dither, row->ubec_vinfo, row->ubec_extbl, row->ht_id};
}

ZamhPlaneContext* ZamhCreatePlaneContext(ZamhPool* pool, const ZamhPlaneDescriptor* plane, const ZamhInkRecord* ink,
                                         std::uint32_t plane_value, std::int32_t* status) {
    std::int32_t local = 0;
    if (!status) status = &local;
    if (!pool || !plane || !ink) {
        *status = kZamhMissing;
        return nullptr;
    }
    // The reserved fields must be zero; any other value refuses the descriptor before something is
    // allocated.
    if (plane->reserved0 != 0 || plane->reserved1 != 0) {
        *status = kZamhBadParam;
        return nullptr;
    }
    auto* context = ZamhPoolNew<ZamhPlaneContext>(pool, status);
    if (!context) return nullptr;
    for (int i = 0; i < 6; ++i) context->adjust[i] = plane->adjust[i];
    context->gamma = ZamhOptionGamma(plane->options);
    // Unlike the key of ZamhMakeParamKey, this one keeps document type 2 apart from 4 and takes no
    // account of conversion mode 1.
    context->document_key =
        (ink->ink_set == 0 || plane->conversion_mode == 4) ? 0 : static_cast<std::int32_t>(plane->document_type);
    context->conversion_mode = static_cast<std::int32_t>(plane->conversion_mode);
    context->plane_value = static_cast<std::int32_t>(plane_value);
    context->duty = ZamhOptionDuty(plane->options);
    ZamhCurveOptions curve_options{};
    ZamhGetCurveOptions(&curve_options, plane->options);
    context->dot_corrections = curve_options.dot_corrections;
    context->curve_file = curve_options.curve_file;
    *status = kZamhOk;
    return context;
}

namespace {

// Closes the accessor and destroys the pool after a failed step; returns the step's status.
std::int32_t Fail(ZamhPool* pool, ZamhTableAccess* access, std::int32_t status) {
    // The accessor was opened on this pool, so it is closed before the pool goes. Its own result
    // is dropped in favour of the first error.
    if (access) ZamhCloseTables(access);
    ZamhPoolDestroy(pool);
    return status;
}

}  // namespace

// Argument errors return before the output is touched; a later failure leaves it null. The engine
// is handed out only after the last step has succeeded.
std::int32_t ZamhInitEngine(ZamhEngine** engine_out, std::int32_t version, const ZamhInitParam* param,
                            const ZamhTableSource* tables, const ZamhRoads* roads) {
    if (!engine_out) return kZamhNoEngineOut;
    if (!param) return kZamhBadParam;
    if (version != 1) return kZamhBadVersion;
    if (!param->plane || !param->ink) return kZamhBadParam;
    if (param->mode > 1 || (param->mode == 1 && !param->plane2)) return kZamhBadParam;
    // One engine serves both planes and its kind follows from the document type, so the two types
    // must agree.
    if (param->mode == 1 && param->plane2->document_type != param->plane->document_type) return kZamhBadParam;
    const ZamhPlaneDescriptor* second = param->mode == 1 ? param->plane2 : nullptr;
    const std::uint32_t second_value = param->mode == 1 ? param->plane2_value : 0;

    *engine_out = nullptr;
    std::int32_t status = 0;
    ZamhPool* pool = ZamhPoolCreate(&status);
    if (!pool) return status;
    auto* engine = ZamhPoolNew<ZamhEngine>(pool, &status);
    if (!engine) return Fail(pool, nullptr, status);
    // The engine lives in the pool it points to; ZamhEndEngine needs this pointer to free
    // everything.
    engine->pool = pool;

    ZamhTableAccess* access = ZamhOpenTables(pool, tables, &status);
    if (!access) return Fail(pool, nullptr, status);

    const ZamhParamKey key = ZamhMakeParamKey(param->plane, param->ink);
    const ZamhParamRow* row = ZamhReadParameters(pool, access, &key, &status);
    if (!row) return Fail(pool, access, status);

    ZamhPlaneList planes{};
    status = ZamhInkSetInfo(&planes, static_cast<std::int32_t>(param->ink->ink_set), ZamhFreePlaneCode(row), false);
    if (status != kZamhOk) return Fail(pool, access, status);

    // The tone callback record and the plane list are locals of this call. A builder that needs
    // them after it returns must copy their contents.
    const ZamhToneCallback tone{param->tone_callback, param->tone_user};
    engine->kind = param->plane->document_type == 7 ? kZamhKindMode7 : kZamhKindStandard;
    ZamhStageCell* cell = nullptr;
    if (engine->kind == kZamhKindMode7) {
        if (!roads || !roads->build_mode7) return Fail(pool, access, kZamhMissing);
        cell = roads->build_mode7(param->plane, param->ink, &tone, row, &planes, pool, access, &status);
    } else {
        if (!roads || !roads->build_std) return Fail(pool, access, kZamhMissing);
        cell = roads->build_std(param->plane, second, param->ink, param->plane_value, second_value, &tone, row, &planes,
                                pool, access, &status);
    }
    // A builder that returns no cell but leaves the status at 0 is still reported as an error.
    if (!cell) return Fail(pool, access, status != kZamhOk ? status : kZamhMissing);
    if (status != kZamhOk) return Fail(pool, access, status);
    engine->stage_cell = cell;
    // The tables are needed only while building. The accessor counts as closed even if closing
    // fails, so null goes to Fail and it is not closed twice.
    status = ZamhCloseTables(access);
    if (status != kZamhOk) return Fail(pool, nullptr, status);
    *engine_out = engine;
    return kZamhOk;
}

// Destroying the pool also frees the engine itself, so the pointer must not be used afterwards. A
// null engine counts as already ended.
std::int32_t ZamhEndEngine(ZamhEngine* engine) {
    if (!engine) return kZamhOk;
    return ZamhPoolDestroy(engine->pool);
}

// Checks that there are stages and passes the arguments on unchanged to the road for the engine's
// kind. The roads are supplied with each call and must include the function for that kind.
std::int32_t ZamhHalftoneEngine(ZamhEngine* engine, const ZamhRoads* roads, const std::uint8_t* const* input,
                                std::uint8_t* const* output, std::int64_t plane_stride, std::int32_t start,
                                std::int32_t count, std::int32_t column, std::int32_t line_kind, std::int32_t line) {
    if (!engine || !engine->stage_cell || !engine->stage_cell->stages) return kZamhNoEngine;
    if (engine->kind == kZamhKindStandard) {
        if (!roads || !roads->halftone_std) return kZamhNoEngine;
        return roads->halftone_std(static_cast<ZamhStdStages*>(engine->stage_cell->stages), input, output,
                                   plane_stride, start, count, column, line_kind, line);
    }
    if (engine->kind == kZamhKindMode7) {
        if (!roads || !roads->halftone_mode7) return kZamhNoEngine;
        return roads->halftone_mode7(static_cast<ZamhMode7Stages*>(engine->stage_cell->stages), input, output,
                                     plane_stride, start, count, column, line_kind, line);
    }
    return kZamhNoEngine;
}

// Resets the noise state between pages and leaves the other stages as they were built. A standard
// engine must have its blocks, noise and screen in place, or the call is refused.
std::int32_t ZamhPageEnd(ZamhEngine* engine) {
    if (!engine || engine->kind > kZamhKindMode7 || !engine->stage_cell || !engine->stage_cell->stages)
        return kZamhNoPageEngine;
    if (engine->kind == kZamhKindStandard) {
        auto* stages = static_cast<ZamhStdStages*>(engine->stage_cell->stages);
        if (!stages->blocks || !stages->noise || !stages->screen) return kZamhNoPageEngine;
        ZamhNoiseReset(stages->noise);
        return kZamhOk;
    }
    auto* stages = static_cast<ZamhMode7Stages*>(engine->stage_cell->stages);
    ZamhNoiseReset(stages->noise);
    return kZamhOk;
}

std::int64_t ZamhEngineWorkSize(const ZamhEngine* engine) {
    if (!engine || !engine->pool) return 0;
    return static_cast<std::int64_t>(ZamhPoolSize(engine->pool));
}

// Returns 0 for any failure, which looks the same as a row whose ink set text gives 0. The code is
// taken as a plain number while the row still exists, because the pool that holds the row is
// destroyed before returning.
std::int32_t ZamhQueryColorOrder(const ZamhPlaneDescriptor* plane, const ZamhInkRecord* ink,
                                 const ZamhTableSource* tables) {
    std::int32_t status = 0;
    ZamhPool* pool = ZamhPoolCreate(&status);
    if (!pool) return 0;
    std::int32_t code = 0;
    ZamhTableAccess* access = ZamhOpenTables(pool, tables, &status);
    if (access) {
        const ZamhParamKey key = ZamhMakeParamKey(plane, ink);
        const ZamhParamRow* row = ZamhReadParameters(pool, access, &key, &status);
        if (row) code = ZamhFreePlaneCode(row);
        if (ZamhCloseTables(access) != kZamhOk) code = 0;
    }
    ZamhPoolDestroy(pool);
    return code;
}

std::int32_t ZamhOutColorOrder(std::uint8_t* buffer, std::int32_t capacity, std::int32_t version,
                               const ZamhInitParam* param, const ZamhTableSource* tables) {
    if (version != 1 || !param || !param->ink || !param->plane) return -1;
    if (!buffer) return -1;
    const std::int32_t free_code = ZamhQueryColorOrder(param->plane, param->ink, tables);
    ZamhPlaneList planes{};
    if (ZamhInkSetInfo(&planes, static_cast<std::int32_t>(param->ink->ink_set), free_code, true) != kZamhOk) return -1;
    // The capacity is checked against the full count before the first byte is written, so a buffer
    // that is too small is left untouched.
    if (planes.count <= 0 || capacity < planes.count) return -1;
    for (std::int32_t i = 0; i < planes.count; ++i) buffer[i] = static_cast<std::uint8_t>(planes.codes[i]);
    return planes.count;
}

// Needs no tables, as it asks for the ink set with a free plane code of 0. An ink set that is
// refused gives 0 planes.
std::int32_t ZamhOutColorNum(std::int32_t ink_set) {
    ZamhPlaneList planes{};
    if (ZamhInkSetInfo(&planes, ink_set, 0, true) != kZamhOk) return 0;
    return planes.count;
}
