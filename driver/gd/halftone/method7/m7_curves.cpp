// Curve table of the method-7 engine: dot-size tables of 511 levels, read through reader
// callbacks of its own and widened from 256 samples where the table holds only those.
#include "driver/gd/halftone/method7/zamh_mode7.h"

namespace {

// The store and smooth callbacks return 0 for success, so the constant 1 reports failure for any
// version-2 table.
std::int32_t RefuseV2(ZamhCurveTable*, const std::uint8_t*, std::size_t, const ZamhPlaneList*,
                      const ZamhCurveCallbacks*) {
  return 1;
}

}  // namespace

// Copies samples of one or two bytes into the rows of each dot-size table. Every section is
// checked before it is read, but tables stored before a bad one stay written.
std::int32_t ZamhStoreInkColumns(ZamhCurveTable* table, const ZamhCurveSections* sections, std::int32_t level_count) {
  if (!table || !sections) return 1;
  if (sections->layout != 0 && sections->layout != 1) return 1;
  // The rows go from 0 to 510, so a count of 512 is cut to 511 and the last level gets no row.
  const int levels = level_count == 512 ? 511 : level_count;
  if (levels < 1 || levels > 511) return 1;
  for (int k = 0; k < table->table_count && k < 10; ++k) {
    ZamhDotSizeTable& d = table->tables[k];
    const ZamhCurveSection& s = sections->tables[k];
    if (!s.samples || (s.width != 1 && s.width != 2) || !d.rows) return 1;
    const int n = d.components;
    if (n < 1 || n > 6) return 1;
    // The product is 64-bit and covers the whole section: 511 levels of 3 two-byte components need
    // 3066 bytes. The reads below have no check of their own.
    if (static_cast<std::uint64_t>(levels) * n * s.width > s.available) return 1;
    const std::uint8_t* p = s.samples;
    auto next = [&]() -> std::int32_t {
      const std::int32_t v = s.width == 1 ? p[0] : ZamhU16(p);
      p += s.width;
      return v;
    };
    // Layout 1 stores all levels of one component before the next; layout 0 stores all components
    // of one level together.
    if (sections->layout == 1) {
      for (int c = 0; c < n; ++c)
        for (int l = 0; l < levels; ++l) d.rows[l][c] = next();
    } else {
      for (int l = 0; l < levels; ++l)
        for (int c = 0; c < n; ++c) d.rows[l][c] = next();
    }
  }
  return 0;
}

// Fills one component, moving step bytes per sample, and returns the position after the last step
// so that a caller can go on from there. It checks no bounds: rows and samples must cover count
// entries.
const std::uint8_t* ZamhReadColumn16(ZamhLevelRow* rows, const std::uint8_t* samples, std::int32_t count,
                                     std::int32_t component, std::int32_t step) {
  for (std::int32_t i = 0; i < count; ++i) {
    rows[i][component] = ZamhU16(samples);
    samples += step;
  }
  return samples;
}

// Widens 256 levels to 511 in place: old level m moves to row 2m and row 2m + 1 gets the mean of
// its neighbours. Each table must have room for 511 rows.
std::int32_t ZamhSmoothInkTable(ZamhCurveTable* table) {
  if (!table) return 1;
  for (int k = 0; k < table->table_count && k < 10; ++k) {
    ZamhDotSizeTable& d = table->tables[k];
    if (!d.rows) return 1;
    const int n = d.components < 0 ? 0 : (d.components > 6 ? 6 : d.components);
    ZamhLevelRow* r = d.rows;  // old level m sits at row m until it is moved
    for (int c = 0; c < 6; ++c) r[510][c] = r[255][c];
    // Running downwards is what makes this work in place: rows 2m and 2m + 1 never lie below m, so
    // the lower old levels are still intact when their turn comes.
    for (int m = 254; m >= 0; --m) {
      std::int32_t oldm[6], oldm1[6];
      for (int c = 0; c < 6; ++c) {
        oldm[c] = r[m][c];
        // old[m + 1] now sits at row 2(m + 1) (moved in the step before), or at 510 for m = 254
        oldm1[c] = r[2 * (m + 1)][c];
      }
      std::int64_t sum2m = 0, sumOdd = 0;
      for (int c = 0; c < 6; ++c) {
        r[2 * m][c] = oldm[c];
        // The mean is rounded down: neighbours 100 and 105 give 102. Unused components repeat the
        // lower level.
        r[2 * m + 1][c] = c < n ? static_cast<std::int32_t>((static_cast<std::uint32_t>(oldm[c]) +
                                                             static_cast<std::uint32_t>(oldm1[c])) / 2)
                                : oldm[c];
      }
      for (int c = 0; c < n; ++c) {
        sum2m += r[2 * m][c];
        sumOdd += r[2 * m + 1][c];
      }
      // Rounding down can leave the odd row one unit short. Levels (5, 3) and (4, 3) give (4, 3),
      // with sums 8 and 7, so the row is set back to (5, 3).
      if (sum2m == sumOdd + 1)
        for (int c = 0; c < 6; ++c) r[2 * m + 1][c] = r[2 * m][c];
    }
  }
  return 0;
}

// The slots are positional: store, column reader, smoothing, version 2. ZamhReadInkTable hands
// them to the tagged-table reader.
const ZamhCurveCallbacks kZamhMode7CurveCallbacks = {&ZamhStoreInkColumns, &ZamhReadColumn16, &ZamhSmoothInkTable,
                                                     &RefuseV2};

// Allocates the rows first, because the callbacks write into them and refuse a table without rows.
// Once the stored table is loaded, every way out releases it; on success the status of that
// release is the result.
std::int32_t ZamhReadInkTable(ZamhCurveTable* table, std::int32_t smb_id, const ZamhPlaneList* planes,
                              std::int32_t bit_form, ZamhPool* pool, ZamhTableAccess* access) {
  if (!table || !planes || !pool || !access) return kZamhMissing;
  std::int32_t status = ZamhAllocCurveRows(table, 511, pool);
  if (status != kZamhOk) return status;
  std::size_t size = 0;
  const std::uint8_t* stored = ZamhLoadTable(access, smb_id, &status, &size);
  if (!stored) return status;
  std::int32_t r = ZamhReadTaggedTable(table, stored, size, planes, &kZamhMode7CurveCallbacks);
  // The reader's own code is dropped, so callers see one error for any malformed table.
  if (r != kZamhOk) {
    ZamhFreeTable(access);
    return kZamhBadCurveTable;
  }
  if (!ZamhReduceComponents(table, bit_form, 511)) {
    ZamhFreeTable(access);
    return kZamhBadCurveTable;
  }
  return ZamhFreeTable(access);
}
