/*
 * Turns a constant table of 20 node definitions into heap storage for the runner to fill, then
 * copies the finished numbers into one flat scene record. AcBuildStatsProgram allocates all nodes
 * through AcAllocStatsProgram and walks the table a second time to write the settings, resolving
 * named ranges against the engine settings. AcCollectSceneStats finds results by fixed node and
 * result positions, so the table and that function have to change together. The program owns its
 * memory until AcFreeStatsProgram, which tells the layout of a result by its kind.
 */
#include "driver/gd/correction/ac_stats_program.h"

#include <cstdlib>
#include <cstring>

#include "driver/gd/correction/ac_scene_stats.h"

namespace {

// calloc zeroes the memory, and the free functions depend on that: a node or entry that was never
// reached holds null pointers and can be released like a full one. A request for 0 elements
// allocates one, so a null return means failure and not an empty request.
template <class T>
T* Alloc(std::size_t n) {
  return static_cast<T*>(std::calloc(n == 0 ? 1 : n, sizeof(T)));
}

// The fixed program, as data. Ranges name a pair of the settings block.
enum RangeRef : int {
  // The order is part of the logic. RangePairs takes range - R_REGION1 as the group, so R_REGION4
  // gives group 3, and indexes kFixed with the raw enum value. A name inserted in the middle
  // shifts both.
  R_NONE, R_REGION1, R_REGION2, R_REGION3, R_REGION4, R_REGION5, R_RGB_BOX, R_NEUTRAL_A, R_NEUTRAL_B,
  R_GREY, R_HUE_A, R_HUE_B, R_HUE_SAT, R_GREY_B, R_SAT_BAND,
};

// Which fields count depends on kind; the helpers below fill the others with zero. Grid columns
// and rows are not listed as settings, since they come from NodeDef::grid.
struct SettingDef {
  std::int16_t kind;
  std::int32_t value;       // kinds 0-4
  std::int16_t triple[3];   // kind 8
  int range;                // kind 7: RangeRef
  int component;            // kind 7: the component of a single range
};

struct ResultDef {
  std::int16_t kind;
  int channels;
  int cells;                // channel results: cells; extrema: capacity
};

// The position in results is the address that AcCollectSceneStats uses, for instance node 11,
// result 2. Reordering results or inserting a node breaks those lookups, and the kind check there
// cannot notice a neighbour of the same kind.
struct NodeDef {
  std::int16_t kind;
  int grid;
  SettingDef settings[6];
  int settingCount;
  ResultDef results[4];
  int resultCount;
};

constexpr SettingDef Extrema(std::int16_t a, std::int16_t b, std::int16_t c) { return {AC_SET_EXTREMA, 0, {a, b, c}, R_NONE, 0}; }
constexpr SettingDef Value(std::int16_t kind, std::int32_t v) { return {kind, v, {0, 0, 0}, R_NONE, 0}; }
constexpr SettingDef Range(int ref, int component = 0) { return {AC_SET_RANGE, 0, {0, 0, 0}, ref, component}; }

// A region range stands for three settings (hue, saturation, value: components 4, 5, 6); the
// RGB box for three (components 1, 2, 3); a neutral box for two (components 5, 6).
constexpr NodeDef kProgram[kAcStatsNodes] = {
    {0, 1, {Extrema(2, 10, 5)}, 1, {{AC_RES_LEVELS, 3, 1}, {AC_RES_EXTREMA, 3, 5}}, 2},
    {0, 1, {Extrema(0, 5, 20)}, 1, {{AC_RES_EXTREMA, 3, 20}}, 1},
    {1, 1, {Value(AC_SET_UPPER, 0), Extrema(2, 10, 5)}, 2,
     {{AC_RES_UPPER, 1, 1}, {AC_RES_DEVIATION, 1, 1}, {AC_RES_LEVELS, 1, 1}, {AC_RES_EXTREMA, 1, 5}}, 4},
    {1, 1, {Extrema(0, 5, 20)}, 1, {{AC_RES_EXTREMA, 1, 20}}, 1},
    {2, 5, {Value(AC_SET_LOWER, 0), Value(AC_SET_UPPER, 0)}, 2, {{AC_RES_MEAN, 3, 25}}, 1},
    {3, 1, {Value(AC_SET_LOWER, 2), Value(AC_SET_UPPER, 5)}, 2,
     {{AC_RES_LOWER, 3, 1}, {AC_RES_UPPER, 3, 1}, {AC_RES_COUNTED, 1, 1}}, 3},
    {4, 1, {Range(R_GREY), Range(R_REGION1)}, 2, {{AC_RES_MEAN_LAB, 3, 1}}, 1},
    {4, 1, {Range(R_GREY), Range(R_REGION2)}, 2, {{AC_RES_MEAN_LAB, 3, 1}, {AC_RES_COUNTED, 1, 1}}, 2},
    {4, 1, {Range(R_GREY), Range(R_REGION3)}, 2, {{AC_RES_MEAN_LAB, 3, 1}, {AC_RES_COUNTED, 1, 1}}, 2},
    {4, 1, {Range(R_GREY), Range(R_REGION4)}, 2, {{AC_RES_MEAN_LAB, 3, 1}, {AC_RES_COUNTED, 1, 1}}, 2},
    {4, 1, {Range(R_GREY), Range(R_REGION5)}, 2, {{AC_RES_MEAN_LAB, 3, 1}, {AC_RES_COUNTED, 1, 1}}, 2},
    {4, 1, {Value(AC_SET_NEUTRAL, 1), Range(R_GREY), Range(R_NEUTRAL_A)}, 3,
     {{AC_RES_MEAN_LAB, 3, 1}, {AC_RES_LEVELS, 3, 1}, {AC_RES_COUNTED, 1, 1}}, 3},
    {4, 1, {Value(AC_SET_NEUTRAL, 1), Range(R_GREY), Range(R_NEUTRAL_B)}, 3, {{AC_RES_COUNTED, 1, 1}}, 1},
    {4, 1, {Range(R_GREY), Range(R_RGB_BOX)}, 2, {{AC_RES_COUNTED, 1, 1}}, 1},
    {4, 1, {Range(R_GREY_B, 0)}, 1, {{AC_RES_COUNTED, 1, 1}}, 1},
    {4, 1, {Range(R_GREY), Range(R_SAT_BAND, 5)}, 2, {{AC_RES_COUNTED, 1, 1}}, 1},
    {4, 5, {Range(R_GREY)}, 1, {{AC_RES_MEAN_LAB, 3, 25}, {AC_RES_MEDIAN_LAB, 3, 25}}, 2},
    {4, 1, {Value(AC_SET_NEUTRAL, 1), Value(AC_SET_LOWER, 0), Value(AC_SET_UPPER, 0), Range(R_HUE_SAT, 5)}, 4,
     {{AC_RES_LOWER, 3, 1}, {AC_RES_UPPER, 3, 1}, {AC_RES_LEVELS, 3, 1}}, 3},
    {4, 1, {Range(R_HUE_A, 4), Range(R_HUE_SAT, 5)}, 2, {{AC_RES_COUNTED, 1, 1}}, 1},
    {4, 1, {Range(R_HUE_B, 4), Range(R_HUE_SAT, 5)}, 2, {{AC_RES_COUNTED, 1, 1}}, 1},
};

// Number of setting entries a def stands for.
int Width(const SettingDef& s) {
  // Must equal the number of pairs RangePairs returns for the same def. Allocation advances by
  // this width and the fill pass by the pair count, so a difference would put settings into the
  // wrong entries.
  if (s.kind != AC_SET_RANGE) return 1;
  switch (s.range) {
    case R_REGION1: case R_REGION2: case R_REGION3: case R_REGION4: case R_REGION5: case R_RGB_BOX: return 3;
    case R_NEUTRAL_A: case R_NEUTRAL_B: return 2;
    default: return 1;
  }
}

int SettingEntries(const NodeDef& n) {
  // Node 11 shows the sum: 2 for the grid, 1 for the neutral flag, 1 for R_GREY and 2 for
  // R_NEUTRAL_A give 6 entries.
  int count = 2;  // grid columns and rows
  for (int i = 0; i < n.settingCount; ++i) count += Width(n.settings[i]);
  return count;
}

// The (component, range) pairs a range def stands for.
int RangePairs(const AcEngineSettings* s, const SettingDef& def, int component[3], AcRange16 pair[3]) {
  const AcReferenceColours& r = s->reference;
  switch (def.range) {
    case R_REGION1: case R_REGION2: case R_REGION3: case R_REGION4: case R_REGION5: {
      const int g = def.range - R_REGION1;
      for (int k = 0; k < 3; ++k) {
        component[k] = 4 + k;
        pair[k] = r.groupRanges[g][k];
      }
      return 3;
    }
    case R_RGB_BOX:
      for (int k = 0; k < 3; ++k) {
        component[k] = 1 + k;
        pair[k] = r.whiteRanges[k];
      }
      return 3;
    case R_NEUTRAL_A:
    case R_NEUTRAL_B:
      for (int k = 0; k < 2; ++k) {
        component[k] = 5 + k;
        pair[k] = def.range == R_NEUTRAL_A ? r.meanRangesA[k] : r.meanRangesB[k];
      }
      return 2;
    default: {
      // Slots 0 to 8 are padding that lets the enum value serve as index, as the cases above take
      // ranges 1 to 8. R_GREY is 9 and maps to fixedRanges[0]; R_HUE_SAT is 12 and maps to
      // fixedRanges[3].
      static constexpr int kFixed[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5};  // R_GREY .. R_SAT_BAND
      component[0] = def.component;
      pair[0] = r.fixedRanges[kFixed[def.range]];
      return 1;
    }
  }
}

}  // namespace

