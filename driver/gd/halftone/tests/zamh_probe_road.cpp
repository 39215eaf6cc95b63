/*
 * Supplies a table of four functions, a builder and a band call for each of two methods, which an
 * engine can run on. A builder loads and checks the tables named by a parameter row, then hands
 * back a stage cell; on failure it returns null with the reason in *status. Its objects come from
 * the caller's pool, so the error paths release no memory themselves. The band calls write no
 * pixels: they advance the noise and check the column range. Calls are counted through one
 * file-wide log pointer, so ZamhProbeRoads has to run before the calls that are to be counted.
 */
#include "driver/gd/halftone/tests/zamh_probe_road.h"

#include <cstring>

#include "driver/gd/halftone/zamh_color.h"
#include "driver/gd/halftone/zamh_curve.h"
#include "driver/gd/halftone/zamh_levels.h"
#include "driver/gd/halftone/zamh_matrix.h"

namespace {

// Borrowed, not owned: the log must outlive the calls that count into it. While this is null,
// counting is off and the builders and band calls work as usual.
ZamhProbeLog* g_log = nullptr;

// Sets the code and gives a null of the wanted type, so a builder can fail in one return
// statement. T appears only in the result, so callers must name it.
template <typename T>
T* Fail(std::int32_t* status, std::int32_t code) {
    *status = code;
    return nullptr;
}

// Matrices, offsets and levels as the screening stages load them.
std::int32_t LoadScreening(const ZamhParamRow* row, const ZamhCurveTable* curves, const ZamhPlaneList* planes,
                           std::int32_t arrangement, std::int32_t bit_form, ZamhPool* pool, ZamhTableAccess* access) {
    std::int32_t status = 0;
    ZamhMatrixSet* set = ZamhCreateMatrixSet(row->ubec_dither, planes->count, arrangement, pool, access, &status);
    if (!set) return status;
    // A ubec_vinfo of -1 marks a row without offsets; the matrices then stay as created.
    if (row->ubec_vinfo != -1) {
        status = ZamhLoadMatrixOffsets(set, row->ubec_vinfo, planes->count, access);
        if (status != kZamhOk) return status;
    }
    for (int m = 0; m < set->count; ++m) {
        const ZamhMatrix& x = set->matrices[m];
        if (!x.thresholds || x.width <= 0 || x.height <= 0) return kZamhMissing;
        // Only as-stored matrices must have ranks and a 4 by 2 cell; arranged ones need just the
        // thresholds and positive sizes tested above.
        if (arrangement == kZamhAsStored && (!x.ranks || x.cell_width != 4 || x.cell_height != 2)) return kZamhBadPlainMatrix;
    }
    // The level table is only tested for null and not kept; bit_form is cut to its low four bits
    // before the call.
    if (!ZamhCreateLevels256(curves, bit_form & 15, pool, &status)) return status;
    return kZamhOk;
}

// Both ink and planes are read without a null test, so the caller must supply them; row, tone and
// the descriptors may be null.
ZamhStageCell* BuildStd(const ZamhPlaneDescriptor* first, const ZamhPlaneDescriptor* second, const ZamhInkRecord* ink,
                        std::uint32_t first_value, std::uint32_t second_value, const ZamhToneCallback* tone,
                        const ZamhParamRow* row, const ZamhPlaneList* planes, ZamhPool* pool, ZamhTableAccess* access,
                        std::int32_t* status) {
    if (!row || !tone) return Fail<ZamhStageCell>(status, kZamhMissing);
    ZamhColorGrid* grids[2] = {};
    const ZamhPlaneDescriptor* descriptors[2] = {first, second};
    const std::uint32_t values[2] = {first_value, second_value};
    // Stops at the first null descriptor: with only the first given, one colour table is opened,
    // and with the first null none is, even if the second is set.
    for (int d = 0; d < 2 && descriptors[d]; ++d) {
        ZamhPlaneContext* context = ZamhCreatePlaneContext(pool, descriptors[d], ink, values[d], status);
        if (!context) return nullptr;
        grids[d] = ZamhOpenColorTable(context, row->cmm_id, static_cast<std::int32_t>(ink->ink_set), pool, access, status);
        if (!grids[d]) return nullptr;
        // Seven planes need a colour table of 8 channels; any other plane count must equal the
        // channel count, so 8 planes also need 8.
        const int wanted = planes->count == 7 ? 8 : planes->count;
        if (grids[d]->channels != wanted) return Fail<ZamhStageCell>(status, kZamhBadChannels);
    }
    ZamhCurveTable* curves = ZamhLoadCurveTable(row->smb_id, planes, static_cast<std::int32_t>(ink->bit_form), pool,
                                                access, status);
    if (!curves) return nullptr;
    *status = LoadScreening(row, curves, planes, kZamhAsStored, static_cast<std::int32_t>(ink->bit_form), pool, access);
    if (*status != kZamhOk) return nullptr;
    auto* stages = ZamhPoolNew<ZamhStdStages>(pool, status);
    if (!stages) return nullptr;
    stages->blocks = static_cast<ZamhPlaneBlocks*>(ZamhPoolAlloc(pool, 64, 1, status));
    if (!stages->blocks) return nullptr;
    stages->screen = static_cast<ZamhScreenStage*>(ZamhPoolAlloc(pool, 64, 1, status));
    if (!stages->screen) return nullptr;
    stages->noise = ZamhNoiseCreate(pool, status);
    if (!stages->noise) return nullptr;
    stages->width = ink->width;
    auto* cell = ZamhPoolNew<ZamhStageCell>(pool, status);
    if (!cell || !stages->noise) return nullptr;
    cell->stages = stages;
    if (g_log) ++g_log->built_std;
    *status = kZamhOk;
    return cell;
}

ZamhStageCell* BuildMode7(const ZamhPlaneDescriptor* first, const ZamhInkRecord* ink, const ZamhToneCallback* tone,
                          const ZamhParamRow* row, const ZamhPlaneList* planes, ZamhPool* pool, ZamhTableAccess* access,
                          std::int32_t* status) {
    if (!row || !tone || !first) return Fail<ZamhStageCell>(status, kZamhMissing);
    // This method accepts a descriptor only if both reserved fields are zero and a gray block is
    // present.
    if (first->reserved0 || first->reserved1 || !first->gray_block) return Fail<ZamhStageCell>(status, kZamhBadParam);
    std::size_t size = 0;
    const std::uint8_t* file = ZamhLoadTable(access, row->cmm_id, status, &size);
    if (!file) {
        ZamhFreeTable(access);
        return nullptr;
    }
    // The size is tested first, so bytes 16 to 19 are compared only when the file has them.
    const bool version_ok = size >= 20 && (!std::memcmp(file + 16, "5000", 4) || !std::memcmp(file + 16, "5100", 4));
    // The access holds one table at a time, so this one is given back before the curve and matrix
    // loaders use the same access. The version had to be read before this, as file is not to be
    // used afterwards.
    ZamhFreeTable(access);
    if (!version_ok) return Fail<ZamhStageCell>(status, kZamhBadColorTable);
    ZamhCurveTable* curves = ZamhLoadCurveTable(row->smb_id, planes, static_cast<std::int32_t>(ink->bit_form), pool,
                                                access, status);
    if (!curves) return nullptr;
    *status = LoadScreening(row, curves, planes, kZamhArranged, static_cast<std::int32_t>(ink->bit_form), pool, access);
    if (*status != kZamhOk) return nullptr;
    auto* stages = ZamhPoolNew<ZamhMode7Stages>(pool, status);
    if (!stages) return nullptr;
    stages->noise = ZamhNoiseCreate(pool, status);
    if (!stages->noise) return nullptr;
    stages->plane_count = planes->count;
    stages->width = ink->width;
    auto* cell = ZamhPoolNew<ZamhStageCell>(pool, status);
    if (!cell || !stages->noise) return nullptr;
    cell->stages = stages;
    if (g_log) ++g_log->built_mode7;
    *status = kZamhOk;
    return cell;
}

// A band may end exactly at the width: with width 100, column 40 and count 60 pass, column 41 and
// count 60 do not. A negative sum becomes a huge unsigned number and is refused too. The noise
// moves on even for a refused band.
std::int32_t BandStd(ZamhStdStages* stages, const std::uint8_t* const*, std::uint8_t* const*, std::int64_t,
                     std::int32_t, std::int32_t count, std::int32_t column, std::int32_t, std::int32_t) {
    if (g_log) ++g_log->band_calls;
    ZamhNoiseNext(stages->noise);
    return static_cast<std::uint32_t>(count + column) > stages->width ? kZamhMissing : kZamhOk;
}

// Same range rule as BandStd and the same call counter, but a refused band gives kZamhBadBand
// instead of kZamhMissing.
std::int32_t BandMode7(ZamhMode7Stages* stages, const std::uint8_t* const*, std::uint8_t* const*, std::int64_t,
                       std::int32_t, std::int32_t count, std::int32_t column, std::int32_t, std::int32_t) {
    if (g_log) ++g_log->band_calls;
    ZamhNoiseNext(stages->noise);
    return static_cast<std::uint32_t>(count + column) > stages->width ? kZamhBadBand : kZamhOk;
}

// Filled by position, so the order must follow the fields of ZamhRoads.
const ZamhRoads kProbe = {&BuildStd, &BandStd, &BuildMode7, &BandMode7};

}  // namespace

// The returned table is static and must not be freed. A later call redirects the counts of every
// engine that uses these functions.
const ZamhRoads* ZamhProbeRoads(ZamhProbeLog* log) {
    g_log = log;
    return &kProbe;
}
