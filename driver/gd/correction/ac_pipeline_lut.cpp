// Chain table build (adaptive node placement from the neutral response, sampling of the chain)
// and the neutral-axis balancing of a finished table.
#include <algorithm>
#include <cmath>
#include <new>

#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_pipeline_internal.h"

using namespace ac_pipe;

namespace {
// Grid size used for each input, so a uniform grid steps by 256 / 16 = 16. SampleChain passes a
// single count to the balancing step, which relies on all axes sharing this size.
constexpr std::int32_t kNodes = 17;
}

// Selection sort in place, ascending. A value equal to the current minimum is overwritten with 255
// and so sinks to the tail, but it is still counted: {0, 40, 40, 255} becomes {0, 40, 255, 255}
// and returns 4. A caller that creates a duplicate on purpose has to subtract it, as
// AcAdaptiveNodes does.
std::int32_t AcSortNodes(std::int32_t count, std::int32_t* nodes) {
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t min = i;
    for (std::int32_t j = i + 1; j < count; ++j) {
      if (nodes[j] == nodes[min]) nodes[j] = 255;
      else if (nodes[j] < nodes[min]) min = j;
    }
    std::swap(nodes[i], nodes[min]);
  }
  std::int32_t n = 0;
  while (n < count && nodes[n] <= 255) ++n;
  return n;
}

// Appends v at the end without keeping order, so the list must be sorted again afterwards. The end
// points 0 and 255 are refused because the callers' lists already hold them; a duplicate or a full
// list leaves the count unchanged.
std::int32_t AcInsertNode(std::int32_t count, std::int32_t* nodes, std::int32_t v, std::int32_t limit) {
  if (v < 1 || v > 254 || count >= limit) return count;
  for (std::int32_t i = 0; i < count; ++i)
    if (nodes[i] == v) return count;
  nodes[count] = v;
  return count + 1;
}

// Needs n of at least 2, since it divides by n - 1. With 17 nodes the values are 0, 16, ..., 240,
// 256, and the last is then forced to 255 so that it fits a byte.
std::int32_t AcUniformNodes(std::int32_t n, std::int32_t* nodes) {
  for (std::int32_t i = 0; i < n; ++i) nodes[i] = static_cast<std::int32_t>(i * 256.0 / (n - 1) + 0.5);
  nodes[n - 1] = 255;
  return 0;
}

