// The table readers on arbitrary bytes: colour table, curve table, threshold matrices and
// matrix offsets, each given exactly the input (every read must stay inside it).
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/gd/halftone/zamh_color.h"
#include "driver/gd/halftone/zamh_curve.h"
#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/halftone/zamh_levels.h"
#include "driver/gd/halftone/zamh_matrix.h"
#include "driver/gd/halftone/zamh_memory_tables.h"
#include "driver/gd/halftone/zamh_tables.h"

namespace {
constexpr std::uint32_t kZamhFuzzExpandedCap = 8192;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int32_t status = 0;
    ZamhPool* pool = ZamhPoolCreate(&status);
    if (!pool) return 0;
    // A container's expanded size is capped at 8 KB (sizes the container refuses stay as they
    // are): the stream reads zeros past its end, so a short input could otherwise make the table
    // loaders expand up to 32 MB of them, and a run would take seconds.
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() >= 16 && ZamhBytesDiffer(bytes.data(), kZamhContainerMagic, 7) == 0) {
        const std::uint32_t expanded = ZamhU32(bytes.data() + 12);
        if (expanded > kZamhFuzzExpandedCap && expanded <= kZamhMaxExpandedSize)
            for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<std::uint8_t>(kZamhFuzzExpandedCap >> (8 * i));
    }
    ZamhPlaneList planes{};
    ZamhInkSetInfo(&planes, size % 2 ? 9 : 0, 0, false);

    ZamhPlaneContext context{};
    context.document_key = size % 3 == 0 ? 2 : 0;
    ZamhColorGrid grid{};
    ZamhAdjustRecord adjust{};
    ZamhLoadColorTable(&grid, &adjust, &context, planes.count == 1 ? 0 : 9, bytes.data(), bytes.size(), pool);

    ZamhCurveTable curves{};
    if (ZamhAllocCurveRows(&curves, 256, pool) == 0 &&
        ZamhReadTaggedTable(&curves, bytes.data(), bytes.size(), &planes, &kZamhStandardCurveCallbacks) == 0 &&
        ZamhReduceComponents(&curves, 2, 256)) {
        ZamhCreateLevels256(&curves, 2, pool, &status);
    }

    ZamhMatrix matrix{};
    std::int32_t offsets[10][2] = {};
    ZamhLoadMatrix(&matrix, offsets, bytes.data(), bytes.size(), 8, size % 2 ? kZamhArranged : kZamhAsStored, pool);

    ZamhMemoryTables tables;
    tables.Put(400, bytes);
    tables.Put(401, bytes);
    ZamhTableAccess* access = ZamhOpenTables(pool, &tables, &status);
    if (access) {
        ZamhMatrixSet* set = ZamhCreateMatrixSet(300, 8, kZamhAsStored, pool, access, &status);
        if (set) ZamhLoadMatrixOffsets(set, 301, 8, access);
        ZamhCloseTables(access);
    }
    std::vector<std::uint8_t> image(bytes);
    std::map<std::uint32_t, std::vector<std::uint8_t>> found;
    ZamhReadPeResources(image.data(), image.size(), 2000, &found);
    ZamhPoolDestroy(pool);
    return 0;
}