// The counts are stored as 16-bit numbers and only after both arrays exist. The largest nodes of
// the table need 6 settings and 4 results.
std::int32_t AcAllocNodeEntries(AcStatsNode* node, int settings, int results) {
  if (node == nullptr || settings <= 0 || results <= 0) return -1;
  node->settings = Alloc<AcSettingEntry>(static_cast<std::size_t>(settings));
  node->results = Alloc<AcResultEntry>(static_cast<std::size_t>(results));
  if (node->settings == nullptr || node->results == nullptr) {
    std::free(node->settings);
    std::free(node->results);
    node->settings = nullptr;
    node->results = nullptr;
    return -1;
  }
  node->settingCount = static_cast<std::int16_t>(settings);
  node->resultCount = static_cast<std::int16_t>(results);
  return 0;
}

std::int32_t AcAllocSettingValue(AcSettingEntry* entry) {
  if (entry == nullptr) return -1;
  entry->block = Alloc<std::int16_t>(3);
  return entry->block == nullptr ? -1 : 0;
}

std::int32_t AcAllocChannelResult(AcResultEntry* entry, int channels, int cells) {
  if (entry == nullptr || channels <= 0 || cells <= 0) return -1;
  auto* r = Alloc<AcChannelResult>(1);
  if (r == nullptr) return -1;
  // One flat array, channel by channel: 3 channels of 25 cells take 75 values, and channel 1, cell
  // 4 lies at 1 * 25 + 4 = 29. A cell that is never written reads as 0.
  r->values = Alloc<std::int32_t>(static_cast<std::size_t>(channels) * static_cast<std::size_t>(cells));
  if (r->values == nullptr) {
    std::free(r);
    return -1;
  }
  r->channels = channels;
  r->cells = cells;
  entry->storage = r;
  return 0;
}

