// Class tables: for every 4 x 2 cell of a matrix and every input level, the class the level
// falls in, and for every class the dot codes of the cell's eight pixels.
#include <cstring>

#include "driver/gd/halftone/standard/screener.h"

namespace zamh_std {

namespace {

// Packed configuration of level v: nibble 0 counts the pixels with any dot, nibble m + 1 the
// pixels whose dot is of size m (the largest size in the highest nibble).
std::uint32_t Configuration(const std::uint32_t* t, const std::uint32_t* lv, int components) {
  std::uint32_t k = 0;
  if (components == 1) {
    // The count stops at the first threshold not below the level, so it is right only when the
    // cell's eight thresholds rise.
    for (int j = 0; j < 8 && t[j] < lv[0]; ++j) ++k;
    return k;
  }
  // Thresholds 10, 20, 30 and up with levels 25, 15, 5 give m = 1 for the first pixel and m = 0
  // for the second, so k = 0x101 + 0x011 = 0x112. At most eight pixels are added, so no nibble
  // carries into the next.
  for (int j = 0; j < 8; ++j) {
    int m = components - 1;
    while (m >= 0 && !(t[j] < lv[m])) --m;
    if (m < 0) break;
    k += (1u << (4 * (m + 1))) | 1u;
  }
  return k;
}

// Hands out dot codes by rank: the lowest ranks take the largest size, the next ones the size
// below, and ranks past the total get 0. Pixel 0 sits in the highest bits of its field.
std::uint32_t CodeWord(std::uint32_t k, const std::uint32_t* ranks, int components) {
  std::uint32_t word = 0;
  if (components == 1) {
    for (int p = 0; p < 8; ++p)
      if (ranks[p] < k) word |= 1u << (7 - p);
    return word;
  }
  auto nib = [&](int i) { return static_cast<int>((k >> (4 * i)) & 15u); };
  if (components == 3) {
    const int n3 = nib(3), n2 = nib(2), n1 = nib(1);
    for (int p = 0; p < 8; ++p) {
      const int r = static_cast<int>(ranks[p]);
      // For k = 0x112 the counts are n3 = 0, n2 = 1, n1 = 1, so rank 0 gets code 2, rank 1 code 1
      // and the rest 0.
      const std::uint32_t code = r < n3 ? 3 : r < n3 + n2 ? 2 : r < n3 + n2 + n1 ? 1 : 0;
      word |= code << (14 - 2 * p);
    }
    return word;
  }
  // Five or six components: two codes per rank (own output, extra output).
  static const std::uint32_t kOwn[7] = {3, 2, 1, 0, 0, 0, 0};
  static const std::uint32_t kExtra[7] = {3, 3, 3, 3, 2, 1, 0};
  // With five components the first count is 0, so category 0 is passed over and the codes start at
  // own 2, extra 3. Category 6 is a pixel without a dot.
  const int counts[6] = {components == 6 ? nib(6) : 0, nib(5), nib(4), nib(3), nib(2), nib(1)};
  for (int p = 0; p < 8; ++p) {
    const int r = static_cast<int>(ranks[p]);
    int cat = 0, upto = counts[0];
    while (cat < 6 && r >= upto) {
      ++cat;
      if (cat < 6) upto += counts[cat];
    }
    word |= kOwn[cat] << (30 - 2 * p) | kExtra[cat] << (14 - 2 * p);
  }
  return word;
}

// Bounds the class changes of a cell so that the 256-entry work arrays and the 8-bit class numbers
// hold whatever classMax is. With the classMax values of ZamhBuildClassTables the classMax - 1
// test is reached first.
int ChangeLimit(int components) {
  switch (components) {
    case 5: return 191;
    case 6: return 223;
    default: return 127;
  }
}

}  // namespace

// Finds, per cell, the levels where the configuration rises, by testing every second level and
// looking one level back on a rise. Returns 1 for an unsupported component count or when a cell
// needs more classes than fit.
int ZamhClassTable(ZamhClassRecord* rec, const MatrixView& m, const LevelView& lv) {
  const int comps = lv.components;
  if (comps != 1 && comps != 3 && comps != 5 && comps != 6) return 1;
  const int cells = m.cellsAcross * m.cellsDown;
  const int limit = ChangeLimit(comps);
  for (int c = 0; c < cells; ++c) {
    const std::uint32_t* t = m.thresholds + 8 * c;
    const std::uint32_t* ranks = m.ranks + 8 * c;
    int boundary[256];
    std::uint32_t config[256];
    int changes = 0;
    auto record = [&](int b, std::uint32_t k) {
      if (changes >= limit || changes >= rec->classMax - 1) return false;
      boundary[changes] = b;
      config[changes] = k;
      ++changes;
      return true;
    };
    enum { kScan, kRefine, kFinal } state = kScan;
    std::uint32_t prev = 0, held = 0;
    int i = 2;
    while (i <= 255) {
      const std::uint32_t k = Configuration(t, lv.levels + 6 * i, comps);
      if (state == kScan) {
        if (k > prev) {
          // The rise lies at i or at i - 1, so i - 1 is tested next; held keeps the configuration
          // of i for the first case.
          held = k;
          state = kRefine;
          i = i - 1;
          continue;
        }
      } else {
        if (k > prev) {
          // A boundary is the last level of the old class. For a rise at level 5 the scan stops at
          // 6, steps back to 5 and records 4; for a rise at 6 it records 5 and goes on from 8.
          if (!record(i - 1, k)) return 1;
          prev = k;
          state = kScan;
        } else if (state == kFinal) {
          break;
        } else {
          if (!record(i, held)) return 1;
          prev = held;
          state = kScan;
          i = i + 1;
        }
      }
      // A step of two from 254 would pass over 255, so that level is tested on its own.
      if (i == 254) {
        state = kFinal;
        i = 253;
      }
      i += 2;
    }
    std::uint8_t* map = rec->classMap + 256 * c;
    std::uint32_t* words = rec->codeWords + static_cast<std::size_t>(rec->classMax) * c;
    int cls = 0;
    for (int v = 0; v < 256; ++v) {
      while (cls < changes && v > boundary[cls]) ++cls;
      map[v] = static_cast<std::uint8_t>(cls);
    }
    // Class 0 has no dots, and level 0 always falls in it because no boundary is below 0.
    words[0] = 0;
    for (int k = 0; k < changes; ++k) words[k + 1] = CodeWord(config[k], ranks, comps);
    if (rec->levelCodes) {
      std::uint16_t* codes = rec->levelCodes + 256 * c;
      for (int v = 0; v < 256; ++v) codes[v] = static_cast<std::uint16_t>(words[map[v]]);
    }
  }
  rec->cellsAcross = m.cellsAcross;
  rec->cellsDown = m.cellsDown;
  rec->cellWidth = m.cellWidth;
  rec->cellHeight = m.cellHeight;
  rec->horizontalShift = static_cast<std::int32_t>(m.horizontalShift);
  rec->verticalShift = static_cast<std::int32_t>(m.verticalShift);
  return 0;
}

int ZamhScreenFlags(int planes) {
  switch (planes) {
    case 1: case 4: case 5: case 6: case 7: case 8: case 10: return 0;
    default: return 1;
  }
}

// Planes with the same matrix and level indices share one class record, so tables are built once
// per distinct pair. Every plane's matrix is checked before anything is written to sc.
int ZamhBuildClassTables(ZamhScreener* sc, const ScreenerSource& src, Arena& arena) {
  for (int p = 0; p < src.planes; ++p) {
    const MatrixView& m = src.matrices[src.planeMatrix[p]];
    if (!m.thresholds || !m.ranks || m.cellWidth != 4 || m.cellHeight != 2 || m.width % 4 != 0 ||
        m.height % 2 != 0 || m.horizontalShift % 4 != 0 || m.verticalShift % 2 != 0 || m.width <= 0 ||
        m.height <= 0 || m.cellsAcross * 4 != m.width || m.cellsDown * 2 != m.height)
      return kBadMatrix;
  }
  int groupMatrix[10], groupLevel[10];
  int groups = 0;
  for (int p = 0; p < src.planes; ++p) {
    // Index pairs (0, 0), (0, 1), (0, 0) give the planes groups 0, 1, 0.
    int g = 0;
    while (g < groups && !(groupMatrix[g] == src.planeMatrix[p] && groupLevel[g] == src.planeLevel[p])) ++g;
    if (g == groups) {
      groupMatrix[g] = src.planeMatrix[p];
      groupLevel[g] = src.planeLevel[p];
      ++groups;
    }
    sc->planeGroup[p] = g;
  }
  if (groups == 0) return kMissing;
  sc->groupCount = groups;
  for (int g = 0; g < groups; ++g) {
    const MatrixView& m = src.matrices[groupMatrix[g]];
    const LevelView& lv = src.levels[groupLevel[g]];
    ZamhClassRecord* rec = &sc->classes[g];
    switch (lv.components) {
      case 1: case 3: rec->classMax = 32; break;
      case 5: rec->classMax = 48; break;
      case 6: rec->classMax = 56; break;
      default: return kMissing;
    }
    const std::size_t cells = static_cast<std::size_t>(m.cellsAcross) * m.cellsDown;
    int status = 0;
    rec->classMap = arena.AllocateArray<std::uint8_t>(cells * 256, status);
    if (!rec->classMap) return status;
    rec->codeWords = arena.AllocateArray<std::uint32_t>(cells * rec->classMax, status);
    if (!rec->codeWords) return status;
    // The 2-bit kernel's table (three components: the code word's 16 bits are all it has).
    rec->levelCodes = nullptr;
    if (lv.components == 3) {
      rec->levelCodes = arena.AllocateArray<std::uint16_t>(cells * 256, status);
      if (!rec->levelCodes) return status;
    }
    if (ZamhClassTable(rec, m, lv) != 0) return kMissing;
  }
  for (int p = 0; p < src.planes; ++p) {
    sc->planeOffsets[p][0] = src.offsets ? src.offsets[p][0] : 0;
    sc->planeOffsets[p][1] = src.offsets ? src.offsets[p][1] : 0;
  }
  return kOk;
}

}  // namespace zamh_std
