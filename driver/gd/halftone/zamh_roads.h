// The two engine roads: construction (ZamhBuildStd / ZamhBuildMode7) and band entry
// (ZamhHalftoneStd / ZamhHalftoneMode7). They live in the standard/ and method7/ libraries;
// the frame reaches them through a ZamhRoads table, so the module links and answers (with
// status 19 from ZamhInit and 8 from Halftone) when a road is not built in.
#pragma once

#include <cstdint>

#include "driver/gd/halftone/zamh_engine.h"

// Standard engine (kind 0).
ZamhStageCell* ZamhBuildStd(const ZamhPlaneDescriptor* first, const ZamhPlaneDescriptor* second,
                            const ZamhInkRecord* ink, std::uint32_t first_value, std::uint32_t second_value,
                            const ZamhToneCallback* tone, const ZamhParamRow* row, const ZamhPlaneList* planes,
                            ZamhPool* pool, ZamhTableAccess* access, std::int32_t* status);
std::int32_t ZamhHalftoneStd(ZamhStdStages* stages, const std::uint8_t* const* input, std::uint8_t* const* output,
                             std::int64_t plane_stride, std::int32_t start, std::int32_t count,
                             std::int32_t column, std::int32_t line_kind, std::int32_t line);

// Method-7 engine (kind 1).
ZamhStageCell* ZamhBuildMode7(const ZamhPlaneDescriptor* first, const ZamhInkRecord* ink,
                              const ZamhToneCallback* tone, const ZamhParamRow* row, const ZamhPlaneList* planes,
                              ZamhPool* pool, ZamhTableAccess* access, std::int32_t* status);
std::int32_t ZamhHalftoneMode7(ZamhMode7Stages* stages, const std::uint8_t* const* input, std::uint8_t* const* output,
                               std::int64_t plane_stride, std::int32_t start, std::int32_t count,
                               std::int32_t column, std::int32_t line_kind, std::int32_t line);

struct ZamhRoads {
    decltype(&ZamhBuildStd) build_std;
    decltype(&ZamhHalftoneStd) halftone_std;
    decltype(&ZamhBuildMode7) build_mode7;
    decltype(&ZamhHalftoneMode7) halftone_mode7;
};

// The roads linked into this binary (target kv_halftone_engine): null entries for roads whose
// library is not part of the build.
const ZamhRoads* ZamhLinkedRoads();