std::int32_t AcAllocExtremaResult(AcResultEntry* entry, int channels, int capacity) {
  if (entry == nullptr || channels <= 0 || capacity <= 0) return -1;
  auto* r = Alloc<AcExtremaResult>(1);
  if (r == nullptr) return -1;
  r->channel = Alloc<AcExtremaChannel>(static_cast<std::size_t>(channels));
  if (r->channel == nullptr) {
    std::free(r);
    return -1;
  }
  // Set before the inner arrays are allocated, because the cleanup loops over channels. After a
  // failure halfway the remaining pointers are null, and the caller must already have set
  // entry->kind to AC_RES_EXTREMA, or AcFreeStatsNode would not recognise the layout.
  r->channels = channels;
  r->capacity = capacity;
  entry->storage = r;  // from here AcFreeStatsNode releases what exists
  for (int c = 0; c < channels; ++c) {
    AcExtremaChannel& ch = r->channel[c];
    ch.valleyPos = Alloc<std::int32_t>(static_cast<std::size_t>(capacity));
    ch.valleyHeight = Alloc<std::uint32_t>(static_cast<std::size_t>(capacity));
    ch.peakPos = Alloc<std::int32_t>(static_cast<std::size_t>(capacity));
    ch.peakHeight = Alloc<std::uint32_t>(static_cast<std::size_t>(capacity));
    if (!ch.valleyPos || !ch.valleyHeight || !ch.peakPos || !ch.peakHeight) return -1;
  }
  return 0;
}

