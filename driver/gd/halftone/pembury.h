// The exports of the halftoning module (Pembury.dll / Pembury32.dll), bound by ordinal:
//   1 ZamhInit, 2 ZamhEnd, 3 Halftone, 4 HalftonePageEnd, 5 ZamhWorkSize,
//   6 HalftoneOutColorOrder, 7 HalftoneOutColorNum; the same functions again as A_<name> at
//   8 A_ZamhEnd, 9 A_ZamhInit, 10 A_ZamhWorkSize, 11 A_Halftone, 12 A_HalftoneOutColorNum,
//   13 A_HalftoneOutColorOrder, 14 A_HalftonePageEnd.
// Calling convention: __cdecl in the x86 build (the platform default).
#pragma once

#include <cstdint>

#include "driver/gd/halftone/zamh_engine.h"

#if defined(_WIN32) && !defined(_WIN64)
#define ZAMH_CALL __cdecl
#else
#define ZAMH_CALL
#endif

extern "C" {
using ZamhInitFn = std::int32_t(ZAMH_CALL*)(ZamhEngine** engine_out, std::int32_t version, const ZamhInitParam* param);
using ZamhEndFn = std::int32_t(ZAMH_CALL*)(ZamhEngine* engine);
using HalftoneFn = std::int32_t(ZAMH_CALL*)(ZamhEngine* engine, const std::uint8_t* const* input,
                                             std::uint8_t* const* output, std::int64_t plane_stride,
                                             std::int32_t start, std::int32_t count, std::int32_t column,
                                             std::int32_t line_kind, std::int32_t line, std::int32_t unused,
                                             std::int64_t unused2);
using HalftonePageEndFn = std::int32_t(ZAMH_CALL*)(ZamhEngine* engine);
using ZamhWorkSizeFn = std::int64_t(ZAMH_CALL*)(ZamhEngine* engine);
using HalftoneOutColorOrderFn = std::int32_t(ZAMH_CALL*)(std::uint8_t* buffer, std::int32_t capacity,
                                                          std::int32_t version, const ZamhInitParam* param);
using HalftoneOutColorNumFn = std::int32_t(ZAMH_CALL*)(std::int32_t ink_set);
}
