// Dot-set correction of the plane curves (both engines): option 514's values become weights
// per plane and dot size; each plane gets a level map that moves every level to the nominal
// level laying the same amount of ink, composed into the plane curves.
#include <cstring>

#include "driver/gd/halftone/method7/zamh_mode7.h"

namespace {

// Number under which ZamhApplyDotSet loads the dot-set table; the level curves come from the
// request's ink_id instead.
constexpr std::int32_t kDotSetTable = 991;
constexpr std::uint8_t kDotSetMagic[4] = {0x48, 0x4C, 0x3C, 0x63};
constexpr std::uint8_t kLevelCurveMagic[8] = {0xA9, 0x81, 0x55, 0x27, 0x40, 0xAA, 0x35, 0x4A};

// Component record of an engine plane.
struct Components {
  // Number of dot sizes that have indexes. It is 0 for a plane the dot-set table does not cover,
  // and BuildMap then fails if that plane's curve is in use.
  std::int32_t count;
  std::int32_t entries;      // 1 or 2 per component
  std::int32_t index[6][2];  // indexes into the values, 255: none
};

// Scratch record passed from Select to the parsers, ReadLevelCurves and BuildMap, each filling
// what the next one reads. The curves alone take 61440 bytes, so it is allocated from the pool.
struct Work {
  char micro[16];
  char ink_set_text[16];
  std::int32_t ink_set;
  std::int32_t bit_form;
  std::int32_t value_count;
  // Valid indexes end at 253, which leaves 255 free to mean that there is no value.
  std::int32_t values[254];
  Components planes[10];
  std::int32_t form;
  std::int32_t curves[10][6][256];  // form 0
  // Two points as x0, y0, x1, y1. The x values must differ, because BuildMap divides by their
  // distance.
  std::int32_t segments[10][6][4];  // form 1
  ZamhCurveFileRecord result;
};

// The zero fill and the limit of 15 characters keep the text terminated; a null input becomes an
// empty text.
void CopyText(char out[16], const char* in) {
  std::memset(out, 0, 16);
  if (in) std::strncpy(out, in, 15);
}

bool TextEquals(const std::uint8_t* name, std::size_t max, const char* text) {
  // name is zero-terminated within max bytes
  const std::size_t len = std::strlen(text);
  // The comparison includes the terminator, so a longer name that merely begins with the text does
  // not match.
  if (len + 1 > max) return false;
  return std::memcmp(name, text, len + 1) == 0;
}

// -1 bad, 1 nothing to do, 0 done.
int Select(Work* w, const ZamhDotSetRequest* r) {
  CopyText(w->micro, r->micro_text);
  CopyText(w->ink_set_text, r->ink_set_text);
  const std::uint8_t* d = r->dot_corrections;
  // The second byte holds the value count plus one, and the values start at byte 3: a byte of 7
  // means six values in bytes 3 to 8.
  const int count = static_cast<int>(d[1]) - 1;
  if (w->micro[0] == 0 || count < 1 || count > 254) return -1;
  w->value_count = count;
  bool any = false;
  for (int i = 0; i < count; ++i) {
    w->values[i] = d[3 + i];
    any = any || w->values[i] != 0;
  }
  // Corrections that are all zero ask for no change, so the tables are not even loaded.
  if (!any) return 1;
  w->ink_set = r->ink_set;
  w->bit_form = r->bit_form;
  return 0;
}

// Walks records made of a 16-bit length, a type byte and data, then turns the chosen layout into
// value indexes per plane and dot size. Returns -1 for a bad table, 1 for nothing to correct and 0
// when the planes are filled.
int ParseV1(Work* w, const std::uint8_t* t, std::size_t size, const ZamhPlaneList* planes) {
  if (size < 12) return -1;
  const int records = ZamhU16(t + 10);
  std::size_t pos = 12;
  int g = 0, v = 0, n = 0, variant = -1, high = -1;
  bool sawEnd = false, haveLayout = false, haveMicro = false;
  int p = 0, e = 0;
  std::int32_t codes[12] = {};
  std::int32_t positions[12][2] = {};
  for (int rec = 0; rec < records; ++rec) {
    if (sawEnd) return -1;  // the end record must be the last
    if (!ZamhInside(size, pos, 3)) return -1;
    const int len = ZamhU16(t + pos);
    // The length includes its own three header bytes. A smaller one would give negative data
    // lengths and, at 0, never advance.
    if (len < 3 || !ZamhInside(size, pos, static_cast<std::uint64_t>(len))) return -1;
    const int type = t[pos + 2];
    const std::uint8_t* data = t + pos + 3;
    const int dl = len - 3;
    switch (type) {
      case 0:
        // Sets the dimensions of the value array: g positions per variant, v variants and n dot
        // sizes. Later records are checked against them, so this one has to come first.
        if (len != 7 || data[0] != 1) return -1;
        g = data[1];
        v = data[2];
        n = data[3];
        break;
      case 1:
        if (len != 6 || data[0] != 2 || data[1] != 0 || data[2] != 1) return -1;
        break;
      case 2:
        if (len != n + 3) return -1;
        for (int i = 0; i < n; ++i)
          if (data[i] != i) return -1;
        break;
      case 3: {
        // Layout of one ink set: set number, zero-terminated name, plane count, entries per
        // component, then per plane an ink code followed by its positions.
        if (dl < 2) return -1;
        const int set = data[0];
        const std::uint8_t* name = data + 1;
        int nameLen = 0;
        while (nameLen < dl - 1 && name[nameLen] != 0) ++nameLen;
        // The terminator must lie within the record, since strcmp below depends on it.
        if (nameLen > 14 || nameLen >= dl - 1) return -1;
        const int at = 1 + nameLen + 1;
        if (at + 2 > dl) return -1;
        const int pp = data[at], ee = data[at + 1];
        // The limit of 12 planes is the size of the local code and position arrays.
        if (pp > 12 || (g > 0 && pp > g) || (ee != 1 && ee != 2)) return -1;
        if (at + 2 + pp * (ee + 1) > dl) return -1;
        // An empty name fits any ink-set text; otherwise both number and name must match.
        const bool nameMatches = nameLen == 0 || std::strcmp(reinterpret_cast<const char*>(name), w->ink_set_text) == 0;
        if (set != w->ink_set || !nameMatches) break;  // another ink set: skipped
        p = pp;
        e = ee;
        for (int q = 0; q < p; ++q) {
          const std::uint8_t* pe = data + at + 2 + q * (e + 1);
          codes[q] = ZamhKnownInkCode(pe[0]);
          for (int j = 0; j < e; ++j) {
            if (pe[1 + j] > 11) return -1;
            positions[q][j] = pe[1 + j];
          }
        }
        haveLayout = true;
        break;
      }
      case 4: {
        // A list of micro texts, each followed by a code byte. The first match decides, though the
        // rest of the list is still checked for its bounds.
        if (dl < 2) return -1;
        const int names = ZamhU16(data);
        int at = 2;
        for (int i = 0; i < names; ++i) {
          int l = 0;
          while (at + l < dl && data[at + l] != 0) ++l;
          if (at + l + 1 >= dl) return -1;
          const bool match = std::strcmp(reinterpret_cast<const char*>(data + at), w->micro) == 0;
          const int code = data[at + l + 1];
          at += l + 2;
          if (match && !haveMicro) {
            haveMicro = true;
            if (code == 255) return 1;  // no correction for this micro text
            // The low four bits choose the variant, the high four the dot size used by one-dot bit
            // forms: 0x21 is variant 1 and dot size 2.
            variant = code & 15;
            high = code >> 4;
            if (variant > 6) return -1;
          }
        }
        // A text missing from the list is an error, unlike one listed with code 255, which asks
        // for no correction.
        if (!haveMicro) return -1;
        break;
      }
      case 255:
        if (len != 3) return -1;
        sawEnd = true;
        break;
      default:
        return -1;
    }
    pos += static_cast<std::size_t>(len);
  }
  // Catches absent records too, because their dimensions are still 0 or the variant still -1.
  if (g < 1 || g > 12 || v < 1 || v > 6 || n < 1 || n > 6 || variant < 0 || variant >= v) return -1;
  if (!haveLayout) return 1;
  // The request must supply exactly one value for each variant, dot size and position.
  if (w->value_count != v * n * g) return -1;
  std::int32_t map[10];
  ZamhMapPlanes(map, planes, codes, p);
  const bool one = (w->bit_form & 15) == 1;
  if (one && high >= n) return -1;
  for (int q = 0; q < planes->count && q < 10; ++q) {
    Components& c = w->planes[q];
    c = Components{};
    // A plane without a layout entry keeps a count of 0.
    if (q >= p || map[q] < 0) continue;
    c.entries = e;
    c.count = one ? 1 : n;
    for (int m = 0; m < c.count; ++m) {
      const int comp = one ? high : m;
      // Values are ordered by dot size, then variant, then position. With v = 2 and g = 8, dot
      // size 1, variant 1 and position 3 give 16 + 8 + 3 = 27.
      for (int j = 0; j < 2; ++j)
        c.index[m][j] = j < e ? comp * (v * g) + variant * g + positions[map[q]][j] : 255;
    }
  }
  return 0;
}

// An offset outside the table counts as a name that was not found, 254, and not as an error.
std::int32_t FindNamed(const std::uint8_t* t, std::size_t size, std::uint64_t at, const char* text) {
  if (!ZamhInside(size, at, 1)) return 254;
  return ZamhFindNamedCode(t + at, size - at, text);
}

// Version 2 holds offsets to two name lists and a selection list. The selected data block gives
// the value indexes directly, and BuildMap checks them against the value count. The results mean
// the same as in ParseV1.
int ParseV2(Work* w, const std::uint8_t* t, std::size_t size, const ZamhPlaneList* planes) {
  if (size < 26) return -1;
  const std::int32_t micro = FindNamed(t, size, ZamhU32(t + 16), w->micro);
  const std::int32_t setCode = FindNamed(t, size, ZamhU16(t + 20), w->ink_set_text);
  const std::uint32_t list = ZamhU16(t + 24);
  if (!ZamhInside(size, list, 1)) return -1;
  const int entries = t[list];
  if (!ZamhInside(size, list + 1, 8ull * entries)) return -1;
  std::uint32_t data = 0;
  for (int i = 0; i < entries; ++i) {
    const std::uint8_t* e = t + list + 1 + 8 * i;
    // The first entry that fits wins. 255 in byte 2 or 3 accepts any micro text or ink-set text.
    if (e[0] != w->ink_set || e[1] != (w->bit_form & 0xFF)) continue;
    if (e[2] != 255 && e[2] != micro) continue;
    if (e[3] != 255 && e[3] != setCode) continue;
    data = ZamhU32(e + 4);
    // A data offset of 0 switches the correction off for this combination, even if a later entry
    // would fit.
    if (data == 0) return 1;
    break;
  }
  if (data == 0) return 1;
  std::int32_t count = 0, codes[10], comps[10];
  const std::int32_t pl = ZamhDotSetPlaneList(&count, codes, comps, w->ink_set, w->bit_form);
  // Passes on -1 for an unusable ink set and 1 for a bit form without dot-size counts.
  if (pl != 0) return pl;
  // The free plane takes its code from the engine's plane list.
  const std::int32_t freeCode = planes->free_index >= 0 && planes->free_index < 10 ? planes->codes[planes->free_index] : 255;
  for (int i = 0; i < count; ++i)
    if (codes[i] == kZamhFreePlane) codes[i] = freeCode;
  int total = 0;
  for (int i = 0; i < count; ++i) total += comps[i];
  if (!ZamhInside(size, data, 2)) return -1;
  const int stored = t[data], width = t[data + 1];
  // The block must describe exactly the dot sizes expected for all planes, or the offsets below
  // would point at another plane's indexes.
  if (stored != total || (width != 1 && width != 2)) return -1;
  if (!ZamhInside(size, data + 2, static_cast<std::uint64_t>(total) * width)) return -1;
  std::int32_t map[10];
  ZamhMapPlanes(map, planes, codes, count);
  for (int q = 0; q < planes->count && q < 10; ++q) {
    Components& c = w->planes[q];
    c = Components{};
    if (map[q] < 0 || map[q] >= count) continue;
    int start = 0;
    // Skips the indexes of the planes before this one: with sizes 3, 5, 5, 3 and width 2, the
    // third plane starts at (3 + 5) * 2 = 16.
    for (int k = 0; k < map[q]; ++k) start += comps[k] * width;
    c.count = comps[map[q]];
    c.entries = width;
    for (int m = 0; m < c.count; ++m)
      for (int j = 0; j < 2; ++j) c.index[m][j] = j < width ? t[data + 2 + start + m * width + j] : 255;
  }
  return 0;
}

// 0 or 1 (bad).
int ReadLevelCurves(Work* w, const std::uint8_t* t, std::size_t size, const ZamhPlaneList* planes) {
  // Copies a curve or a line segment per plane and dot size from the level-curve table into Work.
  // It needs the component counts of the parsed dot-set table, so it runs after the parser.
  if (size < 32 || ZamhBytesDiffer(t, kLevelCurveMagic, 8) != 0) return 1;
  if (ZamhU16(t + 8) != 1 || ZamhU16(t + 14) != 1 || ZamhU16(t + 16) != 2) return 1;
  const int P = t[18], C = t[19], form = t[20];
  if (C > 6 || (form != 0 && form != 1)) return 1;
  // One record is an ink code and C offsets, two bytes each, so C = 3 makes 8 bytes per plane.
  const std::uint64_t rec = 2 + 2ull * C;
  if (!ZamhInside(size, 32, rec * P)) return 1;
  std::int32_t codes[64] = {};
  const int usable = P > 64 ? 64 : P;
  for (int i = 0; i < usable; ++i) codes[i] = ZamhU16(t + 32 + rec * i);
  std::int32_t map[10];
  ZamhMapPlanes(map, planes, codes, usable);
  w->form = form;
  for (int q = 0; q < planes->count && q < 10; ++q) {
    const int n = w->planes[q].count;
    // The table must offer at least as many dot sizes as the dot-set table uses.
    if (n > C) return 1;
    for (int c = 0; c < n; ++c) {
      if (map[q] < 0) {
        // A plane the table does not list gets the neutral value 128, which BuildMap turns into
        // weight 0x10000, the nominal one. The segment form uses x values 1 and 2 just to keep
        // them different.
        if (form == 0)
          for (int j = 0; j < 256; ++j) w->curves[q][c][j] = 128;
        else
          w->segments[q][c][0] = 1, w->segments[q][c][1] = 128, w->segments[q][c][2] = 2, w->segments[q][c][3] = 128;
        continue;
      }
      const std::uint32_t off = ZamhU16(t + 32 + rec * map[q] + 2 + 2 * c);
      if (form == 0) {
        if (!ZamhInside(size, off, 512)) return 1;
        for (int j = 0; j < 256; ++j) w->curves[q][c][j] = ZamhU16(t + off + 2 * j);
      } else {
        if (!ZamhInside(size, off, 8)) return 1;
        for (int j = 0; j < 4; ++j) w->segments[q][c][j] = ZamhU16(t + off + 2 * j);
        if (w->segments[q][c][0] == w->segments[q][c][2]) return 1;
      }
    }
  }
  return 0;
}

// 0, or 1 when a weight cannot be formed.
int BuildMap(Work* w, const ZamhCurveTable* curves, const ZamhPlaneList* planes, std::int32_t level_count) {
  // For each level, computes the ink laid with the corrected weights and looks for the position on
  // the same curve that lays that amount with nominal weights.
  ZamhCurveFileRecord& out = w->result;
  // Map entries carry 8 fraction bits, so 256 stands for one level.
  out.fraction_bits = 8;
  for (int i = 0; i < 12; ++i) out.codes[i] = 255;
  for (int q = 0; q < planes->count && q < 10; ++q) {
    const ZamhCurvePlane& cp = curves->planes[q];
    if (cp.code == 255) continue;
    if (cp.table < 0 || cp.table >= 10) return 1;
    const ZamhDotSizeTable& D = curves->tables[cp.table];
    const Components& comp = w->planes[q];
    const int k = D.components;
    std::int32_t weights[6], nominal[6];
    for (int c = 0; c < k && c < 6; ++c) {
      if (comp.count < c + 1) return 1;
      int sum = 0, cnt = 0;
      for (int j = 0; j < comp.entries && j < 2; ++j) {
        const int idx = comp.index[c][j];
        if (idx == 255) continue;
        if (idx >= w->value_count) return 1;
        sum += w->values[idx];
        ++cnt;
      }
      // Rounded mean of the plane's values: 3 and 4 give (7 + 1) / 2 = 4. With no value at all the
      // curve is read at 0.
      const int a = cnt == 0 ? 0 : (sum + cnt / 2) / cnt;
      nominal[c] = 0x10000;
      if (w->form == 0) {
        weights[c] = (w->curves[q][c][a] + 128) * 256;
      } else if (w->form == 1) {
        const std::int32_t* s = w->segments[q][c];
        if (s[0] == s[2]) return 1;
        const std::int64_t y0 = (s[1] + 128) * 256, y1 = (s[3] + 128) * 256;
        // Follows the line through both points, also beyond them. For points (0, 128) and (100,
        // 168), a = 50 gives 65536 + 10240 * 50 / 100 = 70656.
        std::int64_t wt = y0 + (y1 - y0) * (a - s[0]) / (s[2] - s[0]);
        // The bounds are the weights of curve values 0 and 255: 128 * 256 = 0x8000 and 383 * 256 =
        // 0x17F00.
        if (wt < 0x8000) wt = 0x8000;
        if (wt > 0x17F00) wt = 0x17F00;
        weights[c] = static_cast<std::int32_t>(wt);
      } else {
        return 1;
      }
    }
    // The copy caps the component count at 6, so ZamhInkAmount cannot read past the six weights.
    ZamhDotSizeTable Dk = D;
    Dk.components = k > 6 ? 6 : k;
    auto amount = [&](std::uint32_t v, const std::int32_t* wts) { return ZamhInkAmount(v, &Dk, wts, level_count); };
    const std::int32_t* curve = cp.curve;
    std::int32_t* m = out.curves[q];
    std::int32_t h = 0;
    // lo and hi are the nominal amounts at levels h and h + 1. They carry over from one j to the
    // next, so on a rising curve the search moves on a little instead of starting again.
    std::uint32_t lo = amount(static_cast<std::uint32_t>(curve[0]), nominal);
    std::uint32_t hi = amount(static_cast<std::uint32_t>(curve[1]), nominal);
    for (int j = 0; j < 256; ++j) {
      const std::uint32_t t = amount(static_cast<std::uint32_t>(curve[j]), weights);
      bool zero = false;
      while (t < lo) {
        // Less ink than level 0 lays has no match, so the entry becomes 0.
        if (h == 0) {
          zero = true;
          break;
        }
        --h;
        hi = lo;
        lo = amount(static_cast<std::uint32_t>(curve[h]), nominal);
      }
      if (zero) {
        m[j] = 0;
        continue;
      }
      bool top = false;
      while (hi < t) {
        if (h + 1 >= 255) {  // the top: also when an earlier entry already reached it
          h = 255;
          top = true;
          break;
        }
        ++h;
        lo = hi;
        hi = amount(static_cast<std::uint32_t>(curve[h + 1]), nominal);
      }
      const std::int32_t n = top ? 255 : h;
      // When lo equals hi, the searches leave t equal to lo, so this branch also keeps the
      // division below from meeting 0.
      if (t == lo || n == 255) {
        m[j] = 256 * n;
      } else {
        const std::uint32_t d = hi - lo;
        // Above this bound 256 * (t - lo) plus half of d may not fit in 32 bits, so the divisor is
        // scaled down instead.
        if (d > 0xFF8000u) {
          const std::uint32_t d2 = d >> 8;
          m[j] = 256 * n + static_cast<std::int32_t>(((t - lo) + d2 / 2) / d2);
        } else {
          // Rounds the fraction of a level: h = 10, lo = 1000, hi = 1400 and t = 1100 give 2560 +
          // 25800 / 400 = 2624, a quarter above level 10.
          m[j] = 256 * n + static_cast<std::int32_t>((256u * (t - lo) + d / 2) / d);
        }
      }
    }
    // Set once the map is complete; planes that were skipped keep code 255.
    out.codes[q] = cp.code;
  }
  return 0;
}

}  // namespace