std::int32_t AcAllocCountResult(AcResultEntry* entry) {
  if (entry == nullptr) return -1;
  auto* r = Alloc<AcCountResult>(1);
  if (r == nullptr) return -1;
  r->count = 1;
  entry->storage = r;
  return 0;
}

std::int32_t AcSetRangeSetting(AcSettingEntry* settings, int index, int component, int low, int high) {
  if (settings == nullptr || settings[index].block == nullptr) return -1;
  settings[index].kind = AC_SET_RANGE;
  settings[index].block[0] = static_cast<std::int16_t>(component);
  settings[index].block[1] = static_cast<std::int16_t>(low);
  settings[index].block[2] = static_cast<std::int16_t>(high);
  return 0;
}

std::int32_t AcGetResultBlock(const AcResultEntry* results, int index, std::int16_t* kind, void** storage) {
  if (kind == nullptr || storage == nullptr || results == nullptr) return -1;
  *kind = results[index].kind;
  *storage = results[index].storage;
  return *storage == nullptr ? -1 : 0;
}

// Stops at the first failure and returns -1 without releasing anything; the caller frees the
// nodes. The array has to be zeroed on entry, so that nodes not reached yet look empty to
// AcFreeStatsNode.
std::int32_t AcAllocStatsProgram(AcStatsNode* nodes, int count) {
  if (nodes == nullptr || count < kAcStatsNodes) return -1;
  for (int n = 0; n < kAcStatsNodes; ++n) {
    const NodeDef& def = kProgram[n];
    AcStatsNode& node = nodes[n];
    if (AcAllocNodeEntries(&node, SettingEntries(def), def.resultCount) != 0) return -1;
    int e = 2;
    for (int i = 0; i < def.settingCount; ++i) {
      for (int w = 0; w < Width(def.settings[i]); ++w, ++e) {
        const std::int16_t kind = def.settings[i].kind;
        if (kind == AC_SET_RANGE || kind == AC_SET_EXTREMA) {
          if (AcAllocSettingValue(&node.settings[e]) != 0) return -1;
          node.settings[e].kind = kind;  // kept so that a failure later frees the block
        }
      }
    }
    for (int i = 0; i < def.resultCount; ++i) {
      const ResultDef& r = def.results[i];
      AcResultEntry& entry = node.results[i];
      // Written before the allocation, since AcFreeStatsNode needs the kind to release a partly
      // built result.
      entry.kind = r.kind;
      std::int32_t rc;
      if (r.kind == AC_RES_COUNTED) rc = AcAllocCountResult(&entry);
      else if (r.kind == AC_RES_EXTREMA) rc = AcAllocExtremaResult(&entry, r.channels, r.cells);
      else rc = AcAllocChannelResult(&entry, r.channels, r.cells);
      if (rc != 0) return -1;
    }
  }
  return 0;
}