// Places n nodes where the slope of the response r changes most, then fills the remaining places
// by halving the widest gaps. The result is ascending, starts at 0 and ends at 255.
std::int32_t AcAdaptiveNodes(std::int32_t n, const std::int32_t r[256], std::int32_t* out) {
  double s[256], t[256];
  for (int k = 0; k < 255; ++k) s[k] = (r[k + 1] - r[k]) / 65535.0;
  s[255] = s[254];
  // lo becomes the last input whose response is still at or below zero, and hi the first one at or
  // above 65152. Nodes are wanted at these two bends, and the search for others stays between
  // them.
  std::int32_t lo = 0, hi = 255;
  for (int k = 0; k <= 254; ++k)
    if (r[k] <= 0) lo = k;
  for (int k = 1; k <= 255; ++k)
    if (r[k] >= 65152) {
      hi = k;
      break;
    }
  for (int i = 0; i < 256; ++i) {
    // The seven weights add up to 1, so a constant slope passes unchanged. Staying three entries
    // inside lo and hi keeps the flat ends out of the average and the indices within the array.
    if (i >= lo + 3 && i <= hi - 3)
      t[i] = 0.05 * s[i - 3] + 0.1 * s[i - 2] + 0.2 * s[i - 1] + 0.3 * s[i] + 0.2 * s[i + 1] + 0.1 * s[i + 2] +
             0.05 * s[i + 3];
    else
      t[i] = s[i];
  }
  std::int32_t c[256];
  for (int i = 1; i < 256; ++i) {
    const double d = std::fabs(t[i] - t[i - 1]);
    // Change of slope as an integer score, capped so that the cast cannot overflow. The threshold
    // of 1000 further down therefore means a change of 0.0001.
    c[i] = d > 1 ? 10000000 : static_cast<std::int32_t>(d * 10000000);
  }
  c[0] = c[1];
  std::int32_t cand[256];
  std::int32_t candidates = 0;
  for (int i = lo; i < hi; ++i) {
    if (i <= lo + 2 || c[i] <= 1000) continue;
    // Candidates within two steps of the previous one compete with it and the higher score stays,
    // so kept candidates are at least three apart.
    if (candidates > 0 && i - cand[candidates - 1] <= 2) {
      if (c[i] > c[cand[candidates - 1]]) cand[candidates - 1] = i;
    } else {
      cand[candidates++] = i;
    }
  }
  std::int32_t nodes[512];
  std::int32_t count = 0;
  nodes[count++] = 0;
  // Takes the strongest candidates first. For n = 17 this allows 7 picks, which with 0, 255, lo
  // and hi makes at most 11 nodes and leaves the rest to gap splitting.
  for (std::int32_t pick = 0; pick < (n + 1) / 2 - 2; ++pick) {
    std::int32_t best = -1;
    for (std::int32_t j = 0; j < candidates; ++j)
      if (c[cand[j]] > 0 && (best < 0 || c[cand[j]] > c[cand[best]])) best = j;
    if (best < 0) break;
    nodes[count++] = cand[best];
    // A zero score marks the candidate as taken, so the next round skips it.
    c[cand[best]] = 0;
  }
  nodes[count++] = 255;
  count = AcSortNodes(count, nodes);
  // With lo at 0 or hi at 255 the insertion does nothing, because those ends are already present.
  count = AcInsertNode(count, nodes, lo, n);
  count = AcInsertNode(count, nodes, hi, n);
  count = AcSortNodes(count, nodes);
  for (std::int32_t s2 = 0; s2 < count - 1; ++s2) {
    if (nodes[s2 + 1] - nodes[s2] <= 2) {
      // Drops the upper node of a pair that is too close. Copying the lower value makes a
      // duplicate, the sort turns it into 255 at the tail, and the - 1 cuts it off: {0, 40, 42,
      // 90, 255} ends as {0, 40, 90, 255}.
      nodes[s2 + 1] = nodes[s2];
      count = AcSortNodes(count, nodes) - 1;
    }
  }
  // The loop above may have removed 255 itself, for example after a node at 253, so the upper end
  // is put back.
  nodes[count - 1] = 255;
  if (count > n) return AcUniformNodes(n, out);
  while (count < n) {
    // Finds the widest gap, the lowest one on a tie, and splits it. The tail moves up by one
    // first, so nodes[at + 1] is the old upper end when the midpoint is taken: 0 and 255 give 128.
    std::int32_t at = 1;
    for (std::int32_t k = 2; k < count; ++k)
      if (nodes[k] - nodes[k - 1] > nodes[at] - nodes[at - 1]) at = k;
    for (std::int32_t k = count; k > at; --k) nodes[k] = nodes[k - 1];
    nodes[at] = (nodes[at - 1] + nodes[at + 1] + 1) >> 1;
    ++count;
  }
  for (std::int32_t i = 0; i < n; ++i) out[i] = nodes[i];
  return 0;
}