// The list is a count byte, then entries of a length byte, that many name bytes and a code byte.
// The first match wins, and a list that runs out of bounds gives 254 just like a missing name.
std::int32_t ZamhFindNamedCode(const std::uint8_t* list, std::size_t size, const char* text) {
  if (!list || size < 1 || !text) return 254;
  const int count = list[0];
  std::size_t at = 1;
  for (int i = 0; i < count; ++i) {
    if (!ZamhInside(size, at, 1)) return 254;
    const std::size_t k = list[at];
    // Covers the name and the code byte behind it, so both can be read once this passes.
    if (!ZamhInside(size, at + 1, k + 1)) return 254;
    if (TextEquals(list + at + 1, k, text)) return list[at + 1 + k];
    at += 1 + k + 1;
  }
  return 254;
}

// Gives the plane order and dot-size counts that ParseV2 needs to walk a data block. It returns -1
// for an unusable ink set and 1 for a bit form it has no counts for; count is set only on success.
std::int32_t ZamhDotSetPlaneList(std::int32_t* count, std::int32_t codes[10], std::int32_t comps[10],
                                 std::int32_t ink_set, std::int32_t bit_form) {
  const ZamhInkSetRow* row = ZamhInkSetRowOf(ink_set, false);
  if (!row || row->count > 10) return -1;
  const int n = row->count;
  for (int i = 0; i < n; ++i) codes[i] = row->codes[i];
  if (n >= 4) {
    const std::int32_t a = codes[0], b = codes[1], c = codes[2], d = codes[3];
    // Moves the fourth code to the front: codes 1, 2, 3, 4 become 4, 1, 2, 3.
    codes[0] = d;
    codes[1] = a;
    codes[2] = b;
    codes[3] = c;
  }
  struct Special {
    int set, form, n;
    int comps[5];
  };
  static const Special kSpecial[] = {{11, 34, 4, {3, 5, 5, 3}},       {11, 66, 4, {3, 6, 6, 3}},
                                     {25, 34, 5, {3, 5, 5, 3, 3}},    {25, 66, 5, {3, 6, 6, 3, 3}},
                                     {28, 34, 5, {3, 5, 5, 3, 3}},    {28, 66, 5, {3, 6, 6, 3, 3}}};
  bool found = false;
  for (const Special& s : kSpecial) {
    if (s.set == ink_set && s.form == bit_form) {
      for (int i = 0; i < n; ++i) comps[i] = i < s.n ? s.comps[i] : 0;
      found = true;
      break;
    }
  }
  if (!found) {
    // Outside the special combinations all planes have the same number of dot sizes, 1 for bit
    // form 1 and 3 for bit form 2.
    const int each = bit_form == 1 ? 1 : bit_form == 2 ? 3 : 0;
    if (each == 0) return 1;
    for (int i = 0; i < n; ++i) comps[i] = each;
  }
  // A plane has room for six dot sizes in the component record.
  for (int i = 0; i < n; ++i)
    if (comps[i] > 6) return -1;
  *count = n;
  return 0;
}