// The ranges are copied into the nodes, so a later change to the reference colours takes effect
// only with a new build. If allocating the entries fails, the program is left with null nodes and
// a count of 0.
std::int32_t AcBuildStatsProgram(const AcEngineSettings* settings, AcStatsProgram* program) {
  if (settings == nullptr || program == nullptr) return -1;
  program->count = kAcStatsNodes;
  program->nodes = Alloc<AcStatsNode>(kAcStatsNodes);
  if (program->nodes == nullptr) return -1;
  if (AcAllocStatsProgram(program->nodes, kAcStatsNodes) != 0) {
    AcFreeStatsProgram(program);
    return -1;
  }
  for (int n = 0; n < kAcStatsNodes; ++n) {
    const NodeDef& def = kProgram[n];
    AcStatsNode& node = program->nodes[n];
    node.kind = def.kind;
    node.settings[0].kind = AC_SET_COLUMNS;
    node.settings[0].value = def.grid;
    node.settings[1].kind = AC_SET_ROWS;
    node.settings[1].value = def.grid;
    int e = 2;
    for (int i = 0; i < def.settingCount; ++i) {
      const SettingDef& s = def.settings[i];
      if (s.kind == AC_SET_RANGE) {
        int component[3];
        AcRange16 pair[3];
        const int k = RangePairs(settings, s, component, pair);
        for (int j = 0; j < k; ++j, ++e) {
          if (AcSetRangeSetting(node.settings, e, component[j], pair[j].low, pair[j].high) != 0) return -1;
        }
      } else if (s.kind == AC_SET_EXTREMA) {
        // AcAllocStatsProgram has already written the kind of this entry along with its block, so
        // only the three numbers are missing.
        for (int j = 0; j < 3; ++j) node.settings[e].block[j] = s.triple[j];
        ++e;
      } else {
        node.settings[e].kind = s.kind;
        node.settings[e].value = s.value;
        ++e;
      }
    }
  }
  return 0;
}

void AcFreeStatsNode(AcStatsNode* node) {
  if (node == nullptr) return;
  if (node->settings != nullptr) {
    for (int i = 0; i < node->settingCount; ++i) std::free(node->settings[i].block);
  }
  std::free(node->settings);
  if (node->results != nullptr) {
    for (int i = 0; i < node->resultCount; ++i) {
      AcResultEntry& r = node->results[i];
      if (r.storage == nullptr) continue;
      // storage is untyped, so kind decides how deep to free: a counter is a single allocation,
      // extrema own four arrays per channel plus the channel array, and the channel kinds own one
      // values array. Inner arrays go first because they are reached through the outer structs.
      if (r.kind == AC_RES_COUNTED) {
        std::free(r.storage);
      } else if (r.kind == AC_RES_EXTREMA) {
        auto* x = static_cast<AcExtremaResult*>(r.storage);
        if (x->channel != nullptr) {
          for (int c = 0; c < x->channels; ++c) {
            std::free(x->channel[c].valleyPos);
            std::free(x->channel[c].valleyHeight);
            std::free(x->channel[c].peakPos);
            std::free(x->channel[c].peakHeight);
          }
        }
        std::free(x->channel);
        std::free(x);
      } else if ((r.kind >= 0 && r.kind <= 10) || r.kind == AC_RES_LEVELS) {
        auto* c = static_cast<AcChannelResult*>(r.storage);
        std::free(c->values);
        std::free(c);
      }
    }
  }
  std::free(node->results);
  node->settings = nullptr;
  node->results = nullptr;
}