namespace {

// Runs 256 neutral inputs through the chain and stores each output on a 16-bit scale. Values are
// capped at 65535 but may stay negative, which AcAdaptiveNodes treats as still at the lower end.
void NeutralResponse(const std::vector<AcStage>& stages, std::vector<AcStageWork>* work, std::int32_t outputs,
                     std::vector<std::array<std::int32_t, 256>>* response) {
  response->assign(static_cast<std::size_t>(outputs), {});
  const std::int32_t first = stages.front().inSpace;
  for (int i = 0; i < 256; ++i) {
    const std::int32_t v = static_cast<std::int32_t>(static_cast<std::int64_t>(i) * kAcOne28 / 255);
    std::int32_t in[16] = {};
    if (first == kAcSpaceRgb) in[0] = in[1] = in[2] = v;
    else if (first == kAcSpaceYcc) {
      in[0] = v;
      // Half scale is neutral chroma: it cancels the -128/256 offset of the YCC input matrix.
      in[1] = in[2] = 1 << 27;
    }
    std::int32_t out[16] = {};
    AcEvalChain(stages, work, in, 0, out);
    for (std::int32_t o = 0; o < outputs; ++o) {
      std::int32_t x = static_cast<std::int32_t>((static_cast<std::int64_t>(out[o]) + 2048) >> 12);
      (*response)[o][i] = x > 65535 ? 65535 : x;
    }
  }
}

// Starts from uniform nodes on every axis and replaces them only for chains that run between RGB
// and YCC spaces. Any other input or output space keeps the uniform grid.
std::int32_t ChooseGridNodes(const std::vector<AcStage>& stages, AcGridNodes* nodes) {
  const std::int32_t in = stages.front().inSpace, out = stages.back().outSpace;
  const std::int32_t inputs = AcSpaceChannels(in);
  if (inputs < 1 || inputs > 4) return -1600;
  nodes->inputs = inputs;
  nodes->nodeFormat = 0;
  nodes->nodeBits = 8;
  nodes->counts.assign(inputs, kNodes);
  nodes->lists.assign(inputs, std::vector<std::uint8_t>(kNodes));
  std::vector<std::vector<std::int32_t>> lists(inputs, std::vector<std::int32_t>(kNodes));
  for (auto& l : lists) AcUniformNodes(kNodes, l.data());
  const bool rgbIn = in == kAcSpaceRgb, yccIn = in == kAcSpaceYcc;
  const bool rgbOut = out == kAcSpaceRgb, yccOut = out == kAcSpaceYcc;
  if ((rgbIn || yccIn) && (rgbOut || yccOut)) {
    std::vector<AcStageWork> work;
    if (AcPrepareStageWork(stages, &work) != 0) return -1200;
    const std::int32_t outputs = AcSpaceChannels(out);
    std::vector<std::array<std::int32_t, 256>> response;
    NeutralResponse(stages, &work, outputs, &response);
    if (rgbIn && rgbOut) {
      for (int i = 0; i < inputs; ++i) AcAdaptiveNodes(kNodes, response[i].data(), lists[i].data());
    } else if (rgbIn && yccOut) {
      // All three inputs follow output 0, the luma response, so their node lists come out
      // identical.
      for (int i = 0; i < inputs; ++i) AcAdaptiveNodes(kNodes, response[0].data(), lists[i].data());
    } else if (yccIn && rgbOut) {
      std::int32_t mean[256];
      for (int k = 0; k < 256; ++k) {
        std::int64_t sum = 0;
        for (std::int32_t o = 0; o < outputs; ++o) sum += response[o][k];
        mean[k] = static_cast<std::int32_t>(sum / outputs);
      }
      // For YCC input only the luma axis is adapted. The chroma axes stay uniform, which keeps a
      // node at 128, exactly the neutral chroma.
      AcAdaptiveNodes(kNodes, mean, lists[0].data());
    } else {
      AcAdaptiveNodes(kNodes, response[0].data(), lists[0].data());
    }
  }
  for (int i = 0; i < inputs; ++i)
    for (int k = 0; k < kNodes; ++k) nodes->lists[i][k] = static_cast<std::uint8_t>(lists[i][k]);
  // These pointers refer to the byte vectors in lists, so the lists must not be resized or
  // replaced after this step.
  nodes->listPointers.clear();
  for (auto& l : nodes->lists) nodes->listPointers.push_back(l.data());
  return 0;
}

// Evaluates the chain at every grid point and stores 8-bit results, with the first input varying
// slowest and the outputs of one point side by side.
std::int32_t SampleChain(const std::vector<AcStage>& stages, const AcGridNodes& nodes, std::int32_t options,
                         AcLut* table) {
  const std::int32_t n = AcSpaceChannels(stages.front().inSpace);
  const std::int32_t m = AcSpaceChannels(stages.back().outSpace);
  if (n < 1 || n > 4 || m < 1 || m > 16) return -1600;
  std::int64_t total = 1;
  for (int i = 0; i < n; ++i) total *= nodes.counts[i];
  table->counts = nodes.counts;
  table->samples.assign(static_cast<std::size_t>(total * m), 0);
  std::vector<AcStageWork> work;
  if (AcPrepareStageWork(stages, &work) != 0) return -1200;
  std::int32_t idx[4] = {};
  for (std::int64_t j = 0; j < total; ++j) {
    std::int32_t in[16] = {};
    // Puts the 8-bit node on the 28-bit scale: 128 becomes 128 << 20, which is 1 << 27 or one
    // half.
    for (int i = 0; i < n; ++i) in[i] = static_cast<std::int32_t>(nodes.lists[i][idx[i]]) << (28 - nodes.nodeBits);
    std::int32_t out[16] = {};
    AcEvalChain(stages, &work, in, options, out);
    for (int o = 0; o < m; ++o) {
      // Rounds from 28 to 8 bits. Full scale gives 256, hence the clamp to 255.
      std::int32_t v = static_cast<std::int32_t>((static_cast<std::int64_t>(out[o]) + (1 << 19)) >> 20);
      v = v > 255 ? 255 : v < 0 ? 0 : v;
      table->samples[static_cast<std::size_t>(j * m + o)] = static_cast<std::uint8_t>(v);
    }
    // Counts like an odometer: the last index advances, and on overflow it resets to 0 and carries
    // into the one before it. This order must match the position j * m used for storing.
    for (int i = n - 1; i >= 0; --i) {
      if (++idx[i] < nodes.counts[i]) break;
      idx[i] = 0;
    }
  }
  table->sampleFormat = 0;
  table->inputs = n;
  table->outputs = m;
  table->sampleBits = 8;
  table->inSpace = stages.front().inSpace;
  table->outSpace = stages.back().outSpace;
  if ((options & 8) && table->inSpace == kAcSpaceRgb && table->outSpace == kAcSpaceRgb && n == 3 && m == 3)
    AcBalanceNeutralAxis(0, nodes.counts[0], table->samples.data());
  return 0;
}

}  // namespace