// Adds up dot share times weight times dot volume over the components. The level has 16 bits: with
// 511 levels the top 9 select the row and 7 are the fraction, so v = 1000 is row 7 plus 104/128.
std::uint32_t ZamhInkAmount(std::uint32_t v, const ZamhDotSizeTable* D, const std::int32_t* weights,
                            std::int32_t level_count) {
  const int b = level_count == 511 ? 9 : 8;
  std::uint32_t i = v >> (16 - b), f = v & ((1u << (16 - b)) - 1);
  const std::uint32_t last = static_cast<std::uint32_t>(level_count - 1);
  // Nine bits can reach 511, one past the last row. The last row has no successor, so it is used
  // without interpolation.
  if (i >= last) {
    if (i > last) f = 0;
    i = last;
  }
  std::uint32_t amount = 0;
  for (int c = 0; c < D->components; ++c) {
    std::int32_t value = D->rows[i][c];
    if (f != 0 && i != last) value += ((D->rows[i + 1][c] - value) * static_cast<std::int32_t>(f)) >> (16 - b);
    // Dropping 8 bits before multiplying by the volume leaves headroom in 32 bits: 4080 at weight
    // 0x10000 becomes 1044480.
    amount += ((static_cast<std::uint32_t>(value) * static_cast<std::uint32_t>(weights[c])) >> 8) *
              static_cast<std::uint32_t>(D->volumes[c]);
  }
  return amount;
}