void AcFreeStatsProgram(AcStatsProgram* program) {
  if (program == nullptr) return;
  if (program->nodes != nullptr) {
    // Visits kAcStatsNodes entries without looking at count, so nodes has to be an array of that
    // full size.
    for (int n = 0; n < kAcStatsNodes; ++n) AcFreeStatsNode(&program->nodes[n]);
  }
  std::free(program->nodes);
  program->nodes = nullptr;
  program->count = 0;
}

namespace {

// Looks a result up by position and uses the expected kind as a cross-check. Null means that the
// program is not built, the index lies beyond the node's results, the storage is missing or the
// kind differs.
const void* Result(const AcStatsProgram* p, int node, int index, std::int16_t kind) {
  if (p->nodes == nullptr || p->count < kAcStatsNodes) return nullptr;
  const AcStatsNode& n = p->nodes[node];
  if (n.results == nullptr || index >= n.resultCount) return nullptr;
  std::int16_t k;
  void* storage;
  if (AcGetResultBlock(n.results, index, &k, &storage) != 0 || k != kind) return nullptr;
  return storage;
}

const AcChannelResult* Channels(const AcStatsProgram* p, int node, int index, std::int16_t kind) {
  return static_cast<const AcChannelResult*>(Result(p, node, index, kind));
}

std::int32_t At(const AcChannelResult* r, int channel, int cell) { return r->values[channel * r->cells + cell]; }

void Triple(const AcChannelResult* r, int cell, AcColourGroup* g) {
  for (int c = 0; c < 3 && c < r->channels; ++c) g->c[c] = static_cast<std::uint8_t>(At(r, c, cell));
}

// A level count reaches 256 when every histogram bin is used and is then stored as 255. Negative
// input becomes 0.
std::uint32_t Cap255(std::int32_t v) { return v > 255 ? 255u : static_cast<std::uint32_t>(v < 0 ? 0 : v); }

// limit caps the reported count, and capacity guards the reads from the source arrays. Callers
// pass 5 and 20, equal to the capacities in kProgram, so the reported count is also the number of
// entries copied: 7 valleys with limit 5 yield the first 5. Slots beyond that keep their old
// contents.
void CopyExtrema(const AcExtremaChannel& ch, int capacity, int limit, std::uint8_t* vCount, std::uint8_t* vPos,
                 std::uint32_t* vHeight, std::uint8_t* pCount, std::uint8_t* pPos, std::uint32_t* pHeight) {
  const int nv = ch.valleyCount < 0 ? 0 : (ch.valleyCount > limit ? limit : ch.valleyCount);
  const int np = ch.peakCount < 0 ? 0 : (ch.peakCount > limit ? limit : ch.peakCount);
  *vCount = static_cast<std::uint8_t>(nv);
  *pCount = static_cast<std::uint8_t>(np);
  for (int i = 0; i < nv && i < capacity; ++i) {
    vPos[i] = static_cast<std::uint8_t>(ch.valleyPos[i]);
    vHeight[i] = ch.valleyHeight[i];
  }
  for (int i = 0; i < np && i < capacity; ++i) {
    pPos[i] = static_cast<std::uint8_t>(ch.peakPos[i]);
    pHeight[i] = ch.peakHeight[i];
  }
}

}  // namespace

