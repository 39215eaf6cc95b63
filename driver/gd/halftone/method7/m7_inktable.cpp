// Ink table file of the method-7 engine: total-ink limit, ink levels and toning control.
#include <cstring>

#include "driver/gd/halftone/method7/zamh_mode7.h"

namespace {

// Reads the ink table file into the context and the ink table, checking bounds before it copies
// from a section. ZamhParseInkTable walks a directory of tagged offsets, takes the ink limit and
// the level table itself, and passes the toning section to ZamhParseToneControl, which relies on
// the small range and point readers. A failure can leave fields from earlier sections already
// written, so the results count only with kZamhOk.
bool Tag(const std::uint8_t* p, const char* t) { return std::memcmp(p, t, 4) == 0; }

}  // namespace

// The file gives the high end first, while range is stored as low, high. Only 75 followed by -75
// is accepted.
std::int32_t ZamhCheckPair75(std::int32_t range[2], std::int16_t first, std::int16_t second) {
  range[0] = second;
  range[1] = first;
  return first == 75 && second == -75 ? kZamhOk : kZamhBadColorTable;
}

std::int32_t ZamhReadRange4(std::int32_t out[4], const std::uint8_t* data, const std::int32_t range[2]) {
  for (int i = 0; i < 4; ++i) {
    const std::int32_t v = ZamhI16(data + 2 * i);
    // Both ends are allowed: with a range of -75 to 75, the value 75 passes and 76 fails.
    if (v < range[0] || v > range[1]) return kZamhBadColorTable;
    out[i] = v;
  }
  return kZamhOk;
}

std::int32_t ZamhReadPointSet(std::int32_t out[6], std::int32_t mode, const std::uint8_t* data) {
  for (int i = 0; i < 6; ++i) out[i] = ZamhI16(data + 2 * i);
  // Modes 1 and 2 require the third value to be zero; other modes take it as it comes.
  if ((mode == 1 || mode == 2) && out[2] != 0) return kZamhBadColorTable;
  return kZamhOk;
}

std::int32_t ZamhParseToneControl(ZamhToningControl* c, const std::uint8_t* sec, std::size_t size) {
  if (size < 8) return kZamhBadColorTable;
  const int n = sec[5];
  if (sec[6] != 4 || n > 10) return kZamhBadColorTable;
  // The section holds 8 header bytes, n category bytes, 12 bytes of limit pairs, n records of 8
  // bytes and n of 12. For n = 3 that is 83 bytes, with range records from 23 and point records
  // from 47.
  if (!ZamhInside(size, 0, 20 + 9 * static_cast<std::uint64_t>(n) + 12 * static_cast<std::uint64_t>(n)))
    return kZamhBadColorTable;
  c->percentage_mode = sec[7];
  const std::uint8_t* cat = sec + 8;
  const std::uint8_t* pairs = sec + 8 + n;
  if (ZamhCheckPair75(c->range_x, ZamhI16(pairs), ZamhI16(pairs + 2)) != kZamhOk ||
      ZamhCheckPair75(c->range_y, ZamhI16(pairs + 4), ZamhI16(pairs + 6)) != kZamhOk ||
      ZamhCheckPair75(c->range_z, ZamhI16(pairs + 8), ZamhI16(pairs + 10)) != kZamhOk)
    return kZamhBadColorTable;
  auto passedOver = [](int k) { return k <= 2 || k == 7 || k == 11 || k == 14 || k == 15; };
  // Passed-over categories still occupy a record, so the source offset uses i while the
  // destination uses k - 3. Categories 3, 4 and 5 are checked against z, x and y in that order.
  for (int i = 0; i < n; ++i) {
    const int k = cat[i];
    if (k >= 3 && k <= 5) {
      const std::int32_t* range = k == 3 ? c->range_z : k == 4 ? c->range_x : c->range_y;
      if (ZamhReadRange4(c->range_points[k - 3], sec + 20 + n + 8 * i, range) != kZamhOk) return kZamhBadColorTable;
    } else if (!passedOver(k)) {
      return kZamhBadColorTable;
    }
  }
  for (int i = 0; i < n; ++i) {
    const int k = cat[i];
    if (k >= 3 && k <= 5) {
      if (ZamhReadPointSet(c->curve_points[k - 3], c->percentage_mode, sec + 20 + 9 * n + 12 * i) != kZamhOk)
        return kZamhBadColorTable;
    } else if (!passedOver(k)) {
      return kZamhBadColorTable;
    }
  }
  return kZamhOk;
}