// Picks the values, finds their indexes, reads the level curves, builds the map and composes it.
// The plane curves change only in the last step, so a failure leaves them as they were.
std::int32_t ZamhApplyDotSet(ZamhCurveTable* curves, const ZamhDotSetRequest* r, ZamhPool* pool,
                             ZamhTableAccess* access, std::int32_t level_count) {
  if (!r || r->ink_id == -1 || !r->dot_corrections) return kZamhOk;
  if (!curves || !pool || !access || !r->planes) return kZamhMissing;
  std::int32_t status = kZamhOk;
  Work* w = ZamhPoolNew<Work>(pool, &status);
  if (!w) return status;
  // Every exit after the allocation goes through this, which frees the work record and passes the
  // status on.
  auto done = [&](std::int32_t s) {
    ZamhPoolFree(pool, w);
    return s;
  };
  const int sel = Select(w, r);
  if (sel < 0) return done(kZamhBadParam);
  if (sel == 1) return done(kZamhOk);
  std::size_t size = 0;
  const std::uint8_t* t = ZamhLoadTable(access, kDotSetTable, &status, &size);
  if (!t) return done(status);
  int parsed = -1;
  if (size >= 10 && ZamhBytesDiffer(t, kDotSetMagic, 4) == 0) {
    const int version = ZamhU16(t + 8);
    if (version == 1) parsed = ParseV1(w, t, size, r->planes);
    else if (version == 2) parsed = ParseV2(w, t, size, r->planes);
  }
  // The parsers have copied what they need into the work record, so the table can go before its
  // result is examined.
  ZamhFreeTable(access);
  if (parsed < 0) return done(kZamhBadDotSet);
  if (parsed == 1) return done(kZamhOk);
  const std::uint8_t* lc = ZamhLoadTable(access, r->ink_id, &status, &size);
  if (!lc) return done(status);
  // BuildMap runs only if the level curves were read, since it would otherwise use unfilled
  // curves.
  const int bad = ReadLevelCurves(w, lc, size, r->planes) || BuildMap(w, curves, r->planes, level_count);
  ZamhFreeTable(access);
  if (bad) return done(kZamhBadLevelCurve);
  ZamhApplyCurveFile(curves->planes, &w->result, curves->plane_count);
  return done(kZamhOk);
}