// A missing or mismatched result ends the call with -1 and a partly filled record, so the record
// is complete only after a return of 0. pixelCount has to be read before the shares, which divide
// by it.
std::int32_t AcCollectSceneStats(const AcStatsProgram* p, AcSceneStats* s) {
  if (p == nullptr || s == nullptr) return -1;
  // Node 5: pixel count and the two tone points.
  const auto* counted5 = static_cast<const AcCountResult*>(Result(p, 5, 2, AC_RES_COUNTED));
  if (counted5 == nullptr) return -1;
  // Node 5 sets no ranges, so its pixels are counted with every component open, and the count
  // serves as the total for the percentages.
  s->pixelCount = counted5->counter;
  const AcChannelResult* r;
  if ((r = Channels(p, 5, 0, AC_RES_LOWER)) == nullptr) return -1;
  Triple(r, 0, &s->lowPoint);
  if ((r = Channels(p, 5, 1, AC_RES_UPPER)) == nullptr) return -1;
  Triple(r, 0, &s->highPoint);
  if ((r = Channels(p, 2, 1, AC_RES_DEVIATION)) == nullptr) return -1;
  s->greySpread = static_cast<std::uint8_t>(At(r, 0, 0));
  if ((r = Channels(p, 16, 0, AC_RES_MEAN_LAB)) == nullptr) return -1;
  for (int c = 0; c < 25; ++c) Triple(r, c, &s->cellMean[c]);
  if ((r = Channels(p, 16, 1, AC_RES_MEDIAN_LAB)) == nullptr) return -1;
  for (int c = 0; c < 25; ++c) Triple(r, c, &s->cellMedian[c]);
  if ((r = Channels(p, 6, 0, AC_RES_MEAN_LAB)) == nullptr) return -1;
  Triple(r, 0, &s->regionColor1);

  const std::uint32_t total = s->pixelCount;
  // Percentages are truncated: 333 of 1000 pixels give 33. The product is 64-bit because
  // 50,000,000 * 100 does not fit in 32 bits. With outside set, 900 counted of 1000 are stored as
  // 10. A total of 0 leaves the output byte unwritten.
  auto share = [&](int node, int index, std::uint8_t* out, bool outside) -> bool {
    const auto* c = static_cast<const AcCountResult*>(Result(p, node, index, AC_RES_COUNTED));
    if (c == nullptr) return false;
    if (total != 0) {
      const std::uint64_t n = outside ? static_cast<std::uint64_t>(total - c->counter) : c->counter;
      *out = static_cast<std::uint8_t>(n * 100 / total);
    }
    return true;
  };
  if ((r = Channels(p, 11, 0, AC_RES_MEAN_LAB)) == nullptr) return -1;
  Triple(r, 0, &s->neutralColor);
  if (!share(11, 2, &s->neutralShare, false)) return -1;
  struct { int node; AcColourGroup* colour; std::uint8_t* share; } regions[] = {
      {9, &s->regionColor4, &s->regionShare4}, {8, &s->regionColor3, &s->regionShare3},
      {7, &s->regionColor2, &s->regionShare2}, {10, &s->regionColor5, &s->regionShare5}};
  // These four regions share one layout, mean colour at result 0 and counter at result 1. Region 1
  // in node 6 has no counter and is therefore read separately above.
  for (const auto& g : regions) {
    if ((r = Channels(p, g.node, 0, AC_RES_MEAN_LAB)) == nullptr) return -1;
    Triple(r, 0, g.colour);
    if (!share(g.node, 1, g.share, false)) return -1;
  }
  if (!share(13, 0, &s->rgbBoxShare, false)) return -1;
  if (!share(14, 0, &s->outsideGreyShare, true)) return -1;
  if (!share(12, 0, &s->neutralShareB, false)) return -1;

  if ((r = Channels(p, 2, 2, AC_RES_LEVELS)) == nullptr) return -1;
  s->greyLevels = Cap255(At(r, 0, 0));
  if ((r = Channels(p, 0, 0, AC_RES_LEVELS)) == nullptr) return -1;
  s->redLevels = Cap255(At(r, 0, 0));
  s->greenLevels = Cap255(At(r, 1, 0));
  s->blueLevels = Cap255(At(r, 2, 0));
  if ((r = Channels(p, 11, 1, AC_RES_LEVELS)) == nullptr) return -1;
  s->saturationLevels = Cap255(At(r, 1, 0));
  if (!share(15, 0, &s->saturationShare, false)) return -1;

  if ((r = Channels(p, 17, 0, AC_RES_LOWER)) == nullptr) return -1;
  // Hue arrives as a byte and is stretched to degrees with truncation: 0 gives 0, 128 gives 180
  // and 255 gives 359.
  s->hueMin = At(r, 0, 0) * 359 / 255;
  if ((r = Channels(p, 17, 1, AC_RES_UPPER)) == nullptr) return -1;
  s->hueMax = At(r, 0, 0) * 359 / 255;
  if ((r = Channels(p, 17, 2, AC_RES_LEVELS)) == nullptr) return -1;
  s->hueLevels = static_cast<std::int32_t>(Cap255(At(r, 0, 0)));
  if (!share(18, 0, &s->hueBandShareA, false)) return -1;
  if (!share(19, 0, &s->hueBandShareB, false)) return -1;

  // Valleys and peaks: slot 0 grey (nodes 2 and 3), slots 1-3 red, green, blue (nodes 0 and 1).
  const auto* coarseGrey = static_cast<const AcExtremaResult*>(Result(p, 2, 3, AC_RES_EXTREMA));
  const auto* coarseRgb = static_cast<const AcExtremaResult*>(Result(p, 0, 1, AC_RES_EXTREMA));
  const auto* fineGrey = static_cast<const AcExtremaResult*>(Result(p, 3, 0, AC_RES_EXTREMA));
  const auto* fineRgb = static_cast<const AcExtremaResult*>(Result(p, 1, 0, AC_RES_EXTREMA));
  if (!coarseGrey || !coarseRgb || !fineGrey || !fineRgb) return -1;
  for (int slot = 0; slot < 4; ++slot) {
    const AcExtremaResult* c = slot == 0 ? coarseGrey : coarseRgb;
    const AcExtremaResult* f = slot == 0 ? fineGrey : fineRgb;
    const int ch = slot == 0 ? 0 : slot - 1;
    CopyExtrema(c->channel[ch], c->capacity, 5, &s->coarseValleyCount[slot], s->coarseValleyPos[slot],
                s->coarseValleyHeight[slot], &s->coarsePeakCount[slot], s->coarsePeakPos[slot],
                s->coarsePeakHeight[slot]);
    CopyExtrema(f->channel[ch], f->capacity, 20, &s->fineValleyCount[slot], s->fineValleyPos[slot],
                s->fineValleyHeight[slot], &s->finePeakCount[slot], s->finePeakPos[slot], s->finePeakHeight[slot]);
  }
  if ((r = Channels(p, 2, 0, AC_RES_UPPER)) == nullptr) return -1;
  s->greyMax = static_cast<std::uint32_t>(At(r, 0, 0));
  if ((r = Channels(p, 4, 0, AC_RES_MEAN)) == nullptr) return -1;
  for (int c = 0; c < 25; ++c) {
    // Node 4 collects RGB means, but the runner converts them to HSV in place, so channels 0, 1
    // and 2 hold hue, saturation and value by now.
    s->cellHue[c] = static_cast<std::uint32_t>(At(r, 0, c));
    s->cellSaturation[c] = static_cast<std::uint32_t>(At(r, 1, c));
    s->cellValue[c] = static_cast<std::uint32_t>(At(r, 2, c));
  }
  return 0;
}

// n counts bytes from the start of the settings, not words, and n + 2 must stay within the struct.
// memcpy permits an odd offset and avoids reading the struct through an unrelated pointer type.
std::int16_t AcTuningWord(const AcEngineSettings& s, int n) {
  std::int16_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&s) + n, 2);
  return v;
}

// Needs n + 4 within the struct. The offsets depend on the exact layout of AcEngineSettings, so
// moving a field there changes what a given n reads.
std::int32_t AcTuningLong(const AcEngineSettings& s, int n) {
  std::int32_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&s) + n, 4);
  return v;
}