std::int32_t ZamhParseInkTable(ZamhInkTable* ink, ZamhMode7Context* ctx, const std::uint8_t* file, std::size_t size,
                               std::int32_t version) {
  if (!ink || !ctx || !file || size < 24) return kZamhBadColorTable;
  const std::uint32_t count = ZamhU32(file + 20);
  // The whole directory must lie inside the file before an entry is read; the 64-bit product
  // cannot wrap for a huge count.
  if (!ZamhInside(size, 24, 8ull * count)) return kZamhBadColorTable;
  for (std::uint32_t e = 0; e < count; ++e) {
    const std::uint8_t* entry = file + 24 + 8 * e;
    const std::uint32_t off = ZamhU32(entry + 4);
    // This keeps the subtraction below from wrapping and leaves at least one byte in the section.
    if (off >= size) return kZamhBadColorTable;
    const std::uint8_t* sec = file + off;
    const std::size_t left = size - off;
    if (Tag(entry, "inkd")) {
      if (version == 5000) {
        if (!ZamhInside(left, 26, 2)) return kZamhBadColorTable;
        ctx->ink_limit = ZamhU16(sec + 26);
      } else {
        if (left < 6) return kZamhBadColorTable;
        const int k = sec[5];
        if (!ZamhInside(left, 6, 3ull * k)) return kZamhBadColorTable;
        bool found = false;
        // Id bytes come first and their 16-bit values follow in the same order. With k = 4 and id
        // 20 at i = 2, the limit is read at 6 + 4 + 4 = 14. The first match wins.
        for (int i = 0; i < k; ++i) {
          if (sec[6 + i] == 20) {
            ctx->ink_limit = ZamhU16(sec + 6 + k + 2 * i);
            found = true;
            break;
          }
        }
        if (!found) return kZamhBadColorTable;
      }
    } else if (Tag(entry, "abwp")) {
      if (left < 15) return kZamhBadColorTable;
      const int c = sec[5];
      const int m = ZamhU16(sec + 7);
      const int g = ZamhU16(sec + 9);
      const int scale = sec[12];
      // These limits must hold before copying starts: scale indexes the four entries of kFull, and
      // c and m decide how many codes and values are written.
      if (g == 0 || scale > 3 || c > 10 || m > 256) return kZamhBadColorTable;
      static const std::int32_t kFull[4] = {4080, 4095, 255, 65280};
      // The m bytes between the codes and the values are stepped over unread. With c = 4 and m =
      // 17, the values start at 36 and take 136 bytes.
      const std::uint64_t first = 15ull + c + m;
      if (!ZamhInside(left, 15, static_cast<std::uint64_t>(c)) || !ZamhInside(left, first, 2ull * m * c))
        return kZamhBadColorTable;
      ctx->table_gamma = g;
      ctx->full_scale = kFull[scale];
      ink->channels = c;
      ink->levels = m;
      for (int i = 0; i < c; ++i) ink->codes[i] = sec[15 + i];
      for (int i = 0; i < m * c; ++i) ink->values[i] = ZamhU16(sec + first + 2 * i);
    } else if (Tag(entry, "ctcn")) {
      if (ZamhParseToneControl(&ctx->toning, sec, left) != kZamhOk) return kZamhBadColorTable;
    }
  }
  return kZamhOk;
}
