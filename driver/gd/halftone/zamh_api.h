// The bodies of the module's exports, in plain C++: the exports (Pembury) wrap them with the
// Win32 resource source of the init block's module handle; tests and tools pass any source.
#pragma once

#include <cstdint>

#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/halftone/zamh_roads.h"

// ZamhInit's body. roads may be null (no road: 19).
std::int32_t ZamhInitEngine(ZamhEngine** engine_out, std::int32_t version, const ZamhInitParam* param,
                            const ZamhTableSource* tables, const ZamhRoads* roads);
std::int32_t ZamhEndEngine(ZamhEngine* engine);
std::int32_t ZamhHalftoneEngine(ZamhEngine* engine, const ZamhRoads* roads, const std::uint8_t* const* input,
                                std::uint8_t* const* output, std::int64_t plane_stride, std::int32_t start,
                                std::int32_t count, std::int32_t column, std::int32_t line_kind, std::int32_t line);
std::int32_t ZamhPageEnd(ZamhEngine* engine);
std::int64_t ZamhEngineWorkSize(const ZamhEngine* engine);
// The free plane code of the key of a descriptor and ink record; 0 when the table cannot be read.
std::int32_t ZamhQueryColorOrder(const ZamhPlaneDescriptor* plane, const ZamhInkRecord* ink,
                                 const ZamhTableSource* tables);
std::int32_t ZamhOutColorOrder(std::uint8_t* buffer, std::int32_t capacity, std::int32_t version,
                               const ZamhInitParam* param, const ZamhTableSource* tables);
std::int32_t ZamhOutColorNum(std::int32_t ink_set);