// Builds stages, picks nodes and samples the chain. The two output pointers are assigned only
// after everything succeeded, so a failure leaves the caller's objects as they were; running out
// of memory is reported as -1800.
std::int32_t AcBuildChainLut(std::unique_ptr<AcLut>* table, std::unique_ptr<AcGridNodes>* nodes,
                             const AcSpaceDescriptor* chain, std::int32_t count, std::int32_t inFormat,
                             std::int32_t outFormat, std::int32_t options) {
  try {
    auto block = std::make_unique<AcGridNodes>();
    std::vector<AcStage> stages;
    AcMakeStages(&stages, chain, count, inFormat, outFormat);
    if (stages.empty()) return -1600;
    std::int32_t r = ChooseGridNodes(stages, block.get());
    if (r != 0) return r;
    auto t = std::make_unique<AcLut>();
    r = SampleChain(stages, *block, options, t.get());
    if (r != 0) return r;
    // The table borrows its node lists from the block, so the caller must keep *nodes alive as
    // long as *table is used. Moving the unique_ptr does not move the block, and the pointer stays
    // valid.
    t->nodeLists = block->listPointers.data();
    *table = std::move(t);
    *nodes = std::move(block);
    return 0;
  } catch (const std::bad_alloc&) {
    return -1800;
  }
}

// ---- Neutral-axis balancing ----

namespace {

// Presents samples of any of the three formats as 8-bit values. Set multiplies by 257 so that Get
// returns the same number: 128 is stored as 32896, and 32896 >> 8 is 128. The wider formats thus
// keep only 8 significant bits after a write.
struct Samples {
  std::int32_t format;
  void* data;
  std::int32_t Get(std::size_t i) const {
    switch (format) {
      case 0: return static_cast<const std::uint8_t*>(data)[i];
      case 1: return static_cast<const std::uint16_t*>(data)[i] >> 8;
      default: return static_cast<const std::int32_t*>(data)[i] >> 8;
    }
  }
  void Set(std::size_t i, std::int32_t v) const {
    switch (format) {
      case 0: static_cast<std::uint8_t*>(data)[i] = static_cast<std::uint8_t>(v); break;
      case 1: static_cast<std::uint16_t*>(data)[i] = static_cast<std::uint16_t>(v * 257); break;
      default: static_cast<std::int32_t*>(data)[i] = v * 257; break;
    }
  }
};

using Corner = std::int32_t[3];

// Brings *v into 0..255 and hands the difference to the first neighbour with room, which preserves
// the sum of the trio. With *v = 260 and *first = 250 both end at 255. If neither has room, the
// difference is lost.
void ClampInto(std::int32_t* v, std::int32_t* first, std::int32_t* second) {
  if (*v < 0) {
    const std::int32_t need = -*v;
    if (*first > need) *first += *v;
    else if (*second > need) *second += *v;
    *v = 0;
  } else if (*v > 255) {
    const std::int32_t excess = *v - 255;
    if (*first + excess <= 255) *first += excess;
    else if (*second + excess <= 255) *second += excess;
    *v = 255;
  }
}

// One pass on a trio; steps[t][c]: whether corner t of the trio steps along input c.
void Pass(std::int32_t* t[3], const std::int32_t* o, const std::int32_t* w, const bool steps[3][3]) {
  std::int32_t s[3];
  for (int c = 0; c < 3; ++c) s[c] = t[0][c] + t[1][c] + t[2][c];
  // Common target for the three channel sums. Once all sums equal it, the average of the trio is
  // neutral.
  const std::int32_t a = static_cast<std::int32_t>((s[0] + s[1] + s[2]) / 3.0 + 0.5);
  for (int c = 0; c < 3; ++c) {
    const std::int32_t d = s[c] - a;
    // Channel sums 300, 310 and 305 give a = 305. For the first, d = -5 and q = -1, so each corner
    // rises by 1, and the remainder r = -2 adds 2 more to one corner.
    const std::int32_t q = d / 3;
    for (int k = 0; k < 3; ++k) t[k][c] -= q;
    const std::int32_t r = d - 3 * q;
    std::int32_t delta[3];
    for (int k = 0; k < 3; ++k) delta[k] = (steps[k][c] ? w[c] : o[c]) - t[k][c];
    int pick = 0;
    // The remainder goes to the corner it suits best: the one furthest below its expected end
    // point when raising, the one furthest above it when lowering. The first corner wins a tie.
    for (int k = 1; k < 3; ++k)
      if (r < 0 ? delta[k] > delta[pick] : delta[k] < delta[pick]) pick = k;
    t[pick][c] -= r;
    ClampInto(&t[0][c], &t[1][c], &t[2][c]);
    ClampInto(&t[1][c], &t[0][c], &t[2][c]);
    ClampInto(&t[2][c], &t[0][c], &t[1][c]);
  }
}

}  // namespace

