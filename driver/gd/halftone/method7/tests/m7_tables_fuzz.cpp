// Fuzz target: the method-7 engine's table readers on arbitrary bytes. The first byte picks the
// reader: ink table file (versions 5000 and 5100), or the dot-set step with the rest split
// into a dot-set table and a level-curve table. Every read must stay inside the bytes given.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "driver/gd/halftone/method7/zamh_mode7.h"
#include "driver/gd/halftone/zamh_memory_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int which = data[0] % 3;
  std::vector<std::uint8_t> body(data + 1, data + size);
  if (which < 2) {
    auto ctx = std::make_unique<ZamhMode7Context>();
    ZamhParseInkTable(&ctx->ink, ctx.get(), body.data(), body.size(), which == 0 ? 5000 : 5100);
    return 0;
  }
  const std::size_t half = body.size() / 2;
  ZamhMemoryTables tables;
  tables.PutTable(991, std::vector<std::uint8_t>(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(half)));
  tables.PutTable(40, std::vector<std::uint8_t>(body.begin() + static_cast<std::ptrdiff_t>(half), body.end()));
  std::int32_t status = 0;
  ZamhPool* pool = ZamhPoolCreate(&status);
  if (!pool) return 0;
  ZamhTableAccess* access = ZamhOpenTables(pool, &tables, &status);
  ZamhPlaneList planes{};
  ZamhInkSetInfo(&planes, 9, 0, false);
  std::vector<std::int32_t> rows(511 * 6, 100);
  auto curves = std::make_unique<ZamhCurveTable>();
  *curves = ZamhCurveTable{};
  curves->plane_count = 8;
  curves->table_count = 1;
  curves->level_count = 256;
  for (int i = 0; i < 8; ++i) {
    curves->planes[i].code = planes.codes[i];
    for (int j = 0; j < 256; ++j) curves->planes[i].curve[j] = j * 256;
  }
  curves->tables[0].components = 3;
  curves->tables[0].rows = reinterpret_cast<ZamhLevelRow*>(rows.data());
  for (int l = 0; l < 511; ++l)
    for (int c = 0; c < 3; ++c) curves->tables[0].rows[l][c] = l * (c + 1);
  curves->tables[0].volumes[0] = 3;
  curves->tables[0].volumes[1] = 5;
  curves->tables[0].volumes[2] = 7;
  // Option 514: 24 values taken from the input's first bytes (never all zero).
  std::vector<std::uint8_t> option = {0, 25, 0};
  for (int i = 0; i < 24; ++i) option.push_back(static_cast<std::uint8_t>(1 + (i < static_cast<int>(size) ? data[i] % 200 : 0)));
  const ZamhDotSetRequest request{40, option.data(), nullptr, "S9", "MX", &planes, 9, (data[1] & 1) ? 1 : 2};
  ZamhApplyDotSet(curves.get(), &request, pool, access, (data[1] & 2) ? 511 : 256);
  ZamhCloseTables(access);
  ZamhPoolDestroy(pool);
  return 0;
}