// Adjusts the six off-diagonal corners of each cell along the grey diagonal of an n x n x n table
// with three outputs. Unusable arguments return 0 without touching the data.
std::int32_t AcBalanceNeutralAxis(std::int32_t sampleFormat, std::int32_t n, void* data) {
  if (n < 2 || data == nullptr || sampleFormat < 0 || sampleFormat > 2) return 0;
  const Samples s{sampleFormat, data};
  const std::size_t nn = static_cast<std::size_t>(n);
  auto at = [&](std::size_t i0, std::size_t i1, std::size_t i2) { return 3 * (i0 * nn * nn + i1 * nn + i2); };
  for (std::size_t k = 0; k < nn; ++k) {
    const std::size_t p = at(k, k, k);
    // A table whose diagonal is not exactly neutral, as seen in 8 bits, is left alone entirely.
    if (s.Get(p) != s.Get(p + 1) || s.Get(p) != s.Get(p + 2)) return 0;
  }
  // Adjacent cells share only the diagonal node between them, and the passes read that node
  // without changing it, so the result does not depend on the order of the cells.
  for (std::size_t k = 0; k + 1 < nn; ++k) {
    // Corners O, R, G, B, RG, RB, GB, W.
    const std::size_t pos[8] = {at(k, k, k),         at(k + 1, k, k),     at(k, k + 1, k),
                                at(k, k, k + 1),     at(k + 1, k + 1, k), at(k + 1, k, k + 1),
                                at(k, k + 1, k + 1), at(k + 1, k + 1, k + 1)};
    std::int32_t v[8][3];
    for (int j = 0; j < 8; ++j)
      for (int c = 0; c < 3; ++c) v[j][c] = s.Get(pos[j] + c);
    static constexpr bool kPass1[3][3] = {{true, false, false}, {false, true, false}, {false, false, true}};
    static constexpr bool kPass2[3][3] = {{true, true, false}, {true, false, true}, {false, true, true}};
    std::int32_t* trio1[3] = {v[1], v[2], v[3]};
    Pass(trio1, v[0], v[7], kPass1);
    std::int32_t* trio2[3] = {v[4], v[5], v[6]};
    Pass(trio2, v[0], v[7], kPass2);
    for (int j = 0; j < 8; ++j)
      for (int c = 0; c < 3; ++c) s.Set(pos[j] + c, v[j][c]);
  }
  return 0;
}

// Variant that works on 8-bit tables only; other formats are left unchanged and still return 0.
std::int32_t AcBalanceNeutralAxis8(std::int32_t sampleFormat, std::int32_t n, void* samples) {
  return sampleFormat == 0 ? AcBalanceNeutralAxis(0, n, samples) : 0;
}
